// The look-and-feel paints the system's own controls from their fields and nothing else.

#include "engine/WobblecrankAudioProcessor.h"
#include "ui/DynamicallyDrawnKnob.h"
#include "ui/LookAndFeel_Grelkmoor.h"
#include "ui/TextureKnob.h"
#include "ui/TextureSlider.h"

#include <gtest/gtest.h>

namespace
{
    // Number of frames in the synthetic strip. With red levels 0 to 90, every frame's index fits
    // in one colour byte.
    constexpr int frames = 91;

    // Frame i is filled with red level i, so a pixel tells which frame was drawn.
    juce::Image syntheticFilmstrip (int frameWidth, int frameHeight)
    {
        // Frames are stacked vertically. For example, 4 × 3 frames make a 4 × 273 image, with
        // frame i starting at row 3 × i.
        juce::Image strip (juce::Image::ARGB, frameWidth, frameHeight * frames, true);
        juce::Graphics g (strip);

        for (int i = 0; i < frames; ++i)
        {
            g.setColour (juce::Colour ((juce::uint8) i, (juce::uint8) 200, (juce::uint8) 50));
            g.fillRect (0, i * frameHeight, frameWidth, frameHeight);
        }

        return strip;
    }

    juce::Image snapshot (juce::Component& component)
    {
        // The snapshot is taken at scale 1 over the local bounds, so image pixels map one to one
        // onto component coordinates.
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

    // Returns true when every pixel is fully transparent; an empty image counts as blank.
    bool isBlank (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;

        return true;
    }

    // processor is declared first; the knobs and sliders in each test take their parameters from
    // it.
    struct Painting
    {
        WobblecrankAudioProcessor processor;
        LookAndFeel_Grelkmoor lookAndFeel;
    };
}

TEST (LookAndFeel, TextureKnobDrawsFirstFrameAtMinimumAndLastAtMaximum)
{
    Painting painting;
    TextureKnob knob (painting.processor.mixParam, 100.0f, 0.01f);
    knob.setLookAndFeel (&painting.lookAndFeel);
    knob.setSize (20, 20);
    // The filmstrip fields are set directly rather than through a layout, so the test controls the
    // frame size exactly.
    knob.filmstrip = syntheticFilmstrip (4, 3);
    knob.frameCount = frames;
    knob.frameWidth = 4;
    knob.frameHeight = 3;
    knob.drawOffset = { 5, 6 };

    // The frame follows the value in proportion over the 0 to 100 range: 0 → frame 0, 100 → frame
    // 90, and 50 → 50 / 100 × 90 = 45.
    const struct { double value; int frame; } cases[] { { 0.0, 0 }, { 100.0, 90 }, { 50.0, 45 } };

    for (const auto& c : cases)
    {
        knob.setValue (c.value, juce::dontSendNotification);
        const auto image = snapshot (knob);

        // A 4 × 3 frame drawn at drawOffset (5, 6) covers x 5 to 8 and y 6 to 8. The transparent
        // pixels at x 4, x 9 and y 9 show that nothing is drawn outside that area.
        EXPECT_EQ (image.getPixelAt (5, 6).getRed(), c.frame) << c.value;
        EXPECT_EQ (image.getPixelAt (8, 8).getRed(), c.frame) << c.value;
        EXPECT_EQ (image.getPixelAt (8, 8).getGreen(), 200);
        EXPECT_EQ (image.getPixelAt (4, 6).getAlpha(), 0) << "drawn at the offset, unscaled";
        EXPECT_EQ (image.getPixelAt (9, 6).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (5, 9).getAlpha(), 0);
    }

    // The look-and-feel pointer is cleared before the test's objects are destroyed.
    knob.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, DynamicallyDrawnKnobStrokesItsValueArc)
{
    Painting painting;
    DynamicallyDrawnKnob knob (painting.processor.macroParam (0, 0), 50.0f, 0.1f);
    knob.setLookAndFeel (&painting.lookAndFeel);
    knob.setRotaryParameters (3.9095376f, 8.6393795f, true);
    knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::white);
    knob.setSize (72, 72);

    // Centre (36, 36), arc radius 25, 4 pixels thick, from 224 to 495 degrees at the maximum.
    knob.setValue (100.0, juce::dontSendNotification);
    auto image = snapshot (knob);
    // y = 36 − 25 = 11 is the top of the arc, halfway through its sweep at the maximum value.
    EXPECT_GT (image.getPixelAt (36, 11).getAlpha(), 200) << "top of the arc (360 degrees)";
    EXPECT_GT (image.getPixelAt (36, 9).getAlpha(), 100) << "outer edge at radius 27";
    EXPECT_EQ (image.getPixelAt (36, 7).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (36, 61).getAlpha(), 0) << "the gap at the bottom";
    EXPECT_EQ (image.getPixelAt (36, 36).getAlpha(), 0);

    knob.setValue (0.0, juce::dontSendNotification);
    image = snapshot (knob);
    // At the minimum value the arc has no length, so nothing is stroked.
    EXPECT_EQ (image.getPixelAt (36, 11).getAlpha(), 0) << "no arc at the minimum";

