/*
 * Builds the plugin's whole window: knobs, filter and routing buttons, cart panels, the cart
 * picker inside a scrolling viewport, the preset manager, the help panel and overlays, all sized
 * by the layout's constants. Control flows two ways. Button clicks and the context menu write
 * processor parameters, each in one change gesture. A 62 ms timer reads the parameters and slot
 * contents back and sets toggles, overlays and cart panels to match, so changes made by the host
 * show. The last* fields and slotCartTypeIds let the timer act only on changes. File drops try the
 * preset import, then the layout, then the help panel.
 */
#include "ui/WobblecrankAudioProcessorEditor.h"

#include "engine/MessageThread.h"
#include "engine/WobblecrankAudioProcessor.h"
#include "ui/MenuPlacement.h"
#include "ui/ParameterWrites.h"
#include "ui/ResourceRegistry.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace
{
    // The "Software We Use" links, built once when the library loads.
    const juce::URL hackFontPage ("https://sourcefoundry.org/hack/");
    const juce::URL jucePage ("https://juce.com/");
    const juce::URL ippPage ("https://www.intel.com/content/www/us/en/developer/tools/oneapi/ipp.html");
    const juce::URL vstPage ("https://www.steinberg.net/developers/");

    // Ids start at 1 because showMenu returns 0 when the menu is dismissed. The values are only
    // matched again in contextMenuItemChosen, so the gap before hackFontItem changes nothing.
    enum MenuItem
    {
        resetItem = 1,
        randomiseItem,
        pantsItem,
        dspQualityItem,
        electrocuteItem,
        helpItem,
        hackFontItem = 9,
        juceItem,
        ippItem,
        vstItem
    };

    // Alpha 0: passed to setImages as the overlay colour, it leaves the images unchanged.
    const juce::Colour noTint { 0x00ffffff };

    // An unknown resource name gives a null image, and the component then draws nothing.
    void setImageByName (juce::ImageComponent& component, const std::string& resourceName)
    {
        component.setImage (getImageByResourceName (resourceName));
    }

    // Routing buttons show their "_off" picture at rest and "_on" while held or toggled on.
    void setRoutingImages (juce::ImageButton& button, const std::string& base)
    {
        // Example: base "LR" reads routing_LR_off_png and routing_LR_on_png. A name with no
        // resource leaves that state with a null image.
        const auto off = getImageByResourceName ("routing_" + base + "_off_png");
        const auto on = getImageByResourceName ("routing_" + base + "_on_png");
        // The images are not rescaled to the button and keep their proportions; the on picture
        // serves as the down image.
        button.setImages (false, false, true,
                          off, 1.0f, noTint,
                          off, 1.0f, noTint,
                          on, 1.0f, noTint,
                          0.0f);
    }

    // Every knob gets the same 0.01 step; the double-click value is where a double-click returns
    // it.
    std::unique_ptr<TextureKnob> makeKnob (juce::AudioParameterFloat* parameter, float doubleClickValue,
                                           const juce::String& id, juce::LookAndFeel& lookAndFeel)
    {
        auto knob = std::make_unique<TextureKnob> (parameter, doubleClickValue, 0.01f);
        knob->setLookAndFeel (&lookAndFeel);
        knob->setComponentID (id);
        return knob;
    }

    bool isInsideTreeView (juce::Component* component)
    {
        // Walks from the clicked component up through its parents, so a click anywhere inside a
        // TreeView, at any depth, counts.
        for (auto* c = component; c != nullptr; c = c->getParentComponent())
            if (dynamic_cast<juce::TreeView*> (c) != nullptr)
                return true;

        return false;
    }
}

std::string macroValueText (float value)
{
    // Only exactly 100 drops the decimal. Any other value keeps one, so 99.96 prints as "100.0".
    if (value == 100.0f)
        return "100";

    std::ostringstream stream;
    // The classic locale keeps a dot as the decimal separator whatever the user's locale, so 42.5
    // stays "42.5".
    stream.imbue (std::locale::classic());
    stream << std::setfill ('0') << std::setw (3) << std::fixed << std::setprecision (1) << value;
    return stream.str();
}

