/*
 * Binds a rotary slider to one float parameter, with no behaviour added.
 */
#include "ui/DynamicallyDrawnKnob.h"

DynamicallyDrawnKnob::DynamicallyDrawnKnob (juce::AudioParameterFloat* parameterToUse, float doubleClickValue, float interval)
    : GMIKnob (parameterToUse, doubleClickValue, interval)
{
}

DynamicallyDrawnKnob::~DynamicallyDrawnKnob() = default;
