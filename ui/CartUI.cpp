/*
 * Drives one effect slot's panel in the editor: macro knobs, crossover sliders with moving
 * captions, bypass and mute toggles for each band, solo and eject buttons, and a cart chooser. The
 * chooser opens from a click on the slot's pictures, and a cart can also be dropped on the slot
 * from a tile. Each control writes its processor parameter through writeInGesture. setCart shows
 * the loaded cart's pictures and names, and it hides the cart-only controls when the slot is
 * empty. Slot index 0 differs throughout: it has no eject button, and its cart list has no empty
 * entry, so its choice numbers sit one below the cart indices.
 */
#include "ui/CartUI.h"

#include "carts/CartParameterNames.h"
#include "engine/WobblecrankAudioProcessor.h"
#include "ui/MenuPlacement.h"
#include "ui/ParameterWrites.h"
#include "ui/ResourceRegistry.h"

#include "BinaryData.h"

#include <string>

namespace
{
    // Cart macro knobs turn from 224 to 495 degrees.
    constexpr float macroStartAngle = 3.9095376f;
    constexpr float macroEndAngle = 8.6393795f;

    const juce::Colour crossoverTextColour { 243, 73, 78 };

    juce::Font embeddedFont (const char* data, int size, float height)
    {
        return juce::Font (juce::Typeface::createSystemTypefaceFor (data, (size_t) size)).withHeight (height);
    }

    juce::Image decode (const char* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    }

    std::unique_ptr<juce::Label> makeLabel (const juce::String& id, const juce::String& text, const juce::Font& font,
                                            juce::Colour colour, juce::Justification justification)
    {
        auto label = std::make_unique<juce::Label> (id, text);
        label->setComponentID (id);
        label->setFont (font);
        label->setColour (juce::Label::textColourId, colour);
        label->setJustificationType (justification);
        label->setInterceptsMouseClicks (false, false);
        return label;
    }

    std::unique_ptr<juce::ImageComponent> makeClickablePicture (const juce::String& id, juce::MouseListener* listener)
    {
        auto picture = std::make_unique<juce::ImageComponent>();
        picture->setComponentID (id);
        picture->setInterceptsMouseClicks (true, false);
        picture->addMouseListener (listener, false);
        return picture;
    }
}

