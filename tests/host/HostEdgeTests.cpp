// What hosts and validators try at the edges: the names of the programs, and a
// sample at the top of the float range in the middle of ordinary audio.

#include "PluginHost.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
    // The names in the VST3's program lists, as a validator asks for them. JUCE's own
    // host lists programs only through a program-change parameter, which a plug-in
    // with one program does not have.
    juce::StringArray vst3ProgramNames (juce::AudioPluginInstance& plugin)
    {
        struct Visitor : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override
            {
                using namespace Steinberg;
                auto* component = client.getIComponentPtr();
                Vst::IUnitInfo* units = nullptr;

                if (component == nullptr || component->queryInterface (Vst::IUnitInfo::iid, (void**) &units) != kResultOk || units == nullptr)
                    return;

                found = true;

                for (int32 list = 0; list < units->getProgramListCount(); ++list)
                {
                    Vst::ProgramListInfo info {};

                    if (units->getProgramListInfo (list, info) != kResultOk)
                        continue;

                    for (int32 k = 0; k < info.programCount; ++k)
                    {
                        Vst::String128 name {};
                        units->getProgramName (info.id, k, name);
                        names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
                    }
                }

                units->release();
            }

            bool found = false;
            juce::StringArray names;
        };

        Visitor visitor;
        plugin.getExtensions (visitor);
        EXPECT_TRUE (visitor.found) << "no program lists";
        return visitor.names;
    }
}

TEST (HostShell, EveryProgramHasAName)
{
    auto plugin = host::loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // JUCE's LV2 host lists no programs of this bundle; an LV2 host finds them as the
    // presets in the bundle's manifest, each with its label.
    if (host::currentFormat() == "LV2")
    {
        const auto manifest = juce::File (WOBBLE_LV2_PATH).getChildFile ("manifest.ttl").loadFileAsString();
        int presets = 0;

        for (int at = manifest.indexOf ("a pset:Preset ;"); at >= 0; at = manifest.indexOf (at + 1, "a pset:Preset ;"), ++presets)
        {
            const auto block = manifest.substring (at, manifest.indexOf (at, " .\n"));
            const auto label = block.fromFirstOccurrenceOf ("rdfs:label \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
            EXPECT_TRUE (block.contains ("rdfs:label \"")) << "preset " << presets;
            EXPECT_FALSE (label.trim().isEmpty()) << "preset " << presets;
        }

        EXPECT_GE (presets, 1);
    }
    else if (host::currentFormat() == "VST3")
    {
        const auto names = vst3ProgramNames (*plugin);
        EXPECT_GE (names.size(), 1);

        for (const auto& name : names)
            EXPECT_FALSE (name.trim().isEmpty()) << "program list entry " << names.indexOf (name);
    }
    else
    {
        EXPECT_GE (plugin->getNumPrograms(), 1);
    }

    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        EXPECT_FALSE (plugin->getProgramName (i).trim().isEmpty()) << "program " << i;
}

// At Mix 0 the output is the dry input delayed by the reported latency. One sample
// of 2e38 is held within the engine's bound and must leave no trace: every other
// sample comes out exactly as it went in, before the spike and after it.
TEST (HostEngine, AHugeSampleAtMixZeroLeavesTheDelayedInputExact)
{
    const double rate = 48000.0;
    const int blockSize = 512;
    auto plugin = host::loadPlugin (rate, blockSize);
    ASSERT_NE (plugin, nullptr);

    auto* mix = host::parameterNamed (*plugin, "Mix");
    ASSERT_NE (mix, nullptr);
    mix->setValueNotifyingHost (0.0f);
    plugin->prepareToPlay (rate, blockSize);

    // Some formats pass the latency to the host through the message thread (LV2 with the audio).
    host::runBlocks (*plugin, 2, blockSize);
    WaitFor::dispatchingUntil ([&] { return plugin->getLatencySamples() == 48; });
    const int latency = plugin->getLatencySamples();
    ASSERT_EQ (latency, 48);

    // Half a second for the host to deliver the mix, then a second with the spike in its middle.
    const int settle = 24000, spikeAt = settle + 24000, length = settle + 48000;
    std::mt19937 rng (17);
    std::uniform_real_distribution<float> draw (-0.5f, 0.5f);
    std::vector<std::vector<float>> in (2, std::vector<float> ((size_t) length));

    for (auto& channel : in)
        for (auto& v : channel)
            v = draw (rng);

    in[0][(size_t) spikeAt] = 2.0e38f;
    in[1][(size_t) spikeAt] = -2.0e38f;

    auto out = in;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < length; start += blockSize)
    {
        const int n = std::min (blockSize, length - start);
        buffer.setSize (2, n, false, false, true);

        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, in[(size_t) c].data() + start, n);

        plugin->processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n, out[(size_t) c].begin() + start);
    }

    for (int c = 0; c < 2; ++c)
        for (int i = settle; i < length; ++i)
        {
            ASSERT_TRUE (std::isfinite (out[(size_t) c][(size_t) i])) << "channel " << c << ", sample " << i;

            if (i - latency != spikeAt)
            {
                ASSERT_EQ (out[(size_t) c][(size_t) i], in[(size_t) c][(size_t) (i - latency)]) << "channel " << c << ", sample " << i;
            }
        }

    plugin->releaseResources();
}