//==============================================================================
WobblecrankAudioProcessorEditor::WobblecrankAudioProcessorEditor (WobblecrankAudioProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse),
      processor (processorToUse),
      layout (processorToUse.getInstanceStorage()),
      helpPanel (std::make_unique<HelpPanel> (processorToUse.getInstanceStorage()))
{
    // There is no user resizing and no limiter; the size comes only from the layout's UI WIDTH and
    // UI HEIGHT below.
    setResizable (false, false);

    helpPanel->setHoverRegions (layout.hoverRegions);
    // A layout change re-applies bounds and hover regions through layoutChanged.
    layout.changed.connect (this, &WobblecrankAudioProcessorEditor::layoutChanged);

    background = std::make_unique<juce::ImageComponent>();
    setImageByName (*background, "background_png");
    background->setComponentID ("Background");
    // Index 0 puts the background first in the z-order, beneath every child added after it.
    addAndMakeVisible (*background, 0);

    presetManager = std::make_unique<PresetManager> (&processor, layout.getConstant ("PRESET WIN MIN WIDTH"),
                                                     layout.getConstant ("PRESET WIN MIN HEIGHT"));

    mixKnob = makeKnob (processor.mixParam, 100.0f, "sliderMix", lookAndFeel);
    outputGainKnob = makeKnob (processor.outputGainParam, 0.0f, "sliderOutGain", lookAndFeel);
    // Puts the value 0 at the middle of the knob's travel.
    outputGainKnob->setSkewFactorFromMidPoint (0.0);
    inputGainKnob = makeKnob (processor.inputGainParam, 0.0f, "sliderInputGain", lookAndFeel);
    inputGainKnob->setSkewFactorFromMidPoint (0.0);

    // Index 1 is high-pass and index 0 low-pass, which is how the timer's label and button code
    // read it.
    const bool highPass = processor.filterTypeParam->getIndex() == 1;
    hpfButton = std::make_unique<GrelkImageButton> ("HPF Button", "hpffilter", this, true);
    hpfButton->setRadioGroupId (666, juce::sendNotification);
    // Sharing radio group 666 keeps the two buttons exclusive. Their states are set without
    // notification, so buttonClicked does not write the parameter back during construction.
    hpfButton->setToggleState (highPass, juce::dontSendNotification);
    lpfButton = std::make_unique<GrelkImageButton> ("LPF Button", "lpffilter", this, true);
    lpfButton->setRadioGroupId (666, juce::sendNotification);
    lpfButton->setToggleState (! highPass, juce::dontSendNotification);
    preFilterButton = std::make_unique<GrelkImageButton> ("PreFilter Button", "prefilter", this, true);
    preFilterHpfButton = std::make_unique<GrelkImageButton> ("PreFilter HPFon Button", "prefilter_hpfon", this, true);

    setImageByName (hpfLabel, "label_hpf_png");
    setImageByName (lpfLabel, "label_lpf_png");

    filterKnob = makeKnob (processor.freqParam, 20000.0f, "Filter Slider", lookAndFeel);
    // Puts 3000 at the middle of the knob's travel.
    filterKnob->setSkewFactorFromMidPoint (3000.0);
    timeKnob = makeKnob (processor.feedbackTimeParam, 1.0f, "Time Slider", lookAndFeel);
    // -24 is also the value the timer treats as feedback off, so a double-click here brings up the
    // mute icons.
    feedKnob = makeKnob (processor.feedbackParam, -24.0f, "Feed Slider", lookAndFeel);
    driveKnob = makeKnob (processor.feedbackDriveParam, 0.0f, "Drive Slider", lookAndFeel);

    setImageByName (timeDisableIcon, "mute_icn_png");
    setImageByName (driveDisableIcon, "mute_icn_png");

    // The two arrays run in the same order, one entry per knob overlay; knobOverlays must not have
    // more entries than they do.
    const char* const overlayNames[] { "feed", "filter", "input", "mix", "output", "ruin", "time" };
    const char* const overlayIds[] { "Knob Overlay Feed", "Knob Overlay Filter", "Knob Overlay Input", "Knob Overlay Mix",
                                     "Knob Overlay Output", "Knob Overlay Ruin", "Knob Overlay Time" };

    for (size_t i = 0; i < knobOverlays.size(); ++i)
    {
        setImageByName (knobOverlays[i], std::string ("mainknob_overlay_") + overlayNames[i] + "_png");
        // The overlays let clicks through to the knobs under them.
        knobOverlays[i].setInterceptsMouseClicks (false, false);
        knobOverlays[i].setComponentID (overlayIds[i]);
    }

    setImageByName (glassOverlay, "glass_overlay_png");
    glassOverlay.setInterceptsMouseClicks (false, false);

    cartSelect = std::make_unique<CartSelect> (layout.getConstant ("CART WIDTH"), layout.getConstant ("CART HEIGHT"),
                                               layout.getConstant ("CART PADDING"));
    // Tile drags reach startCartDrag. Tile hovers force the help panel to the tile's component ID,
    // and leaving the tile releases it.
    cartSelect->dragRequested.connect (this, &WobblecrankAudioProcessorEditor::startCartDrag);
    cartSelect->hoverText.connect (helpPanel.get(), &HelpPanel::setForcedKey);
    cartSelect->hoverEnded.connect (helpPanel.get(), &HelpPanel::clearForcedKey);

    {
        // The audio thread may be replacing a slot right now; the first tick corrects the marks.
        const CartTypeId loaded[] { processor.getLoadedCartTypeId (0), processor.getLoadedCartTypeId (1),
                                    processor.getLoadedCartTypeId (2) };
        // The three slots are passed in order, slot 1 first.
        cartSelect->setSlotUsage (loaded, 3);
    }

    setImageByName (presetDropOverlay, "PRESET_DROP_png");

    for (int s = 0; s < 3; ++s)
    {
        // Slots are numbered 0 to 2 in code and appear as Cart1 to Cart3 in the IDs.
        auto& panel = cartPanels[(size_t) s];
        panel = std::make_unique<CartUI> (s, &lookAndFeel, &processor);
        panel->setComponentID ("Cart" + juce::String (s + 1));
        addAndMakeVisible (*panel);
    }

    // Each routing button records its parameter index in the given map; buttonClicked and
    // mirrorRouting look buttons up there.
    auto makeRoutingButton = [this] (std::unordered_map<juce::Button*, int>& map, int value, const std::string& images)
    {
        auto button = std::make_shared<LeftButtonOnly<juce::ImageButton>> (juce::String());
        button->addListener (this);
        setRoutingImages (*button, images);
        map[button.get()] = value;
        return button;
    };

    // Routing 1/2 indices: A then B is 0, Mid/Side 1, L/R 2, A and B 3. Routing 3: series is 0,
    // feedback 1, muted bands 2, parallel 3. Invert has its own bool parameter and stays out of
    // both maps.
    aAndBButton = makeRoutingButton (routing12Buttons, 3, "AandB");
    aThenBButton = makeRoutingButton (routing12Buttons, 0, "AthenB");
    midSideButton = makeRoutingButton (routing12Buttons, 1, "MidSide");
    leftRightButton = makeRoutingButton (routing12Buttons, 2, "LR");
    parallelButton = makeRoutingButton (routing3Buttons, 3, "parallel");
    invertButton = std::make_unique<GrelkImageButton> ("Signal Flow Invert", "routing_invert", this, true);
    seriesButton = makeRoutingButton (routing3Buttons, 0, "series");
    feedbackButton = makeRoutingButton (routing3Buttons, 1, "feedback");
    mutedBandsButton = makeRoutingButton (routing3Buttons, 2, "mutedbands");
    // invertButton must exist before this call. Its toggle, still off here, selects the plain
    // images; the first timer tick swaps them if the parameter is inverted.
    updateRoutingImages();

    const std::pair<juce::Component*, const char*> routingRow[] {
        { aAndBButton.get(), "Signal Flow AandB" },       { aThenBButton.get(), "Signal Flow AthenB" },
        { midSideButton.get(), "Signal Flow MidSide" },   { leftRightButton.get(), "Signal Flow LeftRight" },
        { parallelButton.get(), "Signal Flow Parallel" }, { invertButton.get(), "Signal Flow Invert" },
        { seriesButton.get(), "Signal Flow Series" },     { feedbackButton.get(), "Signal Flow Feedback" },
        { mutedBandsButton.get(), "Signal Flow Muted Bands" },
    };

    // Added in this order, each button stacks above the earlier ones.
    for (const auto& [button, id] : routingRow)
    {
        button->setComponentID (id);
        addAndMakeVisible (*button);
    }

    setImageByName (noFeedbackOverlay, "routing_mute_icn_png");
    noFeedbackOverlay.setInterceptsMouseClicks (false, false);
    noFeedbackOverlay.setComponentID ("Routing Disable No Feedback");
    // Added after the routing buttons, so the overlays draw above them.
    addAndMakeVisible (noFeedbackOverlay);

    setImageByName (noMutedBandsOverlay, "routing_mute_icn_png");
    noMutedBandsOverlay.setInterceptsMouseClicks (false, false);
    noMutedBandsOverlay.setComponentID ("Routing Disable No Muted Bands");
    addAndMakeVisible (noMutedBandsOverlay);

    // While shown it swallows the clicks meant for the routing-3 buttons beneath it.
    setImageByName (routing3DisabledOverlay, "routing_3_disabled_png");
    routing3DisabledOverlay.setInterceptsMouseClicks (true, true);
    routing3DisabledOverlay.setComponentID ("Routing Disable Overlay 3");
    addAndMakeVisible (routing3DisabledOverlay);

    // 1000 matches no index, so both calls below always apply the toggles. Example: a sigFlow
    // index of 2 turns on the L/R button alone.
    lastRouting12 = 1000;
    lastRouting3 = 1000;
    mirrorRouting (processor.sigFlowParam->getIndex(), lastRouting12, routing12Buttons);
    mirrorRouting (processor.sigFlow2Param->getIndex(), lastRouting3, routing3Buttons);

    presetButton = std::make_unique<GrelkImageButton> ("Preset Button", "presets", this, true);

    hpfLabel.setComponentID ("Filter Label HPF");
    lpfLabel.setComponentID ("Filter Label LPF");
    timeDisableIcon.setComponentID ("Time Disable Icon");
    driveDisableIcon.setComponentID ("Drive Disable Icon");
    glassOverlay.setComponentID ("Glass Overlay");
    cartSelect->setComponentID ("Cart Select");

    // Added in this order. The knob overlays, icons and glass added next lie above these.
    for (auto* child : std::initializer_list<juce::Component*> {
             mixKnob.get(), outputGainKnob.get(), inputGainKnob.get(), hpfButton.get(), lpfButton.get(),
             preFilterButton.get(), preFilterHpfButton.get(), &hpfLabel, &lpfLabel, filterKnob.get(), timeKnob.get(),
             feedKnob.get(), driveKnob.get(), cartSelect.get() })
        addAndMakeVisible (*child);

    for (auto& overlay : knobOverlays)
        addAndMakeVisible (overlay);

    addAndMakeVisible (timeDisableIcon);
    addAndMakeVisible (driveDisableIcon);
    addAndMakeVisible (glassOverlay);

    // The tiles are rebuilt from the processor's caches. Type id 0 is what an empty slot reads as
    // elsewhere in this code, and it gets no tile.
    cartSelect->tiles.clear();

    for (const auto& record : processor.getCartCaches())
        if (record->typeId != 0)
            cartSelect->addCart (record);

    cartSelect->updateSize();

    cartSelectViewport = std::make_unique<juce::Viewport>();
    // With false, the viewport does not delete cartSelect; the editor's pointer owns it.
    cartSelectViewport->setViewedComponent (cartSelect.get(), false);
    // A vertical scroll bar only, with no horizontal one.
    cartSelectViewport->setScrollBarsShown (true, false, false, false);
    cartSelectViewport->setScrollBarThickness (7);
    cartSelectViewport->setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x40000000));
    cartSelectViewport->setLookAndFeel (&lookAndFeel);
    cartSelectViewport->setComponentID ("Cart Select Viewport");
    addAndMakeVisible (*cartSelectViewport);

    // Hidden from the start: the panel scans the Documents folder whenever it becomes visible.
    presetManager->setComponentID ("Preset Manager");
    addChildComponent (*presetManager);

    addAndMakeVisible (*presetButton);

    presetDropOverlay.setComponentID ("Drag Preset");
    addAndMakeVisible (presetDropOverlay);
    // Shown only while a preset file or folder is dragged over the window.
    presetDropOverlay.setVisible (false);

    // The timer compares the slot kinds against this and refreshes the marks and cart labels
    // whenever they differ.
    slotCartTypeIds = {};

    // Drag images for every cached kind, keyed by type id, for startCartDrag to pick from.
    for (const auto& record : processor.getCartCaches())
        dragImages[record->typeId] = record->dragImage;

    const auto storage = processor.getInstanceStorage();
    boringArea = std::make_shared<BoringArea> ((int) processor.wrapperType, storage->helpShown);
    boringArea->setComponentID ("Boring Area");
    // Toggling help in the area reaches setHelpVisible, which also stores the choice.
    boringArea->helpToggled.connect (this, &WobblecrankAudioProcessorEditor::setHelpVisible);
    addAndMakeVisible (*boringArea);

    addChildComponent (*helpPanel);
    // Restores whether help was open from the instance storage, which outlives the editor.
    helpPanel->setVisible (storage->helpShown);

    // With true, the editor also hears every child's mouse events. A right-click anywhere thus
    // reaches mouseUp, and any plain move reaches mouseMove.
    addMouseListener (this, true);

    // Set last, so the resize it triggers lays out every child already created.
    setSize (layout.getConstant ("UI WIDTH"), layout.getConstant ("UI HEIGHT"));

    // About 16 ticks a second; this is the rate at which the parameters are mirrored.
    startTimer (62);
    setWantsKeyboardFocus (true);

    // The preset folder scan waits until the window is really on screen.
    firstShown = std::make_unique<WhenFirstShown> (*this, [this] { presetManager->refresh(); });
}

