// The block processing chain, cart slots and main filter, observed through the
// processor. Carts are taken out of the path with "Cart Solo" and band states so
// that routes become visible; the crossover's all-pass sum is the reference.

#include "dsp/CrossoverLR.h"
#include "dsp/EllipticalBrickwall.h"
#include "dsp/FilterMS20.h"
#include "dsp/HighPassSVF.h"
#include "engine/WobblecrankAudioProcessor.h"
#include "support/EngineDriver.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace
{
    enum { wet = 0, mute = 1, bypass = 2 };

    using FixedPlayHead = EngineDriver::PlayingHead;

    std::vector<float> noise (int n, unsigned seed, float level = 0.25f)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-level, level);
        std::vector<float> v ((size_t) n);
        for (auto& s : v)
            s = dist (rng);
        return v;
    }

    // lo + mid + hi of a fresh crossover with the default band frequencies,
    // summed in the order the slot sums its bypassed bands.
    std::vector<float> allPassSum (const std::vector<float>& x, double sampleRate, float low = 151.0f, float high = 2000.0f)
    {
        CrossoverLR crossover ((int) sampleRate, low, high);
        std::vector<float> y (x.size());

        for (size_t i = 0; i < x.size(); ++i)
        {
            crossover.setFrequencies (low, high);
            float lo, mid, hi;
            crossover.process (x[i], lo, mid, hi);
            y[i] = 0.0f + lo + mid + hi;
        }

        return y;
    }

    // The first channel's answer to an impulse of 0.5 at the start of a probe of `length`
    // samples, less its answer without it: whatever the runs share (the bias through the
    // loop's high-pass) cancels. `setUp` configures and prepares each fresh processor;
    // silent blocks of 512 come before the probe.
    template <typename SetUp>
    std::vector<float> impulseAnswer (SetUp&& setUp, int settleBlocks, int length)
    {
        std::vector<float> result;

        for (float level : { 0.0f, 0.5f })
        {
            WobblecrankAudioProcessor p;
            FixedPlayHead head;
            p.setPlayHead (&head);
            setUp (p, head);

            juce::MidiBuffer midi;
            juce::AudioBuffer<float> buffer (2, 512);
            for (int b = 0; b < settleBlocks; ++b)
            {
                buffer.clear();
                p.processBlock (buffer, midi);
            }

            juce::AudioBuffer<float> probe (2, length);
            probe.clear();
            probe.setSample (0, 0, level);
            p.processBlock (probe, midi);

            std::vector<float> out ((size_t) probe.getNumSamples());
            for (int i = 0; i < probe.getNumSamples(); ++i)
                out[(size_t) i] = probe.getSample (0, i);

            if (result.empty())
                result = out;
            else
                for (size_t i = 0; i < out.size(); ++i)
                    result[i] = out[i] - result[i];
        }

        return result;
    }
}

class Chain : public ::testing::Test
{
protected:
    static constexpr double rate = 44100.0;
    WobblecrankAudioProcessor processor;
    FixedPlayHead playHead;

    void SetUp() override
    {
        processor.setPlayHead (&playHead);
        *processor.postLimiterParam = false;
        processor.prepareToPlay (rate, 512);
    }

    void setBands (int slot, int a, int b, int c)
    {
        *processor.bandStateParam (slot, 0) = a;
        *processor.bandStateParam (slot, 1) = b;
        *processor.bandStateParam (slot, 2) = c;
    }

    // Runs stereo (or mono) signals through processBlock in host blocks of blockSize.
    std::vector<std::vector<float>> run (std::vector<std::vector<float>> channels, int blockSize = 512, bool active = true)
    {
        const int numChannels = (int) channels.size();
        const int total = (int) channels[0].size();
        juce::MidiBuffer midi;

        for (int start = 0; start < total; start += blockSize)
        {
            const int n = std::min (blockSize, total - start);
            juce::AudioBuffer<float> buffer (numChannels, n);

            for (int c = 0; c < numChannels; ++c)
                buffer.copyFrom (c, 0, channels[(size_t) c].data() + start, n);

            if (active)
                processor.processBlock (buffer, midi);
            else
                processor.processBlockBypassed (buffer, midi);

            for (int c = 0; c < numChannels; ++c)
                std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n, channels[(size_t) c].begin() + start);
        }

