// Parameter-bound knobs and sliders: they write only under the user's mouse, copy host
// changes into themselves, and the crossover slider reacts on its thumb only.

#include "engine/WobblecrankAudioProcessor.h"
#include "ui/DynamicallyDrawnKnob.h"
#include "ui/LookAndFeel_Grelkmoor.h"
#include "ui/TextureKnob.h"
#include "ui/TextureSlider.h"
#include "UiTestHelpers.h"

#include <gtest/gtest.h>

using Events = std::vector<std::string>;

namespace
{
    void setFromHost (juce::AudioParameterFloat& parameter, float value)
    {
        // Converts a real value to the parameter's 0..1 form and writes it the way a host would,
        // with no gesture around it.
        parameter.setValueNotifyingHost (parameter.range.convertTo0to1 (value));
    }
}

TEST (Knobs, WriteOnlyWhileHeldAndTakeHostChangesAfterRelease)
{
    WobblecrankAudioProcessor processor;
    auto& mix = *processor.mixParam;
    setFromHost (mix, 0.0f);

    // The knob takes the parameter's value (0 here) at construction, and 100 is where a
    // double-click resets it.
    TextureKnob knob (&mix, 100.0f, 0.01f);
    knob.setSize (44, 44);
    EXPECT_EQ (knob.getValue(), 0.0);

    // Records begin, value and end events sent to the parameter, with values printed to two
    // decimals.
    UiTest::ParameterRecorder recorder (mix);
    UiTest::MouseWindow window (knob);

    window.press ({ 22.0f, 30.0f });
    window.drag ({ 22.0f, 30.0f - 125.0f }); // half of the 250 pixels that cover the range
    EXPECT_NEAR (knob.getValue(), 50.0, 1.0e-9);

    setFromHost (mix, 80.0f);
    // Polling during the drag is ignored: the held knob keeps the mouse's value.
    knob.timerCallback();
    EXPECT_NEAR (knob.getValue(), 50.0, 1.0e-9) << "the knob follows the mouse, not the host";

    window.release ({ 22.0f, -95.0f });
    // After release, the next poll copies the host's 80 without writing it back.
    knob.timerCallback();
    EXPECT_NEAR (knob.getValue(), 80.0, 1.0e-9);
    // Flushes queued messages so every recorded event is in place before the comparison.
    UiTest::dispatchPendingMessages();

    // The 80 is the host's own write, and end arrives only at release.
    EXPECT_EQ (recorder.events, (Events { "begin", "value 50.00", "value 80.00", "end" }));
}

TEST (Knobs, PollingNeverWritesBack)
{
    WobblecrankAudioProcessor processor;
    auto& time = *processor.feedbackTimeParam;

    // Unlike the texture knob, this one stays at 0 until its first timerCallback.
    DynamicallyDrawnKnob knob (&time, 1.0f, 0.01f);
    EXPECT_EQ (knob.getValue(), 0.0) << "a drawn knob takes its value at its first poll";

    UiTest::ParameterRecorder recorder (time);
    knob.timerCallback();
    UiTest::dispatchPendingMessages();

    // The poll copied the parameter's 1.0 and sent no event.
    EXPECT_NEAR (knob.getValue(), 1.0, 1.0e-9);
    EXPECT_TRUE (recorder.events.empty());
}

TEST (Knobs, DoubleClickSendsOneGestureEvenWhenTheValueIsAlreadyThere)
{
    WobblecrankAudioProcessor processor;
    auto& mix = *processor.mixParam;
    TextureKnob knob (&mix, 100.0f, 0.01f);

    UiTest::ParameterRecorder recorder (mix);
    // Mix already sits at 100, yet the double-click still sends a full begin, value, end gesture.
    knob.mouseDoubleClick (UiTest::mouseEventFor (knob));

    EXPECT_EQ (recorder.events, (Events { "begin", "value 100.00", "end" }));
}

TEST (Knobs, MacroKnobDragsWithoutGesturesButDoubleClickStillSendsThem)
{
    WobblecrankAudioProcessor processor;
    auto& macro = *processor.macroParam (1, 2);

    DynamicallyDrawnKnob knob (&macro, 50.0f, 0.1f);
    // With gestures disabled, drags write bare values with no begin or end.
    knob.gesturesDisabled = true;
    knob.setSize (72, 72);
    // Polls once so the drag starts from the parameter's 50.
    knob.timerCallback();

    UiTest::ParameterRecorder recorder (macro);
    {
        UiTest::MouseWindow window (knob);
        window.press ({ 36.0f, 36.0f });
        window.drag ({ 36.0f, 36.0f - 25.0f }); // a tenth of the travel: 50 -> 60
        window.release ({ 36.0f, 11.0f });
    }
    EXPECT_EQ (recorder.events, (Events { "value 60.00" }));

    // Cleared before and after the host write so that only the double-click's events remain.
    recorder.events.clear();
    setFromHost (macro, 10.0f);
    recorder.events.clear();
    knob.mouseDoubleClick (UiTest::mouseEventFor (knob));
    // The reset to 50 still comes wrapped in begin and end despite gesturesDisabled.
    EXPECT_EQ (recorder.events, (Events { "begin", "value 50.00", "end" }));
}

