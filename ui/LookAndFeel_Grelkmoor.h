/*
 * Overrides four of LookAndFeel_V3's drawing methods plus the tree indent and the slider thumb
 * radius, and exposes the two triangle colours for owners to set.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Paints the system's knobs and sliders from their own images, the context menu's items
// and the preset trees' triangles. Never made the library's default look-and-feel.
class LookAndFeel_Grelkmoor : public juce::LookAndFeel_V3
{
public:
    LookAndFeel_Grelkmoor();
    ~LookAndFeel_Grelkmoor() override;

    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area,
                                   juce::Colour backgroundColour, bool isOpen, bool isMouseOver) override;
    // Each tree level is indented 25 pixels.
    int getTreeViewIndentSize (juce::TreeView&) override { return 25; }

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColourToUse) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    // A zero radius leaves no room for a thumb at the slider's ends, so the image spans the full
    // area.
    int getSliderThumbRadius (juce::Slider&) override { return 0; }
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // Both start fully transparent, so the tree triangles stay invisible until an owner sets them.
    juce::Colour closedTriangleColour { (juce::uint32) 0 };
    juce::Colour openTriangleColour { (juce::uint32) 0 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel_Grelkmoor)
};