WobblecrankAudioProcessorEditor::~WobblecrankAudioProcessorEditor() = default;

//==============================================================================
void WobblecrankAudioProcessorEditor::resized()
{
    layout.applyTo (this, true, {});

    // The picker starts from the viewport's bounds; updateSize then sets its size from its tiles.
    cartSelect->setBounds (cartSelectViewport->getBounds());
    cartSelect->updateSize();

    // The layout may have moved the crossover sliders, so their captions are placed again through
    // the position callbacks.
    for (auto& panel : cartPanels)
    {
        if (panel->lowSlider->positionCallback)
            panel->lowSlider->positionCallback();

        if (panel->highSlider->positionCallback)
            panel->highSlider->positionCallback();
    }

    // Runs after every child has its bounds.
    helpPanel->resolveHoverRegions();
}

void WobblecrankAudioProcessorEditor::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    juce::Component::modifierKeysChanged (modifiers);
}

//==============================================================================
void WobblecrankAudioProcessorEditor::mirrorRouting (int index, int& lastIndex,
                                                     const std::unordered_map<juce::Button*, int>& buttons)
{
    // Returns early when the index is unchanged, so the toggles are rewritten only on a change.
    if (index == lastIndex)
        return;

    lastIndex = index;

    // Only the button whose value equals the index is on; an index that is in no map entry turns
    // all of them off.
    for (const auto& [button, value] : buttons)
        button->setToggleState (value == index, juce::dontSendNotification);
}

