#pragma once

#include "ui/GMIKnob.h"

// A knob drawn as a value arc by the look-and-feel (the cart macro knobs). It takes its
// parameter's value at its first poll.
class DynamicallyDrawnKnob : public GMIKnob
{
public:
    DynamicallyDrawnKnob (juce::AudioParameterFloat* parameter, float doubleClickValue, float interval);
    ~DynamicallyDrawnKnob() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicallyDrawnKnob)
};
