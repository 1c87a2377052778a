// The audio engine through the host's eyes: latency reporting and automation.

#include "PluginHost.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>

namespace
{
    void processNoise (juce::AudioPluginInstance& plugin, int blocks, int blockSize, std::mt19937& rng, float& peak, bool& finite)
    {
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, dist (rng));

            plugin.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float v = buffer.getSample (c, i);
                    finite = finite && std::isfinite (v);
                    peak = std::max (peak, std::abs (v));
                }
        }
    }
}

TEST (HostEngine, ReportsLatencyWhenThePostLimiterSwitches)
{
    auto plugin = host::loadPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);

    // The plug-in reports a change from its message thread, and some formats pass it
    // on through the host's: audio and the message loop run until it arrives.
    auto settle = [&plugin] (int expected)
    {
        WaitFor::dispatchingUntil ([&]
        {
            host::runBlocks (*plugin, 2, 256);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
            return plugin->getLatencySamples() == expected;
        });

        return plugin->getLatencySamples();
    };

    plugin->prepareToPlay (48000.0, 256);
    EXPECT_EQ (settle (48), 48);

    auto* postLimiter = host::parameterNamed (*plugin, "Post Limiter");
    ASSERT_NE (postLimiter, nullptr);

    postLimiter->setValueNotifyingHost (0.0f);
    EXPECT_EQ (settle (0), 0);

    postLimiter->setValueNotifyingHost (1.0f);
    EXPECT_EQ (settle (48), 48);

    plugin->releaseResources();
}

namespace
{
    // What the host knows of the latency once the plug-in has had its chance to tell:
    // an LV2 plug-in tells through its latency port at the end of the block (one block
    // and nothing else), the others through the message loop (only the loop runs,
    // until the report arrives).
    int latencyHeard (juce::AudioPluginInstance& plugin, int expected)
    {
        if (host::currentFormat() == "LV2")
        {
            host::runBlocks (plugin, 1, 256);
            return plugin.getLatencySamples();
        }

        WaitFor::dispatchingUntil ([&] { return plugin.getLatencySamples() == expected; });
        return plugin.getLatencySamples();
    }
}

// The limiter switched while no audio runs, then prepared again: the latency the host
// reads must be the new one, before any block (LV2: from the first block on).
TEST (HostEngine, PrepareReportsTheLatencyInEitherLimiterState)
{
    auto plugin = host::loadPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    auto* postLimiter = host::parameterNamed (*plugin, "Post Limiter");
    ASSERT_NE (postLimiter, nullptr);

    auto latencyAfterPrepare = [&] (float limiter, int expected)
    {
        plugin->releaseResources();
        postLimiter->setValueNotifyingHost (limiter);
        plugin->prepareToPlay (48000.0, 256);
        return latencyHeard (*plugin, expected);
    };

    plugin->prepareToPlay (48000.0, 256);
    EXPECT_EQ (latencyAfterPrepare (0.0f, 0), 0);
    EXPECT_EQ (latencyAfterPrepare (1.0f, 48), 48);
    EXPECT_EQ (latencyAfterPrepare (0.0f, 0), 0);
    plugin->releaseResources();
}

// A render that is not real-time (an export) reports a change of the limiter at the
// very block that sees it: the host hears of it before the next block.
TEST (HostEngine, AnOfflineRenderReportsTheLatencyFromTheBlockOfTheChange)
{
    auto plugin = host::loadPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    auto* postLimiter = host::parameterNamed (*plugin, "Post Limiter");
    ASSERT_NE (postLimiter, nullptr);

    plugin->setNonRealtime (true);
    plugin->prepareToPlay (48000.0, 256);
    host::runBlocks (*plugin, 4, 256);

    for (const auto& [limiter, expected] : { std::pair { 0.0f, 0 }, { 1.0f, 48 }, { 0.0f, 0 } })
    {
        postLimiter->setValueNotifyingHost (limiter);
        host::runBlocks (*plugin, 1, 256);

        if (host::currentFormat() != "LV2")
            WaitFor::dispatchingUntil ([&, expected = expected] { return plugin->getLatencySamples() == expected; });

        EXPECT_EQ (plugin->getLatencySamples(), expected) << "limiter " << limiter;
    }

    plugin->releaseResources();
}