void WobblecrankAudioProcessorEditor::timerCallback()
{
    // A wrapper may move JUCE's loop to another thread while the editor is open: the
    // cart choices made here land at the next block only once that thread is known.
    MessageThread::noteIfCurrent();

    // Picks up host and automation changes to both routing parameters.
    mirrorRouting (processor.sigFlowParam->getIndex(), lastRouting12, routing12Buttons);
    mirrorRouting (processor.sigFlow2Param->getIndex(), lastRouting3, routing3Buttons);

    // Feedback at or below -24 counts as off. Time and drive then show mute icons, and the routing
    // shows its no-feedback overlay.
    const bool feedbackOff = processor.feedbackParam->get() <= -24.0f;
    timeDisableIcon.setVisible (feedbackOff);
    driveDisableIcon.setVisible (feedbackOff);
    // When slot 3 (index 2) is empty, an overlay covers the routing-3 buttons and blocks clicks to
    // them.
    routing3DisabledOverlay.setVisible (processor.getCartTypeIdInSlot (2) == 0);
    noFeedbackOverlay.setVisible (feedbackOff);

    bool anyBandMuted = false;

    // Band state index 1 means muted, and only slots 1 and 2 are checked. The overlay shows when
    // none of their six bands is muted.
    for (int s = 0; s < 2; ++s)
        for (int b = 0; b < 3; ++b)
            anyBandMuted = anyBandMuted || processor.bandStateParam (s, b)->getIndex() == 1;

    noMutedBandsOverlay.setVisible (! anyBandMuted);

    const bool preFilterOn = processor.preFilterParam->get();

    // Both pre-filter buttons mirror the one bool parameter.
    if (preFilterButton->getToggleState() != preFilterOn || preFilterHpfButton->getToggleState() != preFilterOn)
    {
        preFilterButton->setToggleState (preFilterOn, juce::dontSendNotification);
        preFilterHpfButton->setToggleState (preFilterOn, juce::dontSendNotification);
    }

    const bool invertOn = processor.sigFlowInvertParam->get();

    // An invert change from the host also swaps the routing images.
    if (invertButton->getToggleState() != invertOn)
    {
        invertButton->setToggleState (invertOn, juce::dontSendNotification);
        updateRoutingImages();
    }

    const int filterType = processor.filterTypeParam->getIndex();
    // Filter type 1 shows the HPF label and 0 the LPF one; any other index shows neither.
    hpfLabel.setVisible (filterType == 1);
    lpfLabel.setVisible (filterType == 0);

    const bool lowPass = filterType == 0;

    // Checking one button is enough, since both are always set together.
    if (lpfButton->getToggleState() != lowPass)
    {
        lpfButton->setToggleState (lowPass, juce::dontSendNotification);
        hpfButton->setToggleState (! lowPass, juce::dontSendNotification);
    }

    // The two PreFilter buttons share one place: one of them is visible.
    preFilterButton->setVisible (lowPass);
    preFilterHpfButton->setVisible (! lowPass);

    const std::array<CartTypeId, 3> slotKinds { processor.getCartTypeIdInSlot (0), processor.getCartTypeIdInSlot (1),
                                                processor.getCartTypeIdInSlot (2) };

    // The arrays are compared element by element; only a change updates the picker's marks and the
    // panels' labels.
    if (slotKinds != slotCartTypeIds)
    {
        slotCartTypeIds = slotKinds;
        cartSelect->setSlotUsage (slotCartTypeIds.data(), 3);
        updateCartLabels();
    }

    // Slot 3's solo would be silent unless 1/2 run in series or 3 in parallel.
    int solo = processor.cartSoloParam->get();
    // Restricted unless routing 1/2 is A then B (0) or routing 3 is parallel (3). Example:
    // Mid/Side (1) with series (0) is restricted, so a slot-3 solo is written back to none in one
    // gesture.
    const bool soloRestricted = processor.sigFlowParam->getIndex() != 0 && processor.sigFlow2Param->getIndex() != 3;

    if (soloRestricted && solo == 3)
    {
        writeInGesture (*processor.cartSoloParam, 0);
        solo = 0;
    }

    // A solo value of 0 means none; otherwise it is the soloed slot's number, 1 to 3.
    for (int s = 0; s < 3; ++s)
        mirrorCartPanel (s, solo, soloRestricted);
}