CartUI::CartUI (int slotIndex, juce::LookAndFeel* lookAndFeelToUse, WobblecrankAudioProcessor* processorToUse)
    : processor (processorToUse),
      slot (slotIndex),
      dropNoticeImage (decode (BinaryData::macro_cartbg_drop_notice_png, BinaryData::macro_cartbg_drop_notice_pngSize)),
      nameFont (embeddedFont (BinaryData::HackBold_ttf, BinaryData::HackBold_ttfSize, 12.0f).boldened()),
      crossoverFont (embeddedFont (BinaryData::HackRegular_ttf, BinaryData::HackRegular_ttfSize, 10.0f))
{
    // Resource names number slots from 1, so slot index 0 uses the "cart1" pictures.
    const auto slotLabel = std::to_string (slot + 1);

    background = std::make_unique<juce::ImageComponent>();
    background->setComponentID ("Background");
    setImageFromResource ("macro_cartbg_cart" + slotLabel + ".png", background);

    // The empty-slot picture is clickable and this panel listens to it, so mouseUp can open the
    // cart menu from it.
    backgroundNoCart = makeClickablePicture ("Background No Cart", this);
    setImageFromResource ("macro_cartbg_cart" + slotLabel + "_nocart.png", backgroundNoCart);

    knobA = std::make_unique<DynamicallyDrawnKnob> (processor->macroParam (slot, 0), 50.0f, 0.1f);
    knobB = std::make_unique<DynamicallyDrawnKnob> (processor->macroParam (slot, 1), 50.0f, 0.1f);
    knobC = std::make_unique<DynamicallyDrawnKnob> (processor->macroParam (slot, 2), 50.0f, 0.1f);
    setUpKnob (*knobA, "ARange", lookAndFeelToUse);
    setUpKnob (*knobB, "BRange", lookAndFeelToUse);
    setUpKnob (*knobC, "CRange", lookAndFeelToUse);

    miniLabel = makeClickablePicture ("Mini Label", this);
    miniTitle = makeClickablePicture ("Mini Title", this);

    const char* const macroLetters[] { "A", "B", "C" };

    for (size_t i = 0; i < 3; ++i)
    {
        const juce::String letter (macroLetters[i]);
        // These are placeholders until setCart writes the loaded cart's parameter names.
        nameLabels[i] = makeLabel ("Param" + letter + " Name", "LOADING...", nameFont,
                                   juce::Colours::white, juce::Justification::horizontallyCentred);
        maxLabels[i] = makeLabel ("Param" + letter + " Max Label", "0.0", nameFont,
                                  juce::Colours::white, juce::Justification::centred);
    }

    lowLabel = makeLabel ("Xover Low Label", "500", crossoverFont, crossoverTextColour, juce::Justification::centredLeft);
    lowLabel->setName ("500");
    highLabel = makeLabel ("Xover High Label", "2000", crossoverFont, crossoverTextColour, juce::Justification::right);
    highLabel->setName ("2000");
    // A scale of 1 keeps the crossover captions from being squeezed sideways to fit.
    lowLabel->setMinimumHorizontalScale (1.0f);
    highLabel->setMinimumHorizontalScale (1.0f);

    lowSlider = std::make_unique<TextureSlider> (processor->lowBandParam (slot), 151.0f, 0.01f, juce::Slider::LinearHorizontal);
    highSlider = std::make_unique<TextureSlider> (processor->highBandParam (slot), 2000.0f, 0.01f, juce::Slider::LinearHorizontal);
    setUpCrossoverSlider (*lowSlider, "Xover Low Slider", lookAndFeelToUse);
    // The callback is set before syncFromParameter, so any position change made by the sync also
    // places the caption.
    lowSlider->setPositionCallback ([this] { followLowSlider(); });
    lowSlider->syncFromParameter();
    setUpCrossoverSlider (*highSlider, "Xover High Slider", lookAndFeelToUse);
    highSlider->setPositionCallback ([this] { followHighSlider(); });
    highSlider->syncFromParameter();

    for (size_t b = 0; b < 3; ++b)
    {
        // Each of the three bands gets a bypass toggle and a mute toggle; buttonClicked keeps each
        // pair exclusive.
        bypassButtons[b] = std::make_unique<GrelkImageButton> ("xo_cart_bypass_b" + std::to_string (b), "band_btn", this, true);
        muteButtons[b] = std::make_unique<GrelkImageButton> ("xo_cart_mute_b" + std::to_string (b), "band_btn", this, true);
    }

    // Slot index 0 gets no eject button. ejectButton stays null there, so buttonClicked's
    // comparison with it never matches.
    if (slot != 0)
    {
        ejectButton = std::make_unique<GrelkImageButton> ("Cart Eject", "cart_eject", this, true);
        ejectButton->setClickingTogglesState (false);
        ejectButton->setToggleable (false);
    }

    soloOverlay.setImage (decode (BinaryData::cart_solo_overlay_png, BinaryData::cart_solo_overlay_pngSize));
    soloOverlay.setComponentID ("Cart Solo Overlay");

    soloButton = std::make_unique<GrelkImageButton> ("Cart Solo", "cart_solo", this, true);
    // The solo parameter holds the soloed slot's number counted from 1, or 0 when no slot is
    // soloed.
    soloButton->setToggleState (processor->cartSoloParam->get() == slot + 1, juce::dontSendNotification);

    // Bottom to top.
    addAndMakeVisible (*background);
    addAndMakeVisible (*backgroundNoCart);
    addAndMakeVisible (*knobA);
    addAndMakeVisible (*knobB);
    addAndMakeVisible (*knobC);
    addAndMakeVisible (*miniLabel);
    addAndMakeVisible (*miniTitle);

    for (auto& label : nameLabels)
        addAndMakeVisible (*label);

    for (auto& label : maxLabels)
        addAndMakeVisible (*label);

    addAndMakeVisible (*lowSlider);
    addAndMakeVisible (*highSlider);
    addAndMakeVisible (*lowLabel);
    addAndMakeVisible (*highLabel);

    for (size_t b = 0; b < 3; ++b)
    {
        addAndMakeVisible (*bypassButtons[b]);
        addAndMakeVisible (*muteButtons[b]);
    }

    if (ejectButton != nullptr)
        addAndMakeVisible (*ejectButton);

    addAndMakeVisible (soloOverlay);
    addAndMakeVisible (*soloButton);

    // Both are hidden only after being added, so they keep their place in the stacking order.
    backgroundNoCart->setVisible (false);
    soloOverlay.setVisible (false);
}

