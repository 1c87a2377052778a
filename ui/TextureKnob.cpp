/*
 * Constructs the knob through its base class, then calls syncFromParameter once.
 */
#include "ui/TextureKnob.h"

TextureKnob::TextureKnob (juce::AudioParameterFloat* parameterToUse, float doubleClickValue, float interval)
    : GMIKnob (parameterToUse, doubleClickValue, interval)
{
    syncFromParameter();
}

TextureKnob::~TextureKnob() = default;