void WobblecrankAudioProcessorEditor::mirrorCartPanel (int slot, int solo, bool soloRestricted)
{
    auto& panel = *cartPanels[(size_t) slot];
    // A type id of 0 means the slot holds no cart, and every band, macro, eject and solo control
    // is then hidden.
    const bool hasCart = processor.getCartTypeIdInSlot (slot) != 0;

    for (int b = 0; b < 3; ++b)
    {
        const int state = processor.bandStateParam (slot, b)->getIndex();
        auto& bypass = *panel.bypassButtons[(size_t) b];
        auto& mute = *panel.muteButtons[(size_t) b];
        // Band state 2 lights bypass and 1 lights mute; any other state lights neither.
        bypass.setToggleState (state == 2, juce::dontSendNotification);
        mute.setToggleState (state == 1, juce::dontSendNotification);
        bypass.setVisible (hasCart);
        mute.setVisible (hasCart);
    }

    panel.background->setVisible (hasCart);
    panel.backgroundNoCart->setVisible (! hasCart);
    panel.miniLabel->setVisible (hasCart);
    panel.miniTitle->setVisible (hasCart);

    for (int m = 0; m < 3; ++m)
    {
        auto& label = *panel.maxLabels[(size_t) m];
        // The macro values are formatted through macroValueText on every tick.
        label.setText (macroValueText (processor.macroParam (slot, m)->get()), juce::dontSendNotification);
        label.setVisible (hasCart);
    }

    // Not every panel has an eject button.
    if (panel.ejectButton != nullptr)
        panel.ejectButton->setVisible (hasCart);

    panel.soloButton->setVisible (hasCart);

    // Only the slot-3 panel tracks the restriction, and its images change only when the stored
    // flag differs.
    if (slot == 2 && soloRestricted != panel.soloRestricted)
    {
        panel.soloRestricted = soloRestricted;

        if (soloRestricted)
        {
            const auto disabled = getImageByResourceName ("cart_solo_disabled_png");
            // The disabled picture is used for all three states, so the button looks the same
            // whatever the mouse does.
            panel.soloButton->setImages (false, false, true,
                                         disabled, 1.0f, noTint,
                                         disabled, 1.0f, noTint,
                                         disabled, 1.0f, noTint,
                                         0.0f);
        }
        else
        {
            panel.soloButton->loadImages ("cart_solo", true, false);
        }

        // A restricted solo button takes no clicks.
        panel.soloButton->setInterceptsMouseClicks (! soloRestricted, false);
    }

    // The toggle is only cleared here, never set: when another slot or none is soloed, this one
    // goes off.
    if (panel.soloButton->getToggleState() && solo != slot + 1)
        panel.soloButton->setToggleState (false, juce::dontSendNotification);

    // With Mid/Side routing (index 1) and slot 1 or 2 soloed, the mid/side overlay picture is
    // used.
    const bool midSideImage = (solo == 1 || solo == 2) && processor.sigFlowParam->getIndex() == 1;
    setImageByName (panel.soloOverlay, midSideImage ? "cart_solo_overlay_midside_png" : "cart_solo_overlay_png");
    // While any slot is soloed, every other panel is covered.
    panel.soloOverlay.setVisible (solo != 0 && solo != slot + 1);
}

