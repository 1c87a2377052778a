#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <utility>

// The slot-select parameters' type. It tells its owner of every value as the value is
// set, before JUCE takes the parameter's listener lock to tell the listeners: the host's
// automation takes that lock on the audio thread, so nothing slow may happen under it.
class CartSelectParameter final : public juce::AudioParameterChoice
{
public:
    CartSelectParameter (const juce::ParameterID& parameterId, const juce::String& parameterName,
                         const juce::StringArray& choiceNames, std::function<void()> onValueSet)
        : juce::AudioParameterChoice (parameterId, parameterName, choiceNames, 0), valueSet (std::move (onValueSet))
    {
    }

private:
    void valueChanged (int) override
    {
        if (valueSet != nullptr)
            valueSet();
    }

    std::function<void()> valueSet;
};
