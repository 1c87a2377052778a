// The audio engine through the host's eyes: latency reporting and automation.

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
    juce::AudioProcessorParameter* findByName (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : host::ownParameters (plugin))
            if (p->getName (100) == name)
                return p;
        return nullptr;
    }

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

    // Some formats pass latency changes to the host through the message thread.
    auto settle = [&plugin]
    {
        host::runBlocks (*plugin, 2, 256);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    };

    plugin->prepareToPlay (48000.0, 256);
    settle();
    EXPECT_EQ (plugin->getLatencySamples(), 48);

    auto* postLimiter = findByName (*plugin, "Post Limiter");
    ASSERT_NE (postLimiter, nullptr);

    postLimiter->setValueNotifyingHost (0.0f);
    settle();
    EXPECT_EQ (plugin->getLatencySamples(), 0);

    postLimiter->setValueNotifyingHost (1.0f);
    settle();
    EXPECT_EQ (plugin->getLatencySamples(), 48);

    plugin->releaseResources();
}

TEST (HostEngine, AutomatingEveryParameterDuringPlaybackStaysFinite)
{
    auto plugin = host::loadPlugin (44100.0, 128);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (44100.0, 128);

    auto params = host::ownParameters (*plugin);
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
    // +12 dB in, +6 dB out, feedback and carts: loud, but bounded.
    EXPECT_LT (peak, 100.0f);
    plugin->releaseResources();
}