CartUI::~CartUI()
{
    // The pictures hold this panel as a mouse listener, so it is removed from them before the
    // panel goes.
    backgroundNoCart->removeMouseListener (this);
    miniLabel->removeMouseListener (this);
    miniTitle->removeMouseListener (this);
}

void CartUI::setUpKnob (DynamicallyDrawnKnob& knob, const juce::String& id, juce::LookAndFeel* lookAndFeelToUse)
{
    knob.setLookAndFeel (lookAndFeelToUse);
    knob.gesturesDisabled = true;
    // Replaces the angle range but keeps the knob's own stop-at-end setting.
    knob.setRotaryParameters (macroStartAngle, macroEndAngle, knob.getRotaryParameters().stopAtEnd);
    knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::white);
    knob.setComponentID (id);
}

void CartUI::setUpCrossoverSlider (TextureSlider& slider, const juce::String& id, juce::LookAndFeel* lookAndFeelToUse)
{
    slider.setThumbImage (decode (BinaryData::xover_handle_png, BinaryData::xover_handle_pngSize), 1);
    slider.setLookAndFeel (lookAndFeelToUse);
    slider.setComponentID (id);
}

void CartUI::followLowSlider()
{
    followSlider (*lowSlider, *lowLabel, juce::Justification::centredLeft, juce::Justification::centredRight);
}

void CartUI::followHighSlider()
{
    followSlider (*highSlider, *highLabel, juce::Justification::left, juce::Justification::right);
}

void CartUI::followSlider (TextureSlider& slider, juce::Label& label, juce::Justification rightOfThumb,
                           juce::Justification leftOfThumb)
{
    // x is in the panel's coordinates: the slider's left edge plus the thumb's offset, then 4
    // pixels further right.
    auto x = slider.getX() + slider.getThumbX() + 4;

    // Near the right end the caption flips to the thumb's left side, so that it stays
    // over its own track (and, for the low slider, off the caption between the two).
    const bool flipped = x + label.getWidth() - 9 > slider.getRight();

    // With the slider's right edge at 200, a label width of 40 and x at 175: 175 + 40 − 9 = 206
    // exceeds 200, so the caption moves to 135 and aligns to its right side.
    if (flipped)
        x -= label.getWidth();

    label.setJustificationType (flipped ? leftOfThumb : rightOfThumb);
    label.setTopLeftPosition (x, label.getY());
    // The caption text is renewed from the slider's value on each move.
    label.setText (sliderValueText (slider, true), juce::dontSendNotification);
    label.repaint();
}

void CartUI::setCart (CartTypeId typeId)
{
    const auto imageName = processor->getCartImageName (typeId);
    const auto slotNumber = std::to_string (slot + 1);
    setImageFromResource ("minilabel_cart" + slotNumber + "_" + imageName + ".png", miniLabel);
    setImageFromResource ("minititle_cart" + slotNumber + "_" + imageName + ".png", miniTitle);

    // Names come as UTF-8 from getCartParameterName and are shown in capitals.
    for (unsigned i = 0; i < 3; ++i)
        nameLabels[i]->setText (juce::String (juce::CharPointer_UTF8 (getCartParameterName (i, typeId).c_str())).toUpperCase(),
                                juce::dontSendNotification);

    // Type id 0 means an empty slot: the names, knobs, sliders and captions are hidden, but the
    // mini pictures are still set.
    const bool hasCart = typeId != 0;

    for (juce::Component* c : { (juce::Component*) nameLabels[0].get(), (juce::Component*) nameLabels[1].get(),
                                (juce::Component*) nameLabels[2].get(), (juce::Component*) knobA.get(),
                                (juce::Component*) knobB.get(), (juce::Component*) knobC.get(),
                                (juce::Component*) lowSlider.get(), (juce::Component*) highSlider.get(),
                                (juce::Component*) lowLabel.get(), (juce::Component*) highLabel.get() })
        c->setVisible (hasCart);
}

juce::PopupMenu CartUI::createCartMenu() const
{
    const auto& names = processor->getCartNames();

    // Slot 1's list has no "EMPTY": its choice i stands for names[i + 1].
    const int firstEntry = slot == 0 ? 1 : 0;
    const int current = processor->selectParam (slot)->getIndex();

    juce::PopupMenu menu;

    // Menu item IDs are i + 1, so none is 0, the value showMenu returns when the menu is
    // dismissed. Placeholder names are skipped without shifting the IDs, so later items still map
    // to their own names.
    for (int i = firstEntry; i < names.size(); ++i)
        if (names[i] != "placeholder")
            menu.addItem (i + 1, names[i], true, i == firstEntry + current);

    return menu;
}