TEST (Knobs, MouseWheelChangesNothing)
{
    WobblecrankAudioProcessor processor;
    auto& mix = *processor.mixParam;
    auto& low = *processor.lowBandParam (0);

    LookAndFeel_Grelkmoor lookAndFeel;
    TextureKnob knob (&mix, 100.0f, 0.01f);
    knob.setSize (44, 44);
    TextureSlider slider (&low, 151.0f, 0.01f, juce::Slider::LinearHorizontal);
    // The look and feel is attached before the thumb image and sizing, as in the fixture below.
    slider.setLookAndFeel (&lookAndFeel);
    slider.setThumbImage (juce::Image (juce::Image::ARGB, 10, 18, true), 1);
    slider.setSize (100, 18);
    // Copies the parameter's 151 into the slider so the thumb position can be computed.
    slider.syncFromParameter();

    UiTest::ParameterRecorder knobRecorder (mix), sliderRecorder (low);
    {
        UiTest::MouseWindow knobWindow (knob);
        knobWindow.wheel ({ 22.0f, 22.0f }, -0.5f);
        UiTest::MouseWindow sliderWindow (slider);
        // The wheel is aimed inside the thumb, the only part that takes mouse input, so the
        // unchanged value is down to the wheel itself.
        sliderWindow.wheel ({ (float) slider.getThumbX() + 2.0f, 5.0f }, 0.5f);
    }

    EXPECT_EQ (knob.getValue(), 100.0);
    EXPECT_NEAR (slider.getValue(), 151.0, 1.0e-9);
    EXPECT_TRUE (knobRecorder.events.empty());
    EXPECT_TRUE (sliderRecorder.events.empty());
    slider.setLookAndFeel (nullptr);
}

//==============================================================================
namespace
{
    // A crossover slider as the cart panel sets it up: 10-pixel thumb, track over the whole width.
    struct CrossoverFixture
    {
        // The slider is built from processor in the initializer, which works because processor is
        // declared, and so constructed, before it.
        explicit CrossoverFixture (juce::Slider::SliderStyle style, int width, int height, juce::Image thumb)
            : slider (processor.lowBandParam (0), 151.0f, 0.01f, style)
        {
            slider.setLookAndFeel (&lookAndFeel);
            slider.setThumbImage (thumb, 1);
            slider.setSize (width, height);
            slider.syncFromParameter();
        }

        // Detaches the look and feel before the members are destroyed.
        ~CrossoverFixture() { slider.setLookAndFeel (nullptr); }

        WobblecrankAudioProcessor processor;
        LookAndFeel_Grelkmoor lookAndFeel;
        TextureSlider slider;
    };

    juce::Image blankImage (int width, int height)
    {
        return juce::Image (juce::Image::ARGB, width, height, true);
    }
}

TEST (TextureSlider, OnlyTheThumbIsHit)
{
    CrossoverFixture fixture (juce::Slider::LinearHorizontal, 100, 20, blankImage (10, 18));
    auto& slider = fixture.slider;

    // 151 Hz on 75..385: thumb at (int) (90 x 0.24516) = 22.
    ASSERT_EQ (slider.getThumbX(), 22);
    EXPECT_EQ (slider.sliderRegionStart, 0);
    EXPECT_EQ (slider.sliderRegionSize, 100);

    // The thumb covers x 22..31 and y 0..17 (the 10x18 image). Points one pixel past either edge,
    // and points elsewhere on the track, miss.
    const struct { int x, y; bool hit; } cases[] {
        { 22, 0, true }, { 31, 17, true }, { 21, 5, false }, { 32, 5, false }, { 25, 18, false }, { 80, 5, false }
    };

    for (const auto& c : cases)
        EXPECT_EQ (slider.hitTest (c.x, c.y), c.hit) << c.x << ", " << c.y;
}

TEST (TextureSlider, ClickOutsideTheThumbDoesNotReachTheSlider)
{
    CrossoverFixture fixture (juce::Slider::LinearHorizontal, 100, 20, blankImage (10, 18));
    UiTest::ParameterRecorder recorder (*fixture.slider.parameter);
    {
        UiTest::MouseWindow window (fixture.slider);
        // The press at 80 misses the thumb, so neither it nor the drag reaches the slider.
        window.press ({ 80.0f, 5.0f });
        window.drag ({ 90.0f, 5.0f });
        window.release ({ 90.0f, 5.0f });
    }

    EXPECT_NEAR (fixture.slider.getValue(), 151.0, 1.0e-9);
    EXPECT_TRUE (recorder.events.empty());
}

