#pragma once

// Loads the built plug-in files by path, as a DAW would, for the format chosen
// on the command line (--format=VST3|LV2|VST).

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace host
{
    juce::String currentFormat();
    void setCurrentFormat (const juce::String& format);

    // A fresh instance of the plug-in in the current format; fails the test on error.
    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate = 48000.0, int blockSize = 512);

    // The plug-in's own parameters in host order (a wrapper's bypass parameter left out).
    juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance);

    juce::String parameterId (juce::AudioProcessorParameter& p);

    // The plug-in's own parameter of that name, or none.
    juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name);

    // Runs enough blocks for hosts that deliver parameter changes with audio.
    void runBlocks (juce::AudioPluginInstance& instance, int numBlocks, int blockSize = 512);
}
