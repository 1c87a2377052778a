// The engine fed what a host may hand over at the edges: single samples at the top
// of the float range in ordinary noise, and sample rates from 1 Hz to 768 kHz.

#include "dsp/RandomGen.h"
#include "engine/WobblecrankAudioProcessor.h"
#include "support/EngineDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

using namespace EngineDriver;

namespace
{
    using Channels = std::vector<std::vector<float>>;

    // The bound the engine holds input and cart output within.
    constexpr float inputBound = 1.0e15f;

    // The DSOne and Pitch carts draw from the random device; a fixed seed stands in for
    // it, so that a render with a spike and one without draw the same numbers.
    struct FixedDeviceSeed
    {
        FixedDeviceSeed() { RandomGen::deviceSeedForTests = 0x5eed1234u; }
        ~FixedDeviceSeed() { RandomGen::deviceSeedForTests = 0; }
    };

    Channels stereoNoise (int n, unsigned seed, float level)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> draw (-level, level);
        Channels x (2, std::vector<float> ((size_t) n));

        for (int i = 0; i < n; ++i)
            for (auto& channel : x)
                channel[(size_t) i] = draw (rng);

        return x;
    }

    // In host blocks of 512, as a host plays it.
    Channels render (WobblecrankAudioProcessor& processor, Channels x)
    {
        const int total = (int) x[0].size();
        juce::MidiBuffer midi;

        for (int start = 0; start < total; start += 512)
        {
            const int n = std::min (512, total - start);
            juce::AudioBuffer<float> buffer (2, n);

            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, x[(size_t) c].data() + start, n);

            processor.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n, x[(size_t) c].begin() + start);
        }

        return x;
    }

    double rms (const std::vector<float>& x, size_t from, size_t to)
    {
        double sum = 0.0;

        for (size_t i = from; i < to; ++i)
            sum += (double) x[i] * x[i];

        return std::sqrt (sum / (double) (to - from));
    }

    struct SpikeSetup
    {
        CartTypeId kind;
        float mix;
        bool preFilter;
    };

    // Every stage that keeps a memory runs: +12 dB in, the main filter below its open
    // end, the feedback loop, the limiter and the slot's cart with its macros at 0.7.
    void configure (WobblecrankAudioProcessor& processor, const SpikeSetup& setup)
    {
        *processor.selectParam (0) = choiceFor (processor, 0, setup.kind);

        for (int m = 0; m < 3; ++m)
            *processor.macroParam (0, m) = 70.0f;

        *processor.mixParam = setup.mix;
        *processor.inputGainParam = 12.0f;
        *processor.preFilterParam = setup.preFilter;
        *processor.freqParam = 3000.0f;
        *processor.feedbackParam = -3.0f;
        *processor.feedbackTimeParam = 5.0f;
        *processor.feedbackDriveParam = 50.0f;
        *processor.postLimiterParam = true;
    }
}

// One huge but finite sample in noise, for every effect kind in slot 1, at Mix 0 and
// 100: the output stays finite, and a second later it sounds as it does without the
// spike. At Mix 0 it is the input delayed by the latency, exactly, before the spike
// and after it, and at the spike too when the spike lies within the bound.
TEST (InputGuard, SingleHugeSamplesLeaveEveryCartAndStageWorking)
{
    FixedDeviceSeed seed;
    const double rate = 48000.0;
    const int spikeAt = 12000, length = spikeAt + 72000;
    const size_t checkFrom = (size_t) spikeAt + 48000, checkTo = (size_t) length;

    WobblecrankAudioProcessor registry;
    const auto kinds = effectKinds (registry);
    ASSERT_EQ (kinds.size(), 13u);

    const auto input = stereoNoise (length, 31, 0.5f);

    for (auto kind : kinds)
        for (float mix : { 0.0f, 100.0f })
        {
            const SpikeSetup setup { kind, mix, mix > 50.0f };

            WobblecrankAudioProcessor plain;
            configure (plain, setup);
            plain.prepareToPlay (rate, 512);
            const auto reference = render (plain, input);

            for (float spike : { FLT_MAX, 2.0e38f, 1.0e20f, inputBound })
            {
                SCOPED_TRACE (testing::Message() << "kind " << std::hex << kind << std::dec << ", mix " << mix << ", spike " << spike);

                WobblecrankAudioProcessor processor;
                configure (processor, setup);
                processor.prepareToPlay (rate, 512);
                const int latency = processor.getLatencySamples();
                ASSERT_EQ (latency, 48);

                auto x = input;
                x[0][(size_t) spikeAt] = spike;
                x[1][(size_t) spikeAt] = -spike;
                const auto y = render (processor, x);

                for (int c = 0; c < 2; ++c)
                {
                    const auto& out = y[(size_t) c];

                    for (size_t i = 0; i < out.size(); ++i)
                        ASSERT_TRUE (std::isfinite (out[i])) << "channel " << c << ", sample " << i;

                    if (mix == 0.0f)
                    {
                        for (size_t i = (size_t) latency; i < out.size(); ++i)
                        {
                            if (i - (size_t) latency != (size_t) spikeAt || spike <= inputBound)
                            {
                                ASSERT_EQ (out[i], x[(size_t) c][i - (size_t) latency]) << "channel " << c << ", sample " << i;
                            }
                        }
                    }
                    else
                    {
                        const double heard = rms (out, checkFrom, checkTo);
                        const double expected = rms (reference[(size_t) c], checkFrom, checkTo);
                        EXPECT_GT (expected, 0.01) << "channel " << c;
                        EXPECT_GT (heard, 0.5 * expected) << "channel " << c;
                        EXPECT_LT (heard, 2.0 * expected) << "channel " << c;
                    }
                }
            }
        }
}

