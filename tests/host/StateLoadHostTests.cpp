// A state loaded between blocks while audio plays, through each format as our host
// loads the built plug-in: in the 300 ms after the load the output stays within 1 dB
// of the louder of the two states' steady peaks.

#include "PluginHost.h"
#include "support/LoadLevel.h"

#include <gtest/gtest.h>

using namespace LoadLevel;

namespace
{
    // A parameter's plain value and range, or a choice's index among its count, set as
    // the host sets it: normalised.
    struct Setting
    {
        const char* name;
        float value, min, max;
    };

    // Loud carts behind low gains and a high-pass before them, every field away from
    // its default (the state of the report from Ardour, steady at -20.5 dBFS there too).
    const Setting loudBehindLowGains[] {
        { "Mix", 25.0f, 0.0f, 100.0f },
        { "Input Gain", -9.0f, -30.0f, 12.0f },
        { "Output Gain", -12.0f, -36.0f, 6.0f },
        { "Pre-Filter", 1.0f, 0.0f, 1.0f },
        { "Filter Type", 1.0f, 0.0f, 1.0f },
        { "Freq", 1000.0f, 20.0f, 20000.0f },
        { "Feedback", -12.0f, -24.0f, 0.0f },
        { "Feedback Time", 20.0f, 0.0f, 60.0f },
        { "Feedback Ruin", 30.0f, 0.0f, 100.0f },
        { "Post Limiter", 0.0f, 0.0f, 1.0f },
        // THE MONKEYS PAW: choice 12 of slot 1's 29, 13 of the others' 30.
        { "Cart 1 Select", 12.0f, 0.0f, 28.0f },
        { "Cart 2 Select", 13.0f, 0.0f, 29.0f },
        { "Cart 3 Select", 13.0f, 0.0f, 29.0f },
        { "c1- Param A", 90.0f, 0.0f, 100.0f }, { "c2- Param A", 80.0f, 0.0f, 100.0f }, { "c3- Param A", 70.0f, 0.0f, 100.0f },
        { "c1- Param B", 85.0f, 0.0f, 100.0f }, { "c2- Param B", 75.0f, 0.0f, 100.0f }, { "c3- Param B", 65.0f, 0.0f, 100.0f },
        { "c1- Param C", 60.0f, 0.0f, 100.0f }, { "c2- Param C", 55.0f, 0.0f, 100.0f }, { "c3- Param C", 45.0f, 0.0f, 100.0f },
        { "c1-L Band Freq", 120.0f, 75.0f, 385.0f }, { "c2-L Band Freq", 160.0f, 75.0f, 385.0f }, { "c3-L Band Freq", 200.0f, 75.0f, 385.0f },
        { "c1-H Band Freq", 3000.0f, 400.0f, 10001.0f }, { "c2-H Band Freq", 2500.0f, 400.0f, 10001.0f }, { "c3-H Band Freq", 4000.0f, 400.0f, 10001.0f },
        // Wet, Mute, Bypass.
        { "c1-Band 2 State", 1.0f, 0.0f, 2.0f }, { "c1-Band 3 State", 2.0f, 0.0f, 2.0f },
        { "c2-Band 2 State", 2.0f, 0.0f, 2.0f }, { "c2-Band 3 State", 1.0f, 0.0f, 2.0f },
        { "c3-Band 3 State", 2.0f, 0.0f, 2.0f },
    };

    std::unique_ptr<juce::AudioPluginInstance> makePlugin() { return host::loadPlugin (rate, blockSize); }

    // The state as the format's host stores it: the instance set as a user would, then
    // asked for its state.
    template <size_t n>
    juce::MemoryBlock hostState (const Setting (&settings)[n])
    {
        auto plugin = makePlugin();
        plugin->prepareToPlay (rate, blockSize);

        for (const auto& s : settings)
        {
            auto* p = host::parameterNamed (*plugin, s.name);
            EXPECT_NE (p, nullptr) << s.name;

            if (p != nullptr)
                p->setValueNotifyingHost ((s.value - s.min) / (s.max - s.min));
        }

        // Some formats deliver parameter changes with audio.
        host::runBlocks (*plugin, 4, blockSize);
        const auto state = stateOf (*plugin);
        plugin->releaseResources();
        return state;
    }
}

TEST (HostStateLoad, StaysWithinADecibelOfTheLouderStateInThe300msAfter)
{
    auto fresh = makePlugin();
    ASSERT_NE (fresh, nullptr);
    const auto plain = stateOf (*fresh);
    fresh.reset();
    const auto loud = hostState (loudBehindLowGains);

    struct Case
    {
        const char* what;
        const juce::MemoryBlock& from;
        const juce::MemoryBlock& to;
    };

    const Case cases[] {
        { "the loud state loaded over the defaults", plain, loud },
        { "the defaults loaded over the loud state", loud, plain },
    };

    for (const auto& c : cases)
    {
        auto p = makePlugin();
        ASSERT_NE (p, nullptr);
        const auto m = measureChange (*p, makePlugin, c.from, [&] { load (*p, c.to); });

        // Each state was loaded: the loud one plays 2 dB below the defaults, 6 dB where
        // the host's transport stands (and with it the loop).
        EXPECT_GT (std::abs (decibels (m.fromSteady) - decibels (m.toSteady)), 1.5f) << c.what << ": " << m;
        EXPECT_LE (m.overshoot(), allowedDecibels) << c.what << ": " << m;
    }
}
