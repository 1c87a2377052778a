#pragma once

#include "engine/WobblecrankAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

// Drives a processor as a host does, for the robustness, real-time and thread
// tests: stereo host blocks of a chosen size, test signals, cart kinds by type id.
namespace EngineDriver
{
    // The choice that selects a kind in a slot (slot 1's list has no empty cart).
    inline int choiceFor (const WobblecrankAudioProcessor& processor, int slot, CartTypeId id)
    {
        const int index = processor.getCartIndexByType().at (id);
        return slot == 0 ? std::max (0, index - 1) : index;
    }

    inline std::vector<CartTypeId> allKinds (const WobblecrankAudioProcessor& processor)
    {
        std::vector<CartTypeId> kinds;

        for (const auto& cache : processor.getCartCaches())
            kinds.push_back (cache->typeId);

        return kinds;
    }

    enum class Signal { loudNoise, silence, fullScaleSquare };

    // Fills a host block with a test signal, continuing from the running sample count.
    inline void fill (juce::AudioBuffer<float>& buffer, int numSamples, Signal signal, std::mt19937& rng, long& sampleCount, double rate)
    {
        std::uniform_real_distribution<float> draw (-1.0f, 1.0f);
        const long halfPeriod = std::max (1L, (long) (rate / 220.0));

        for (int i = 0; i < numSamples; ++i, ++sampleCount)
        {
            const float square = (sampleCount / halfPeriod) % 2 == 0 ? 1.0f : -1.0f;

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, signal == Signal::loudNoise ? draw (rng)
                                      : signal == Signal::silence ? 0.0f : square);
        }
    }

    // The largest magnitude in the block, or infinity when a sample is not finite.
    inline float peak (const juce::AudioBuffer<float>& buffer, int numSamples)
    {
        float largest = 0.0f;

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < numSamples; ++i)
            {
                const float v = buffer.getSample (c, i);

                if (! std::isfinite (v))
                    return INFINITY;

                largest = std::max (largest, std::abs (v));
            }

        return largest;
    }
}