// Below 1 kHz the limiter has no lookahead and the dry path no delay; up to 768 kHz
// everything is built for the rate. A second of noise at each rate, at Mix 100 and at
// Mix 0, where the output is the input delayed by the reported latency.
TEST (ExtremeRates, EveryRateFromOneHertzTo768kHzPreparesAndProcesses)
{
    for (double rate : { 1.0, 2.0, 3.0, 4.0, 10.0, 44.0, 100.0, 500.0, 749.0, 750.0, 999.0, 1000.0, 1001.0, 1500.0,
                         4000.0, 8000.0, 11025.0, 16000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0,
                         192000.0, 352800.0, 384000.0, 705600.0, 768000.0 })
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz");
        const int n = std::max (16, (int) rate);
        const auto input = stereoNoise (n, 41, 0.5f);

        for (float mix : { 100.0f, 0.0f })
        {
            WobblecrankAudioProcessor processor;
            *processor.mixParam = mix;
            processor.prepareToPlay (rate, 512);

            const int expectedLatency = (int) (rate * 0.001f);
            EXPECT_EQ (processor.getLatencySamples(), expectedLatency);

            const auto y = render (processor, input);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const float v = y[(size_t) c][(size_t) i];
                    ASSERT_TRUE (std::isfinite (v)) << "mix " << mix << ", channel " << c << ", sample " << i;

                    if (mix == 0.0f && i >= expectedLatency)
                    {
                        ASSERT_EQ (v, input[(size_t) c][(size_t) (i - expectedLatency)]) << "channel " << c << ", sample " << i;
                    }
                }
        }
    }
}

// Every effect kind in slot 1, its macros at 0, half and full, Mix 100, from 1 Hz to
// 768 kHz, with the feedback loop on in some rows: whatever the rate makes of a length
// in milliseconds or a frequency in hertz, nothing divides by zero, indexes past a
// line, stalls, or runs away. A few thousand samples at the lowest rates, where
// sixteen-sample calls still meet every stage's state many times over; a second,
// capped at 48000 samples, elsewhere.
TEST (ExtremeRates, EveryCartKindAtEveryRateStaysFinite)
{
    FixedDeviceSeed seed;

    struct Row
    {
        double rate;
        bool feedback;
    };

    const Row rows[] = { { 1.0, false }, { 1.0, true }, { 2.0, false }, { 2.0, true }, { 3.0, false },
                         { 3.0, true }, { 4.0, true }, { 10.0, false }, { 10.0, true }, { 44.0, true },
                         { 100.0, false }, { 100.0, true }, { 500.0, true }, { 999.0, false },
                         { 999.0, true }, { 1000.0, true }, { 8000.0, true }, { 768000.0, false },
                         { 768000.0, true } };

    WobblecrankAudioProcessor registry;
    const auto kinds = effectKinds (registry);
    ASSERT_EQ (kinds.size(), 13u);

    for (const auto& row : rows)
    {
        const int n = (int) std::clamp (row.rate, 4096.0, 48000.0);
        const auto input = stereoNoise (n, 43, 0.5f);

        for (auto kind : kinds)
            for (float macro : { 0.0f, 50.0f, 100.0f })
            {
                SCOPED_TRACE (testing::Message() << row.rate << " Hz, feedback " << row.feedback << ", kind " << std::hex << kind
                                                 << std::dec << ", macros " << macro);

                WobblecrankAudioProcessor processor;
                *processor.selectParam (0) = choiceFor (processor, 0, kind);

                for (int m = 0; m < 3; ++m)
                    *processor.macroParam (0, m) = macro;

                *processor.mixParam = 100.0f;

                if (row.feedback)
                    *processor.feedbackParam = -3.0f;

                processor.prepareToPlay (row.rate, 512);
                const auto y = render (processor, input);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        ASSERT_TRUE (std::isfinite (y[(size_t) c][(size_t) i])) << "channel " << c << ", sample " << i;
            }
    }
}