        return channels;
    }
};

namespace
{
    // Records every latency report, and whether one came from inside a block.
    struct LatencyWatch : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
            {
                ++reports;
                reportedInsideABlock = reportedInsideABlock || insideABlock;
            }
        }

        int reports = 0;
        bool insideABlock = false, reportedInsideABlock = false;
    };

    // Runs the message loop until the processor reports the latency.
    bool latencyFollows (WobblecrankAudioProcessor& p, int expected)
    {
        return WaitFor::dispatchingUntil ([&] { return p.getLatencySamples() == expected; });
    }
}

TEST_F (Chain, ReportsLimiterLatencyAndFollowsThePostLimiterSwitch)
{
    // prepareToPlay reports the latency in both states of the switch, with no block before it.
    struct Case { double rate; int latency; };
    for (const auto& c : { Case { 44100.0, 44 }, Case { 48000.0, 48 }, Case { 96000.0, 96 } })
    {
        WobblecrankAudioProcessor p;
        p.prepareToPlay (c.rate, 256);
        EXPECT_EQ (p.getLatencySamples(), c.latency) << c.rate;

        *p.postLimiterParam = false;
        p.prepareToPlay (c.rate, 256);
        EXPECT_EQ (p.getLatencySamples(), 0) << c.rate;

        *p.postLimiterParam = true;
        p.prepareToPlay (c.rate, 256);
        EXPECT_EQ (p.getLatencySamples(), c.latency) << c.rate;
    }

    EXPECT_EQ (processor.getLatencySamples(), 0);   // prepared with the limiter off

    // During playback the block that sees the switch only notes it; the message
    // thread reports it.
    LatencyWatch watch;
    processor.addListener (&watch);

    auto block = [&]
    {
        watch.insideABlock = true;
        run ({ std::vector<float> (32), std::vector<float> (32) });
        watch.insideABlock = false;
    };

    *processor.postLimiterParam = true;
    block();
    EXPECT_TRUE (latencyFollows (processor, 44));

    *processor.postLimiterParam = false;
    block();
    EXPECT_TRUE (latencyFollows (processor, 0));

    EXPECT_EQ (watch.reports, 2);
    EXPECT_FALSE (watch.reportedInsideABlock);
    processor.removeListener (&watch);
}

TEST_F (Chain, MixZeroGivesExactlyTheDryInputDelayedWhileTheLimiterIsOn)
{
    *processor.mixParam = 0.0f;
    const auto x = noise (1000, 1);

    auto out = run ({ x, x });
    EXPECT_EQ (out[0], x);
    EXPECT_EQ (out[1], x);

    // Switching the limiter on zeroes the dry delay's pending samples: 44 zeros, then the input.
    *processor.postLimiterParam = true;
    out = run ({ x, x }, 100);

    for (int i = 0; i < 44; ++i)
        ASSERT_EQ (out[0][(size_t) i], 0.0f) << i;
    for (size_t i = 44; i < x.size(); ++i)
        ASSERT_EQ (out[0][i], x[i - 44]) << i;
}

TEST_F (Chain, CartsOutOfThePathLeaveTheInputUnchanged)
{
    // Slot 3 is empty; soloing it skips slots 1 and 2, which pass their input on in series.
    *processor.cartSoloParam = 3;
    const auto left = noise (2000, 2), right = noise (2000, 3);

    for (int blockSize : { 1, 7, 16, 40, 512 })
    {
        const auto out = run ({ left, right }, blockSize);
        EXPECT_EQ (out[0], left) << blockSize;
        EXPECT_EQ (out[1], right) << blockSize;
    }
}

