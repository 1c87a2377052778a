#pragma once

#include "ui/GMIKnob.h"

// A knob drawn from a filmstrip: frames stacked top to bottom, the top one for the minimum.
class TextureKnob : public GMIKnob
{
public:
    TextureKnob (juce::AudioParameterFloat* parameter, float doubleClickValue, float interval);
    ~TextureKnob() override;

    juce::Image filmstrip;
    int frameCount = 0;
    int frameWidth = 0;
    int frameHeight = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextureKnob)
};
