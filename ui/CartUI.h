#pragma once

#include "carts/HardCart.h"
#include "ui/DynamicallyDrawnKnob.h"
#include "ui/GrelkImageButton.h"
#include "util/Signals.h"
#include "ui/TextureSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class WobblecrankAudioProcessor;

// The panel of one cart slot: the loaded cart's pictures and macro knobs, the crossover
// sliders, the band, eject and solo buttons. Carts dragged from the picker are dropped
// onto it, and clicking its pictures offers a menu of cart kinds.
class CartUI : public juce::Component,
               public juce::DragAndDropTarget,
               public juce::Button::Listener,
               public Signals::Trackable
{
public:
    // slot 0 to 2; lookAndFeel is given to the knobs and sliders only.
    CartUI (int slot, juce::LookAndFeel* lookAndFeel, WobblecrankAudioProcessor* processor);
    ~CartUI() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;

    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    void buttonClicked (juce::Button*) override;

    // Shows the pictures and macro names of the kind; kind 0 hides the cart's controls.
    void setCart (CartTypeId typeId);

    // The menu that a click on the slot's pictures shows (item ID = list index + 1), and
    // what choosing an item does (0: nothing).
    juce::PopupMenu createCartMenu() const;
    void cartMenuItemChosen (int itemId);

    WobblecrankAudioProcessor* processor;
    bool dragHighlight = false;
    int slot;
    juce::Image dropNoticeImage;
    juce::Font nameFont;
    juce::Font crossoverFont;

    std::unique_ptr<juce::ImageComponent> background, backgroundNoCart, miniLabel, miniTitle;
    std::unique_ptr<DynamicallyDrawnKnob> knobA, knobB, knobC;
    std::unique_ptr<TextureSlider> lowSlider, highSlider;
    std::unique_ptr<juce::Label> lowLabel, highLabel;
    std::array<std::unique_ptr<juce::Label>, 3> nameLabels;
    std::array<std::unique_ptr<juce::Label>, 3> maxLabels;
    std::array<std::unique_ptr<GrelkImageButton>, 3> bypassButtons;
    std::array<std::unique_ptr<GrelkImageButton>, 3> muteButtons;
    std::unique_ptr<GrelkImageButton> ejectButton; // none for slot 1, which is never empty
    std::unique_ptr<GrelkImageButton> soloButton;

    // The solo restriction the editor last applied to slot 3's solo button.
    bool soloRestricted = false;
    juce::ImageComponent soloOverlay;

private:
    void setUpKnob (DynamicallyDrawnKnob& knob, const juce::String& id, juce::LookAndFeel* lookAndFeel);
    void setUpCrossoverSlider (TextureSlider& slider, const juce::String& id, juce::LookAndFeel* lookAndFeel);
    void followLowSlider();
    void followHighSlider();
    static void followSlider (TextureSlider& slider, juce::Label& label, juce::Justification rightOfThumb,
                              juce::Justification leftOfThumb);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CartUI)
};