TEST_F (Chain, RoutingsSendEachChannelThroughTheirSlots)
{
    // With slot 3 soloed, slots 1 and 2 output only their bypassed bands: a slot whose
    // bands are all Bypass gives the crossover's all-pass sum, a Wet slot silence.
    *processor.cartSoloParam = 3;
    setBands (0, bypass, bypass, bypass);
    setBands (1, wet, wet, wet);

    const auto left = noise (3000, 4), right = noise (3000, 5);
    std::vector<float> mid (left.size()), zeros (left.size());
    for (size_t i = 0; i < left.size(); ++i)
        mid[i] = (left[i] + right[i]) * 0.5f;

    const auto apLeft = allPassSum (left, rate), apRight = allPassSum (right, rate), apMid = allPassSum (mid, rate);
    std::vector<float> parallel (left.size()), parallelRight (left.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        parallel[i] = (0.0f + apLeft[i]) * 0.70794576f;
        parallelRight[i] = (0.0f + apRight[i]) * 0.70794576f;
    }

    struct Case { const char* name; int routing; bool invert; std::vector<float> expectLeft, expectRight; };
    const Case cases[] {
        { "L/R", 2, false, apLeft, zeros },
        { "L/R inverted", 2, true, zeros, apRight },
        { "Mid/Side", 1, false, apMid, apMid },           // side is silenced, so both outputs are the mid
        { "Parallel", 3, false, parallel, parallelRight },
        { "Parallel inverted", 3, true, parallel, parallelRight },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WobblecrankAudioProcessor p;
        p.setPlayHead (&playHead);
        *p.postLimiterParam = false;
        *p.cartSoloParam = 3;
        for (int b = 0; b < 3; ++b)
        {
            *p.bandStateParam (0, b) = bypass;
            *p.bandStateParam (1, b) = wet;
        }
        *p.sigFlowParam = c.routing;
        *p.sigFlowInvertParam = c.invert;
        p.prepareToPlay (rate, 512);

        juce::AudioBuffer<float> buffer (2, (int) left.size());
        buffer.copyFrom (0, 0, left.data(), (int) left.size());
        buffer.copyFrom (1, 0, right.data(), (int) right.size());
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);

        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_EQ (buffer.getSample (0, (int) i), c.expectLeft[i]) << i;
            ASSERT_EQ (buffer.getSample (1, (int) i), c.expectRight[i]) << i;
        }
    }
}

