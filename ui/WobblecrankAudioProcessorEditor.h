#pragma once

#include "carts/HardCart.h"
#include "presets/PresetManager.h"
#include "ui/BoringArea.h"
#include "ui/CartSelect.h"
#include "ui/CartUI.h"
#include "ui/GrelkImageButton.h"
#include "ui/HelpPanel.h"
#include "ui/Layout.h"
#include "ui/LookAndFeel_Grelkmoor.h"
#include "util/Signals.h"
#include "ui/TextureKnob.h"
#include "ui/WhenFirstShown.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

class WobblecrankAudioProcessor;

// The text of a macro value: "100" for exactly 100, else one decimal ("0.0", "50.0").
std::string macroValueText (float value);

// The plug-in's fixed-size skinned window. Every child gets a component ID by which the
// skin layout places it; nothing is pushed from the processor: a 62 ms timer mirrors the
// parameters and slot contents into the window.
class WobblecrankAudioProcessorEditor : public juce::AudioProcessorEditor,
                                        public juce::Button::Listener,
                                        public juce::Timer,
                                        public juce::DragAndDropContainer,
                                        public juce::FileDragAndDropTarget,
                                        public Signals::Trackable
{
public:
    explicit WobblecrankAudioProcessorEditor (WobblecrankAudioProcessor&);
    ~WobblecrankAudioProcessorEditor() override;

    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;
    void timerCallback() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // Slots.
    void startCartDrag (std::size_t typeId);
    void layoutChanged();
    void setHelpVisible (bool shown);

    void updateCartLabels();
    void updateRoutingImages();

    // The right-click menu, and what choosing one of its items does (0: nothing).
    juce::PopupMenu createContextMenu();
    void contextMenuItemChosen (int itemId);

    WobblecrankAudioProcessor& processor;

    // Declared before every component that uses it, so that it outlives them.
    LookAndFeel_Grelkmoor lookAndFeel;
    Layout layout;

    std::unique_ptr<juce::ImageComponent> background;
    std::shared_ptr<BoringArea> boringArea;
    std::unique_ptr<HelpPanel> helpPanel;
    std::unique_ptr<TextureKnob> mixKnob, outputGainKnob, inputGainKnob;
    std::unique_ptr<GrelkImageButton> preFilterButton, preFilterHpfButton, lpfButton, hpfButton;
    juce::ImageComponent hpfLabel, lpfLabel;
    std::unique_ptr<TextureKnob> filterKnob, timeKnob, feedKnob, driveKnob;
    // Feed, Filter, Input, Mix, Output, Ruin, Time.
    std::array<juce::ImageComponent, 7> knobOverlays;
    juce::ImageComponent glassOverlay;
    juce::ImageComponent timeDisableIcon, driveDisableIcon;
    std::unique_ptr<GrelkImageButton> presetButton;
    std::unique_ptr<CartSelect> cartSelect;
    std::unique_ptr<juce::Viewport> cartSelectViewport;
    std::unique_ptr<PresetManager> presetManager;
    std::array<std::unique_ptr<CartUI>, 3> cartPanels;

    // Routing button to the "SigFlow" / "SigFlow2" choice it selects.
    std::unordered_map<juce::Button*, int> routing12Buttons;
    std::unordered_map<juce::Button*, int> routing3Buttons;
    std::shared_ptr<juce::ImageButton> aAndBButton, aThenBButton, midSideButton, leftRightButton;
    std::unique_ptr<GrelkImageButton> invertButton;
    std::shared_ptr<juce::ImageButton> parallelButton, seriesButton, feedbackButton, mutedBandsButton;
    juce::ImageComponent routing3DisabledOverlay, noFeedbackOverlay, noMutedBandsOverlay;

    // The routing indices last mirrored into the buttons; 1000 before the first.
    int lastRouting12 = 1000;
    int lastRouting3 = 1000;
    std::array<CartTypeId, 3> slotCartTypeIds {};
    std::unordered_map<CartTypeId, juce::Image> dragImages;
    juce::ImageComponent presetDropOverlay;

private:
    void mirrorRouting (int index, int& lastIndex, const std::unordered_map<juce::Button*, int>& buttons);
    void mirrorCartPanel (int slot, int solo, bool soloRestricted);
    void showContextMenu (juce::Point<int> screenPosition);

    // A right click on the editor itself arrives twice (directly and as its own listener).
    juce::Time lastContextMenuEventTime;

    // The presets are installed and listed when the window first opens: a host may make
    // an editor without ever showing it.
    std::unique_ptr<WhenFirstShown> firstShown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WobblecrankAudioProcessorEditor)
};