TEST (HostEngine, AutomatingEveryParameterDuringPlaybackStaysFinite)
{
    // +12 dB in, +6 dB out, feedback and carts: loud, but bounded. With the limiter off
    // the carts are free to be loud (GutCut multiplies by up to 240, Blaster raises to
    // the fifth power), and which carts play under which macros depends on when the
    // worker's carts land: the engine's own bound holds, not what one schedule gave. With
    // the limiter held on, its ceiling (a short peak passes by a few per cent: 1.2 at
    // most) raised by the output gain's +6 dB, whatever the carts and their timing.
    struct Case
    {
        bool limiterHeldOn;
        float bound;
    };

    for (const auto& c : { Case { false, 1.0e16f }, Case { true, 1.2f * 2.0f } })
    {
        SCOPED_TRACE (c.limiterHeldOn ? "limiter held on" : "limiter automated");
        auto plugin = host::loadPlugin (44100.0, 128);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (44100.0, 128);

        auto params = host::ownParameters (*plugin);
        auto* postLimiter = host::parameterNamed (*plugin, "Post Limiter");
        ASSERT_NE (postLimiter, nullptr);

        if (c.limiterHeldOn)
        {
            postLimiter->setValueNotifyingHost (1.0f);
            params.removeFirstMatchingValue (postLimiter);
        }

        std::mt19937 rng (1234);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        float peak = 0.0f;
        bool finite = true;

        // Ten seconds of audio with every parameter moved at random between blocks.
        for (int block = 0; block < 3445 && finite; ++block)
        {
            for (auto* p : params)
                if (unit (rng) < 0.2f)
                    p->setValueNotifyingHost (unit (rng));

            processNoise (*plugin, 1, 128, rng, peak, finite);
        }

        EXPECT_TRUE (finite);
        EXPECT_LT (peak, c.bound);
        plugin->releaseResources();
    }
}

// Slot 1 through every effect cart and back while audio runs in real time, the host
// automating the selection: the audio goes on, finite. The longest block is printed
// for information, beside the longest far from a change (the time goal lives in the
// benchmark).
TEST (HostEngine, CyclingSlotOneThroughEveryCartKeepsTheAudioGoing)
{
    auto plugin = host::loadPlugin (48000.0, 64);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 64);

    auto* select = host::parameterNamed (*plugin, "Cart 1 Select");
    ASSERT_NE (select, nullptr);
    const int choices = select->getNumSteps();

    std::mt19937 rng (99);
    float peak = 0.0f;
    bool finite = true;
    double longest = 0.0, longestSettled = 0.0;

    for (int kind = 0; kind <= 13; ++kind)
    {
        select->setValueNotifyingHost ((float) (kind % 13) / (float) (choices - 1));

        // A quarter of a second in blocks of 64, at the pace of real time.
        for (int block = 0; block < 190; ++block)
        {
            const auto start = std::chrono::steady_clock::now();
            processNoise (*plugin, 1, 64, rng, peak, finite);
            const auto took = std::chrono::steady_clock::now() - start;
            auto& record = block < 40 ? longest : longestSettled;
            record = std::max (record, std::chrono::duration<double> (took).count());
            std::this_thread::sleep_until (start + std::chrono::microseconds (1333));
        }
    }

    // The same machine's noise shows in the blocks long after each change.
    std::printf ("longest block within 40 blocks of a cart change: %.3f ms; in the other blocks: %.3f ms\n",
                 longest * 1000.0, longestSettled * 1000.0);
    EXPECT_TRUE (finite);
    EXPECT_GT (peak, 0.0f);
    plugin->releaseResources();
}