TEST_F (Chain, MidSideWithAMonoInputRunsSlotOneOnTheInputItself)
{
    WobblecrankAudioProcessor p;
    p.setPlayHead (&playHead);
    ASSERT_TRUE (p.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
    *p.postLimiterParam = false;
    *p.cartSoloParam = 3;
    *p.sigFlowParam = 1;
    for (int b = 0; b < 3; ++b)
        *p.bandStateParam (0, b) = bypass;
    p.prepareToPlay (rate, 512);

    const auto x = noise (2000, 6);
    juce::AudioBuffer<float> buffer (1, (int) x.size());
    buffer.copyFrom (0, 0, x.data(), (int) x.size());
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    const auto expected = allPassSum (x, rate);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ (buffer.getSample (0, (int) i), expected[i]) << i;
}

TEST_F (Chain, SoloAndTheEmptyCartRule)
{
    const auto x = noise (3000, 7);
    const auto ap = allPassSum (x, rate);

    // Solo 2, serial: slot 1 passes its whole input plus its bypassed bands (a Bypass
    // band is heard twice); slot 2 (empty) treats Mute as Wet.
    *processor.cartSoloParam = 2;
    setBands (0, wet, wet, wet);
    setBands (1, mute, mute, mute);
    auto out = run ({ x, x });
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ (out[0][i], ap[i]) << i;

    WobblecrankAudioProcessor p;
    p.setPlayHead (&playHead);
    *p.postLimiterParam = false;
    *p.cartSoloParam = 2;
    for (int b = 0; b < 3; ++b)
        *p.bandStateParam (0, b) = bypass;
    p.prepareToPlay (rate, 512);

    juce::AudioBuffer<float> buffer (2, (int) x.size());
    buffer.copyFrom (0, 0, x.data(), (int) x.size());
    buffer.copyFrom (1, 0, x.data(), (int) x.size());
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    // slot 1: x + lo + mid + hi; slot 2 (empty, Wet): the all-pass of that
    std::vector<float> slot1 (x.size());
    {
        CrossoverLR crossover ((int) rate, 151.0f, 2000.0f);
        for (size_t i = 0; i < x.size(); ++i)
        {
            crossover.setFrequencies (151.0f, 2000.0f);
            float lo, mid, hi;
            crossover.process (x[i], lo, mid, hi);
            slot1[i] = x[i] + lo + mid + hi;
        }
    }
    const auto expected = allPassSum (slot1, rate);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ (buffer.getSample (0, (int) i), expected[i]) << i;
}

TEST_F (Chain, RoutingChangeFadesToThePreCartSignalHoldsThenSwitches)
{
    // Slot 1 at all-Bypass with its cart soloed away turns the carts' path into an
    // all-pass, which differs from the pre-cart signal, so the fade is visible.
    *processor.cartSoloParam = 3;
    setBands (0, bypass, bypass, bypass);
    *processor.sigFlowParam = 2;   // L/R: slot 1 left, slot 2 right
    processor.prepareToPlay (rate, 512);

    const auto x = noise (4000, 8);
    run ({ x, x }, 16);

    *processor.sigFlowParam = 3;   // parallel
    const auto y = noise (4000, 9);
    const auto out = run ({ y, y }, 16);

    // The output glides to the pre-cart signal (fade at or below 0.001), stays there
    // while the new routing holds for 441 samples, then glides back.
    const auto& left = out[0];
    auto atPreCart = [&] (size_t i) { return std::abs (left[i] - y[i]) <= 1.0e-3f; };

    auto runFrom = [&] (size_t i)
    {
        size_t n = 0;
        while (i + n < y.size() && atPreCart (i + n))
            ++n;
        return n;
    };

    // Single samples can agree by chance; the fade gives a long run.
    size_t firstNear = 0;
    while (firstNear < y.size() && runFrom (firstNear) < 32)
        ++firstNear;

    ASSERT_LT (firstNear, y.size());
    EXPECT_GT (firstNear, 16u);          // not an abrupt switch
    EXPECT_LT (firstNear, 16u * 60u);    // 2 ms time constant

    const size_t held = runFrom (firstNear);

    EXPECT_GE (held, 441u);
    EXPECT_LE (held, 441u + 300u);

    // Then the new routing takes over again.
    EXPECT_NE (left.back(), y.back());
}

TEST_F (Chain, FeedbackLoopDelayAndTransportRamp)
{
    // The echo of an impulse, isolated by subtracting a run without the impulse
    // (the bias through the loop's high-pass is the same in both).
    auto echo = [] (float timeMs, bool playing, int settleBlocks)
    {
        return impulseAnswer ([&] (WobblecrankAudioProcessor& p, FixedPlayHead& head)
        {
            head.playing = playing;
            *p.postLimiterParam = false;
            *p.cartSoloParam = 3;
            *p.feedbackParam = 0.0f;
            *p.feedbackTimeParam = timeMs;
            p.prepareToPlay (rate, 512);
        }, settleBlocks, 4096);
    };

    auto firstEcho = [] (const std::vector<float>& d)
    {
        for (size_t i = 1; i < d.size(); ++i)
            if (std::abs (d[i]) > 0.1f)
                return (int) i;
        return -1;
    };

    // Line delay plus the feedback limiter's 44-sample lookahead.
    EXPECT_EQ (firstEcho (echo (0.0f, true, 4)), 16 + 44);
    EXPECT_EQ (firstEcho (echo (0.1f, true, 4)), 16 + 44);     // 4.41 samples: raised to 16
    EXPECT_EQ (firstEcho (echo (60.0f, true, 4)), 2646 + 44);

    // Transport stopped: after the ramp has fallen (0.5 s time constant) nothing comes back.
    EXPECT_EQ (firstEcho (echo (0.0f, false, 400)), -1);
}

// With slot 3 empty the line carries the channel's routed signal whatever "Routing 3"
// says, "In Feedback" included: randomise avoids that pairing, but a state load or
// automation reaches it. The echo of an impulse is the impulse through the loop: the
// 16-sample line, the feedback gain, the limiter's 44-sample lookahead (below its ceiling
// it only delays) and the loop's 2 Hz high-pass; the bias cancels between the runs.
TEST_F (Chain, AnEmptySlotThreeFeedsTheLineWithTheRoutedSignalInEveryRouting)
{
    enum Reach { beforePrepare, stateLoad, automation };
    constexpr int loopDelay = 16 + 44;
    const float gain = (float) std::pow (10.0, -6.0 * 0.05);   // "Cart3Feedback" -6 dB

    EllipticalBrickwall loopFilter (rate, 1);
    std::vector<float> response (loopDelay);
    for (size_t i = 0; i < response.size(); ++i)
        response[i] = loopFilter.process (i == 0 ? 1.0f : 0.0f, 2.0f);

    auto configure = [] (WobblecrankAudioProcessor& p, int routing3)
    {
        *p.postLimiterParam = false;
        *p.feedbackParam = -6.0f;
        *p.feedbackTimeParam = 0.0f;
        *p.sigFlow2Param = routing3;
    };

    // The output with an impulse of 0.5 at the start of the probe, less the output without.
    auto echo = [&] (int routing3, Reach reach)
    {
        // Twenty blocks: long enough for the gains and a routing switch to settle.
        return impulseAnswer ([&] (WobblecrankAudioProcessor& p, FixedPlayHead&)
        {
            if (reach == stateLoad)
            {
                WobblecrankAudioProcessor saved;
                configure (saved, routing3);
                juce::MemoryBlock state;
                saved.getStateInformation (state);
                p.setStateInformation (state.getData(), (int) state.getSize());
            }
            else
            {
                configure (p, reach == automation ? 0 : routing3);
            }

            EXPECT_EQ (p.getCartTypeIdInSlot (2), 0u);
            EXPECT_EQ (p.sigFlow2Param->getIndex(), reach == automation ? 0 : routing3);
            *p.cartSoloParam = 3;   // slots 1 and 2 pass the signal as it is
            p.prepareToPlay (rate, 512);

            if (reach == automation)
                p.sigFlow2Param->setValueNotifyingHost (p.sigFlow2Param->convertTo0to1 ((float) routing3));
        }, 20, 2 * loopDelay);
    };

    const struct { const char* name; int routing3; Reach reach; } cases[] {
        { "Serial", 0, beforePrepare },
        { "In Feedback", 1, beforePrepare },
        { "In Feedback by a state load", 1, stateLoad },
        { "In Feedback by automation", 1, automation },
        { "Muted Bands", 2, beforePrepare },
        { "Parallel", 3, beforePrepare },
    };

    // The impulse itself, then nothing until it comes round the loop; the first fault of a case.
    auto check = [&] (const std::vector<float>& d)
    {
        ASSERT_EQ (d.size(), (size_t) (2 * loopDelay));
        EXPECT_EQ (d[0], 0.5f);

        for (int i = 1; i < loopDelay; ++i)
            ASSERT_EQ (d[(size_t) i], 0.0f) << i;

        for (int i = 0; i < loopDelay; ++i)
            ASSERT_NEAR (d[(size_t) (loopDelay + i)], 0.5f * gain * response[(size_t) i], 1.0e-5f) << loopDelay + i;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        check (echo (c.routing3, c.reach));
    }
}

TEST_F (Chain, BypassedProcessingGlidesToTheDryInput)
{
    *processor.postLimiterParam = true;
    processor.prepareToPlay (rate, 512);
    const auto x = noise (44100, 10);
    const auto out = run ({ x, x }, 512, false);

    // Mix smoothed to 0 within ~10 ms time constant; then exactly the dry input, 44 samples late.
    for (size_t i = 8000; i < x.size(); ++i)
        ASSERT_EQ (out[0][i], x[i - 44]) << i;
}

//==============================================================================
class MainFilter : public ::testing::Test
{
protected:
    static constexpr double rate = 48000.0;
    WobblecrankAudioProcessor processor;

    void SetUp() override { processor.prepareToPlay (rate, 512); }

    std::vector<float> filter (std::vector<float> x, float freq)
    {
        for (size_t start = 0; start < x.size(); start += 16)
            processor.applyMainFilter ((int) std::min<size_t> (16, x.size() - start), 0, x.data() + start, freq, 1.0f);
        return x;
    }
};

TEST_F (MainFilter, OpenEndsPassTheSignalExactly)
{
    const auto x = noise (2000, 11);
    EXPECT_EQ (filter (x, 20000.0f), x);

    *processor.filterTypeParam = 1;
    processor.prepareToPlay (rate, 512);
    EXPECT_EQ (filter (x, 20.0f), x);
}

TEST_F (MainFilter, FiltersAtTheCutoffBelowTheLoudnessThreshold)
{
    struct Case { int type; float freq; };
    for (const auto& c : { Case { 0, 19900.0f }, Case { 0, 1000.0f }, Case { 1, 25.0f }, Case { 1, 1000.0f } })
    {
        SCOPED_TRACE (juce::String (c.type) + " at " + juce::String (c.freq));
        *processor.filterTypeParam = c.type;
        processor.prepareToPlay (rate, 512);

        const auto x = noise (4000, 12, 0.2f);   // RMS stays far below 0.9
        const auto y = filter (x, c.freq);

        FilterMS20 lowPass;
        lowPass.prepare ((float) rate);
        HighPassSVF highPass ((float) rate);

        for (size_t i = 0; i < x.size(); ++i)
        {
            const float lp = lowPass.process (x[i], c.freq, 1.0f);
            const float hp = highPass.process (x[i], c.freq, 1.0f);
            const float expected = c.type == 0 ? lp : hp;
            ASSERT_NEAR (y[i], expected, 1.0e-6f) << i;
        }
    }
}

TEST_F (MainFilter, TypeChangeBlendsOverAboutATenthOfASecond)
{
    const auto x = noise (48000, 13, 0.2f);
    filter (std::vector<float> (x.begin(), x.begin() + 4800), 1000.0f);

    *processor.filterTypeParam = 1;
    const auto y = filter (std::vector<float> (x.begin() + 4800, x.end()), 1000.0f);

    // Right after the change the output is still mostly low-passed; a few time constants later it is high-passed.
    FilterMS20 lowPass;
    lowPass.prepare ((float) rate);
    HighPassSVF highPass ((float) rate);
    double errLow = 0, errHigh = 0;

    for (size_t i = 0; i < x.size(); ++i)
    {
        const float lp = lowPass.process (x[i], 1000.0, 1.0);
        const float hp = highPass.process (x[i], 1000.0, 1.0);

        if (i >= 4800 && i < 4800 + 48)
            errLow = std::max (errLow, (double) std::abs (y[i - 4800] - lp) / (std::abs (lp - hp) + 1e-3));
        if (i >= 4800 + 40000)
            errHigh = std::max (errHigh, (double) std::abs (y[i - 4800] - hp));
    }

    EXPECT_LT (errLow, 0.05);
    EXPECT_LT (errHigh, 1.0e-3);
}

TEST (ChainAtLowRates, DefaultsStayFiniteWhereTheMainFilterReachesNyquist)
{
    for (double rate : { 22050.0, 32000.0 })
    {
        WobblecrankAudioProcessor p;
        p.prepareToPlay (rate, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        for (int block = 0; block < 200; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, 0.5f * std::sin (0.01f * (float) (block * 256 + i)));

            p.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << rate << " Hz, block " << block;
        }
    }
}
