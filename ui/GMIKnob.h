#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Rotary knob bound directly to one parameter; polls it 16 times a second.
class GMIKnob : public juce::Slider,
                public juce::Timer
{
public:
    GMIKnob (juce::AudioParameterFloat* parameter, float doubleClickValue, float interval);
    ~GMIKnob() override;

    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;
    void timerCallback() override;

    void syncFromParameter();

    juce::AudioParameterFloat* parameter;

    // Where a filmstrip frame goes, relative to the knob's top-left corner; set by the
    // skin layout when the knob is enlarged to its hit box.
    juce::Point<int> drawOffset;

    // Cart macro knobs write their drags without change gestures.
    bool gesturesDisabled = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GMIKnob)
};