void WobblecrankAudioProcessorEditor::updateCartLabels()
{
    for (int s = 0; s < 3; ++s)
        cartPanels[(size_t) s]->setCart (processor.getCartTypeIdInSlot (s));

    // Repaints the whole editor once all three panels hold their new carts.
    repaint();
}

void WobblecrankAudioProcessorEditor::updateRoutingImages()
{
    // A then B becomes B then A, and Mid/Side and L/R take their inverted pictures; the other
    // routing buttons keep theirs.
    const bool inverted = invertButton->getToggleState();
    setRoutingImages (*aThenBButton, inverted ? "BthenA" : "AthenB");
    setRoutingImages (*midSideButton, inverted ? "MidSide_inv" : "MidSide");
    setRoutingImages (*leftRightButton, inverted ? "LR_inv" : "LR");
}

//==============================================================================
void WobblecrankAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == preFilterButton.get() || button == preFilterHpfButton.get())
    {
        // The toggle has already flipped by the time this runs, and either button writes the same
        // parameter.
        writeInGesture (*processor.preFilterParam, button->getToggleState());
    }
    else if (button == lpfButton.get() || button == hpfButton.get())
    {
        // The radio group has already switched the other button.
        writeInGesture (*processor.filterTypeParam, lpfButton->getToggleState() ? 0 : 1);
    }
    else if (button == presetButton.get())
    {
        // The panel rescans its folders whenever it becomes visible.
        presetManager->setVisible (presetButton->getToggleState());
    }
    else if (button == invertButton.get())
    {
        // The routing images follow the new invert state at once instead of at the next tick.
        writeInGesture (*processor.sigFlowInvertParam, invertButton->getToggleState());
        updateRoutingImages();
        repaint();
    }
    else if (const auto it = routing12Buttons.find (button); it != routing12Buttons.end())
    {
        writeInGesture (*processor.sigFlowParam, it->second);
        // Mirrored at once, which also stores the index so the next tick finds no change.
        mirrorRouting (it->second, lastRouting12, routing12Buttons);
    }
    else if (const auto it3 = routing3Buttons.find (button); it3 != routing3Buttons.end())
    {
        writeInGesture (*processor.sigFlow2Param, it3->second);
        // Same as above, for the routing-3 buttons.
        mirrorRouting (it3->second, lastRouting3, routing3Buttons);
    }
}

