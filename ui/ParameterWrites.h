#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A user's change of one parameter: one begin/end change gesture around the JUCE
// parameter assignment (which notifies the host only when the value differs).
template <typename ParameterType, typename ValueType>
void writeInGesture (ParameterType& parameter, ValueType value)
{
    parameter.beginChangeGesture();
    parameter = value;
    parameter.endChangeGesture();
}