void CartUI::cartMenuItemChosen (int itemId)
{
    // Reverses the ID scheme. In slot index 0, item 4 (names[3]) gives choice 4 − 1 − 1 = 2; in
    // other slots, item 1 (names[0]) gives choice 0. ID 0 means nothing was chosen.
    if (itemId != 0)
        writeInGesture (*processor->selectParam (slot), itemId - (slot == 0 ? 1 : 0) - 1);
}

// The menu opens when the click's button comes up, never while it is held, and beside the
// pointer: a menu opened under a held button takes the button's release, after a slow click,
// as a choice, and one opened under the pointer takes the second click of a double-click.
void CartUI::mouseUp (const juce::MouseEvent& event)
{
    // Releases of the right button never open the menu.
    if (event.mods.isRightButtonDown())
        return;

    // This panel listens to its three clickable pictures as well as to itself, so the event's
    // component tells which one the button came up over.
    auto* clicked = event.eventComponent;

    if (clicked != miniLabel.get() && clicked != miniTitle.get() && clicked != backgroundNoCart.get())
        return;

    // A press dragged off the picture before its release is no click.
    if (! clicked->getLocalBounds().contains (event.getPosition()))
        return;

    // The host may close the editor while the menu runs its own loop.
    juce::Component::SafePointer<CartUI> safeThis (this);
    const int result = createCartMenu().showMenu (menuBesidePointer (event.getScreenPosition()));

    if (safeThis != nullptr)
        cartMenuItemChosen (result);
}

void CartUI::paintOverChildren (juce::Graphics& g)
{
    // While a tile is dragged over the panel, the drop notice is drawn over every child, aligned
    // with the background's top-left corner.
    if (dragHighlight)
        g.drawImageAt (dropNoticeImage, background->getX(), background->getY());
}

void CartUI::itemDragEnter (const SourceDetails&)
{
    dragHighlight = true;
    repaint();
}

void CartUI::itemDragExit (const SourceDetails&)
{
    dragHighlight = false;
    repaint();
}

void CartUI::itemDropped (const SourceDetails& details)
{
    // The dragged tile's description carries its cart type id under "hash"; a missing property
    // reads as 0.
    auto id = (CartTypeId) (juce::int64) details.description.getProperty ("hash", juce::var ((juce::int64) 0));

    // Dropping the cart that slot 2 or 3 already holds empties the slot.
    if (id == processor->getCartTypeIdInSlot (slot) && slot != 0)
        id = 0;

    const auto& indexByType = processor->getCartIndexByType();
    const auto found = indexByType.find (id);
    // An id that is not in the processor's table falls back to index 0.
    int index = found == indexByType.end() ? 0 : (int) found->second;

    // Slot index 0's choices sit one below the cart indices, so index 3 becomes choice 2; index 0
    // is left as it is.
    if (slot == 0 && index > 0)
        --index;

    writeInGesture (*processor->selectParam (slot), index);

    // The highlight is cleared here as well as on exit, so it goes away once the drop is handled.
    dragHighlight = false;
    repaint();
}

void CartUI::buttonClicked (juce::Button* button)
{
    if (button == ejectButton.get())
    {
        // Choice 0 is the empty entry in slots other than index 0, and only those slots have this
        // button.
        writeInGesture (*processor->selectParam (slot), 0);
        return;
    }

    if (button == soloButton.get())
    {
        writeInGesture (*processor->cartSoloParam, soloButton->getToggleState() ? slot + 1 : 0);
        return;
    }

    for (size_t b = 0; b < 3; ++b)
    {
        // The band state is written as 2 for bypass, 1 for mute and 0 for neither.
        auto& state = *processor->bandStateParam (slot, (int) b);

        if (button == bypassButtons[b].get())
        {
            // The partner toggle is cleared without a notification, so it does not re-enter
            // buttonClicked and write its own value over this one.
            muteButtons[b]->setToggleState (false, juce::dontSendNotification);
            writeInGesture (state, bypassButtons[b]->getToggleState() ? 2 : 0);
            return;
        }

        if (button == muteButtons[b].get())
        {
            bypassButtons[b]->setToggleState (false, juce::dontSendNotification);
            writeInGesture (state, muteButtons[b]->getToggleState() ? 1 : 0);
            return;
        }
    }
}