    knob.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, TextureSliderDrawsItsThumbAtTheThumbPosition)
{
    Painting painting;
    TextureSlider slider (painting.processor.lowBandParam (0), 151.0f, 0.01f, juce::Slider::LinearHorizontal);
    slider.setLookAndFeel (&painting.lookAndFeel);

    juce::Image thumb (juce::Image::ARGB, 10, 18, true);
    thumb.clear (thumb.getBounds(), juce::Colours::blue);
    slider.setThumbImage (thumb, 1);
    slider.setSize (100, 18);
    // syncFromParameter moves the slider to the parameter's current value before the thumb
    // position is read.
    slider.syncFromParameter();

    const auto image = snapshot (slider);
    // The check asserts rather than expects because every pixel check below depends on this
    // position. A 10 × 18 thumb at x 22 spans x 22 to 31 and y 0 to 17.
    ASSERT_EQ (slider.getThumbX(), 22);
    EXPECT_EQ (image.getPixelAt (22, 0), juce::Colours::blue);
    EXPECT_EQ (image.getPixelAt (31, 17), juce::Colours::blue);
    EXPECT_EQ (image.getPixelAt (21, 5).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (32, 5).getAlpha(), 0);

    slider.setLookAndFeel (nullptr);
}

// Plain JUCE sliders get no drawing from this look-and-feel in any of the three styles.
TEST (LookAndFeel, PlainSlidersDrawNothing)
{
    LookAndFeel_Grelkmoor lookAndFeel;

    for (auto style : { juce::Slider::RotaryVerticalDrag, juce::Slider::LinearHorizontal, juce::Slider::LinearVertical })
    {
        juce::Slider slider (style, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&lookAndFeel);
        slider.setSize (60, 60);
        slider.setValue (5.0);
        EXPECT_TRUE (isBlank (snapshot (slider))) << (int) style;
        slider.setLookAndFeel (nullptr);
    }
}

// A ticked, highlighted item draws both its text and its tick in the header colour and none of it
// in the highlighted text colour. The tick is drawn at the right end of the row.
TEST (LookAndFeel, TickedHighlightedMenuItemKeepsTheHeaderColourAndTicksOnTheRight)
{
    LookAndFeel_Grelkmoor lookAndFeel;
    lookAndFeel.setColour (juce::PopupMenu::textColourId, juce::Colours::lime);
    lookAndFeel.setColour (juce::PopupMenu::headerTextColourId, juce::Colours::red);
    lookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::lime);
    lookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colours::black);

    juce::Image image (juce::Image::ARGB, 200, 24, true);
    {
        juce::Graphics g (image);
        // In JUCE's argument order: not a separator, active, highlighted, ticked, no submenu, with
        // no shortcut text, icon or text colour.
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, true, true, false,
                                       "Help", {}, nullptr, nullptr);
    }

    // Icon area: the rightmost min(198, 22 x 5 / 4) = 27 pixels of the row, less 3 each side.
    int redInTickArea = 0, redInText = 0, lime = 0;

    for (int y = 0; y < 24; ++y)
    {
        for (int x = 0; x < 200; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const auto red = c.getRed() > 150 && c.getGreen() < 100;

            // x ≥ 175 lies inside the tick area worked out above, and x < 60 covers the start of
            // the text "Help".
            if (red && x >= 175)
                ++redInTickArea;
            else if (red && x < 60)
                ++redInText;

            // Any bright green pixel counts as lime, which covers both of the colours that must
            // not appear.
            if (c.getGreen() > 150)
                ++lime;
        }
    }

    EXPECT_GT (redInTickArea, 10);
    EXPECT_GT (redInText, 10);
    EXPECT_EQ (lime, 0);
    EXPECT_EQ (image.getPixelAt (100, 12), juce::Colours::black) << "highlight fills the row";
    EXPECT_EQ (image.getPixelAt (100, 0).getAlpha(), 0) << "inside a 1-pixel margin";
}

TEST (LookAndFeel, TreeTrianglesUseTheirColours)
{
    LookAndFeel_Grelkmoor lookAndFeel;
    const juce::Rectangle<float> area (0.0f, 0.0f, 20.0f, 20.0f);

    auto draw = [&] (bool isOpen)
    {
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        juce::Graphics g (image);
        lookAndFeel.drawTreeviewPlusMinusBox (g, area, juce::Colours::black, isOpen, false);
        return image;
    };

    // Both triangle colours default to a fully transparent value, so nothing visible is drawn.
    EXPECT_TRUE (isBlank (draw (true))) << "the editor's instance keeps both colours at 0";

    lookAndFeel.closedTriangleColour = juce::Colour (77, 238, 207);
    lookAndFeel.openTriangleColour = juce::Colour (253, 248, 83);

    // Target (2, 5, 16, 10): the unit triangle becomes 10 by 10 at (5, 5).
    const auto open = draw (true);
    EXPECT_EQ (open.getPixelAt (10, 6), juce::Colour (253, 248, 83)) << "pointing down: wide at the top";
    EXPECT_EQ (open.getPixelAt (6, 13).getAlpha(), 0);

    const auto closed = draw (false);
    EXPECT_EQ (closed.getPixelAt (6, 10), juce::Colour (77, 238, 207)) << "pointing right: tall at the left";
    EXPECT_EQ (closed.getPixelAt (13, 6).getAlpha(), 0);

    juce::TreeView tree;
    // The indent size is fixed at 25 and does not depend on the tree passed in.
    EXPECT_EQ (lookAndFeel.getTreeViewIndentSize (tree), 25);
}