//==============================================================================
// The menu opens when the right button comes up, beside the pointer: neither the release
// of a slow click nor the second click of a double-click can then choose an entry.
void WobblecrankAudioProcessorEditor::mouseUp (const juce::MouseEvent& event)
{
    // On mouseUp the modifiers still include the released button, so this tests that the right
    // button was the one released. Right-clicks inside any TreeView are left to it.
    if (! event.mods.isRightButtonDown() || isInsideTreeView (event.originalComponent))
        return;

    // A press dragged out of the window before its release is no click.
    if (! getLocalBounds().contains (event.getEventRelativeTo (this).getPosition()))
        return;

    // A click on the editor itself comes once directly and once through its own listener.
    if (event.originalComponent == this && event.eventTime == lastContextMenuEventTime)
        return;

    // Remembered so that the second delivery of the same click is dropped.
    lastContextMenuEventTime = event.eventTime;
    showContextMenu (event.getScreenPosition());
}

void WobblecrankAudioProcessorEditor::mouseMove (const juce::MouseEvent&)
{
    // While files are dragged from another program, that program holds the pointer and
    // this window sees no plain moves: one that arrives means no drag is under way, and
    // the drop overlay, which takes every click, must not outlast a drag whose leave or
    // drop never came.
    if (presetDropOverlay.isVisible())
        presetDropOverlay.setVisible (false);
}

void WobblecrankAudioProcessorEditor::showContextMenu (juce::Point<int> screenPosition)
{
    auto menu = createContextMenu();

    // The host may close the editor while the menu runs its own loop.
    juce::Component::SafePointer<WobblecrankAudioProcessorEditor> safeThis (this);
    // showMenu blocks in its own loop until an item is chosen or the menu is dismissed, in which
    // case it returns 0.
    const int result = menu.showMenu (menuBesidePointer (screenPosition));

    // A closed editor gets no call, so no member is touched after deletion.
    if (safeThis != nullptr)
        contextMenuItemChosen (result);
}

