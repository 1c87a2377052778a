#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>

// The macro controls' parameter type: reports its own stored name to the host.
class RenameableAudioParameterFloat : public juce::AudioParameterFloat
{
public:
    RenameableAudioParameterFloat (juce::ParameterID id, juce::String parameterName,
                                   float minValue, float maxValue, float defaultValue);
    ~RenameableAudioParameterFloat() override;

    RenameableAudioParameterFloat& operator= (float newValue)
    {
        juce::AudioParameterFloat::operator= (newValue);
        return *this;
    }

    juce::String getName (int maximumStringLength) const override;

private:
    std::string storedName;
};