TEST (TextureSlider, HorizontalDragKeepsTheGrabPointUnderThePointer)
{
    CrossoverFixture fixture (juce::Slider::LinearHorizontal, 100, 20, blankImage (10, 18));
    auto& slider = fixture.slider;
    UiTest::ParameterRecorder recorder (*slider.parameter);
    {
        UiTest::MouseWindow window (slider);
        // The offset is 25 - 22 = 3. The value is kept, not snapped to the pointer.
        window.press ({ 25.0f, 5.0f }); // 3 pixels into the thumb: no jump
        EXPECT_EQ (slider.clickOffset, 3);
        EXPECT_NEAR (slider.getValue(), 151.0, 1.0e-9);

        // 58 - 3 = 55 is the new left edge, over 90 pixels of travel (100 minus the 10-pixel
        // thumb).
        window.drag ({ 58.0f, 5.0f });  // thumb's left edge to 55 of 90
        window.release ({ 58.0f, 5.0f });
    }

    // 55/90 of the 75..385 range gives about 264.44.
    const auto expected = 75.0 + 310.0 * 55.0 / 90.0;
    EXPECT_NEAR (slider.getValue(), expected, 0.006);
    ASSERT_EQ (recorder.events.size(), 3u);
    EXPECT_EQ (recorder.events.front(), "begin");
    // One value event, printed to two decimals like the recorder's other entries.
    EXPECT_EQ (recorder.events[1], "value " + juce::String (expected, 2).toStdString());
    EXPECT_EQ (recorder.events.back(), "end");
}

TEST (TextureSlider, VerticalDragRunsFromTheBottomUp)
{
    CrossoverFixture fixture (juce::Slider::LinearVertical, 20, 100, blankImage (20, 10));
    auto& slider = fixture.slider;

    // The vertical thumb is measured from the top, so a low value sits near the bottom.
    ASSERT_EQ (slider.getThumbY(), 67); // (int) ((1 - 0.24516) x 90)
    {
        UiTest::MouseWindow window (slider);
        // The press is 3 pixels into the thumb at 67, so dragging to 40 puts its top at 37, or 53
        // pixels of the 90 counted from the bottom.
        window.press ({ 5.0f, 70.0f });
        window.drag ({ 5.0f, 40.0f });
        window.release ({ 5.0f, 40.0f });
    }

    EXPECT_NEAR (slider.getValue(), 75.0 + 310.0 * (1.0 - 37.0 / 90.0), 0.006);
}

TEST (TextureSlider, TrackNoLongerThanTheThumbLeavesTheValueAlone)
{
    // A 10-pixel track with a 10-pixel thumb leaves no travel, so no drag can change the value.
    CrossoverFixture fixture (juce::Slider::LinearHorizontal, 10, 20, blankImage (10, 18));
    {
        UiTest::MouseWindow window (fixture.slider);
        window.press ({ 5.0f, 5.0f });
        window.drag ({ 8.0f, 5.0f });
        window.drag ({ 2.0f, 5.0f });
        window.release ({ 2.0f, 5.0f });
    }

    EXPECT_NEAR (fixture.slider.getValue(), 151.0, 1.0e-9);
}

TEST (TextureSlider, PositionCallbackRunsWhenSetAndWhenTheThumbMayMove)
{
    int calls = 0;   // outlives the fixture: the slider calls back while it is taken down
    CrossoverFixture fixture (juce::Slider::LinearHorizontal, 100, 20, blankImage (10, 18));
    fixture.slider.setPositionCallback ([&calls] { ++calls; });
    // The callback runs once as soon as it is set.
    EXPECT_EQ (calls, 1);

    // Resizing can move the thumb, so it runs again, as it does for a value change.
    fixture.slider.setSize (120, 20);
    EXPECT_EQ (calls, 2);

    fixture.slider.setValue (300.0, juce::sendNotificationSync);
    EXPECT_EQ (calls, 3);
}

TEST (SliderValueText, WholeNumbersOrTenthsOfAKilo)
{
    juce::Slider slider;
    // The range is wide enough that no case is clamped, and interval 0 keeps the values unsnapped.
    slider.setRange (-10.0, 30000.0, 0.0);

    // Without kilo, values are truncated toward zero, so 151.7 gives 151 and -3.2 gives -3. With
    // kilo, values up to 1000 stay whole, and larger ones are thousands truncated to one decimal,
    // so 1999 gives 1.9k and 1000.25 gives 1.0k.
    const struct { double value; bool kilo; const char* text; } cases[] {
        { 151.7, false, "151" },  { -3.2, false, "-3" },   { 20000.0, false, "20000" },
        { 151.4, true, "151" },   { 400.0, true, "400" },  { 1000.0, true, "1000" },
        { 1000.25, true, "1.0k" }, { 1234.0, true, "1.2k" }, { 1999.0, true, "1.9k" },
        { 2000.0, true, "2.0k" }, { 10001.0, true, "10.0k" },
    };

    for (const auto& c : cases)
    {
        slider.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (sliderValueText (slider, c.kilo), c.text) << c.value << (c.kilo ? " kilo" : "");
    }
}
