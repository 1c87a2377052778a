/*
 * Keeps the name given at construction and answers every host name request from that stored copy,
 * cut to the length asked for.
 */
#include "engine/RenameableAudioParameterFloat.h"

RenameableAudioParameterFloat::RenameableAudioParameterFloat (juce::ParameterID id, juce::String parameterName,
                                                              float minValue, float maxValue, float defaultValue)
    : juce::AudioParameterFloat (std::move (id), parameterName,
                                 juce::NormalisableRange<float> (minValue, maxValue, 0.01f, 1.0f),
                                 defaultValue),
      storedName (parameterName.toStdString())
{
}

RenameableAudioParameterFloat::~RenameableAudioParameterFloat() = default;

juce::String RenameableAudioParameterFloat::getName (int maximumStringLength) const
{
    const auto full = juce::String::fromUTF8 (storedName.c_str());

    // A negative limit means no cut. With limit 8, "c1- Param A" (11 characters) comes back as
    // "c1- Para".
    if (maximumStringLength < 0 || full.length() < maximumStringLength)
        return full;

    return full.substring (0, maximumStringLength);
}
