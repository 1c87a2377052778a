/*
 * Loads the built plug-in in one format, chosen on the command line, and offers helpers that find
 * its parameters by name and run blocks of silence through it. main reads any --format= argument
 * before GoogleTest parses the rest, then keeps JUCE's GUI initialised while every test runs. Each
 * loadPlugin call makes a fresh format object; for LV2 it first searches the bundle's parent
 * folder so that the URI can be resolved. Any failure is reported to GoogleTest and returned as an
 * empty pointer.
 */
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace host
{
    namespace
    {
        juce::String& formatStorage()
        {
            // A function-local static, so the default of "VST3" holds when no --format= argument
            // is given and is already set before main can change it.
            static juce::String format = "VST3";
            return format;
        }

        std::unique_ptr<juce::AudioPluginFormat> makeFormat (const juce::String& name)
        {
            if (name == "VST3") return std::make_unique<juce::VST3PluginFormat>();
            if (name == "LV2")  return std::make_unique<juce::LV2PluginFormat>();
            if (name == "VST")  return std::make_unique<juce::VSTPluginFormat>();
            // An unknown name gives an empty pointer, which loadPlugin turns into a test failure.
            return {};
        }

        juce::String pluginIdentifier (const juce::String& name)
        {
            if (name == "VST3") return WOBBLE_VST3_PATH;
            if (name == "VST")  return WOBBLE_VST2_PATH;
            return WOBBLE_LV2URI; // LV2 plug-ins are found by URI after a search of the bundle's folder
        }
    }

    juce::String currentFormat() { return formatStorage(); }
    void setCurrentFormat (const juce::String& format) { formatStorage() = format; }

    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate, int blockSize)
    {
        const auto formatName = currentFormat();
        auto format = makeFormat (formatName);

        if (format == nullptr)
        {
            ADD_FAILURE() << "unknown format " << formatName;
            return {};
        }

        if (formatName == "LV2")
        {
            const juce::File bundle (WOBBLE_LV2_PATH);
            format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
        }

        juce::OwnedArray<juce::PluginDescription> types;
        format->findAllTypesForFile (types, pluginIdentifier (formatName));

        if (types.isEmpty())
        {
            ADD_FAILURE() << "no plug-in found for " << formatName << " at " << pluginIdentifier (formatName);
            return {};
        }

        juce::String error;
        // Only the first description found is used.
        auto instance = format->createInstanceFromDescription (*types[0], sampleRate, blockSize, error);

        if (instance == nullptr)
            ADD_FAILURE() << "could not create " << formatName << " instance: " << error;

        return instance;
    }

    juce::String parameterId (juce::AudioProcessorParameter& p)
    {
        // Only hosted parameters carry an ID; any other kind gives an empty string.
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&p))
            return hosted->getParameterID();

        return {};
    }

    juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance)
    {
        juce::Array<juce::AudioProcessorParameter*> result;
        auto* bypass = instance.getBypassParameter();

        // Drops both the reported bypass parameter and any parameter named "Bypass", so that
        // callers see only the plug-in's own controls.
        for (auto* p : instance.getParameters())
            if (p != bypass && p->getName (100) != "Bypass")
                result.add (p);

        return result;
    }

    juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        // Names are compared at up to 100 characters, the same length that ownParameters uses, and
        // the first match wins.
        for (auto* p : ownParameters (instance))
            if (p->getName (100) == name)
                return p;

        return nullptr;
    }

    void runBlocks (juce::AudioPluginInstance& instance, int numBlocks, int blockSize)
    {
        // Sized for the larger of the input and output channel counts so that processBlock can
        // write every channel. The buffer is cleared before each block, so the input is always
        // silence.
        juce::AudioBuffer<float> buffer (juce::jmax (instance.getTotalNumInputChannels(),
                                                     instance.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;

        for (int i = 0; i < numBlocks; ++i)
        {
            buffer.clear();
            instance.processBlock (buffer, midi);
        }
    }
}

namespace
{
    int ignoreXErrors (Display*, XErrorEvent*) { return 0; }
}

int main (int argc, char** argv)
{
    // XInitThreads must come before any other Xlib call, because the tests use the display from
    // several threads.
    XInitThreads();
    // Xlib's default error handler exits the process, so X errors are ignored here and the run
    // goes on.
    XSetErrorHandler (ignoreXErrors);

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        if (arg.startsWith ("--format="))
            host::setCurrentFormat (arg.fromFirstOccurrenceOf ("=", false, false));
    }

    ::testing::InitGoogleTest (&argc, argv);
    // Lives for the whole run and gives the tests the message manager whose loop they dispatch.
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