juce::PopupMenu WobblecrankAudioProcessorEditor::createContextMenu()
{
    juce::PopupMenu software;
    software.addItem (hackFontItem, "Font 'Hack' from Source Foundry");
    software.addItem (juceItem, "JUCE");
    software.addItem (ippItem, "Intel IPP");
    software.addItem (vstItem, "VST by Steinberg");

    juce::PopupMenu menu;
    // The menu colours are set on the editor's look and feel each time the menu is built.
    menu.setLookAndFeel (&lookAndFeel);
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff454545));
    lookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff202020));
    lookAndFeel.setColour (juce::PopupMenu::textColourId, juce::Colour (0xfff8f8ff));

    menu.addItem (resetItem, "Reset All to Default");
    menu.addItem (randomiseItem, "Fuck Me Up");
    // Items added with false are disabled and are never returned as a result.
    menu.addItem (pantsItem, "Disable Pants Pooping", false);
    menu.addSeparator();
    menu.addItem (dspQualityItem, "Improve DSP Quality", false);
    menu.addItem (electrocuteItem, "Electrocute Dev", false);
    menu.addSeparator();
    // The help entry's text follows the stored flag, which setHelpVisible keeps current.
    menu.addItem (helpItem, processor.getInstanceStorage()->helpShown ? "Close Help" : "Help");
    menu.addSeparator();
    menu.addSubMenu ("Software We Use", software);
    return menu;
}

void WobblecrankAudioProcessorEditor::contextMenuItemChosen (int itemId)
{
    switch (itemId)
    {
        case resetItem:     processor.resetAllToDefault(); break;
        case randomiseItem: processor.randomiseParameters(); break;
        // Toggles from the area's own state, with notification.
        case helpItem:      boringArea->setHelpShown (! boringArea->isHelpShown(), juce::sendNotification); break;
        case hackFontItem:  hackFontPage.launchInDefaultBrowser(); break;
        case juceItem:      jucePage.launchInDefaultBrowser(); break;
        case ippItem:       ippPage.launchInDefaultBrowser(); break;
        case vstItem:       vstPage.launchInDefaultBrowser(); break;
        // Covers 0 from a dismissed menu, and the disabled items.
        default:            break;
    }
}

//==============================================================================
bool WobblecrankAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Any non-empty list is accepted; filesDropped decides what can use it.
    return ! files.isEmpty();
}

void WobblecrankAudioProcessorEditor::fileDragEnter (const juce::StringArray& files, int, int)
{
    // Only the first file decides whether the overlay appears, and only an absolute path is looked
    // at.
    if (files.isEmpty() || files[0].isEmpty() || ! juce::File::isAbsolutePath (files[0]))
        return;

    // Matched without regard to case, as the preset import and the folder scan do.
    const juce::File first (files[0]);

    if (first.hasFileExtension ("gmipreset") || first.isDirectory())
        presetDropOverlay.setVisible (true);
}

void WobblecrankAudioProcessorEditor::fileDragExit (const juce::StringArray&)
{
    presetDropOverlay.setVisible (false);
}

void WobblecrankAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    // Hidden before the import runs, because the overlay takes every click.
    presetDropOverlay.setVisible (false);

    // The first taker that accepts the list ends the chain. The preset import comes first
    // and tells, once the others have had their turn, what nobody could take.
    presetManager->importFiles (files, [this, &files]
    {
        // The || tries the layout first and the help panel only when the layout declines. The
        // lambda holds files by reference, so importFiles must call it before filesDropped
        // returns.
        return layout.loadFromFiles (files) || helpPanel->loadFromFiles (files);
    });
}

//==============================================================================
void WobblecrankAudioProcessorEditor::startCartDrag (std::size_t typeId)
{
    // Only one drag runs at a time; a request during a running drag is ignored.
    if (isDragAndDropActive())
        return;

    // The var wrapping the object owns it by reference count. The type id travels under "hash" as
    // a 64-bit integer.
    auto* description = new juce::DynamicObject();
    description->setProperty ("hash", juce::var ((juce::int64) typeId));

    // At scale 1.0, and kept inside the plugin's own windows, since external drags are not
    // allowed.
    startDragging (juce::var (description), this, juce::ScaledImage (dragImages[(CartTypeId) typeId], 1.0),
                   false, nullptr, nullptr);
}

void WobblecrankAudioProcessorEditor::layoutChanged()
{
    // The regions are set before resized(), which resolves them against the new bounds; they are
    // resolved once more after it.
    helpPanel->setHoverRegions (layout.hoverRegions);
    resized();
    helpPanel->resolveHoverRegions();
    repaint();
}

void WobblecrankAudioProcessorEditor::setHelpVisible (bool shown)
{
    helpPanel->setVisible (shown);
    // Stored per instance, so a reopened editor and the menu's help entry both follow it.
    processor.getInstanceStorage()->helpShown = shown;
}
