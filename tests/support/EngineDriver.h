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

    // The 13 effect kinds: every kind but the empty cart.
    inline std::vector<CartTypeId> effectKinds (const WobblecrankAudioProcessor& processor)
    {
        auto kinds = allKinds (processor);
        kinds.erase (std::remove (kinds.begin(), kinds.end(), CartTypeId { 0 }), kinds.end());
        return kinds;
    }

    // A host transport that plays or stands still as the test says.
    class PlayingHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing);
            return info;
        }

        bool playing = true;
    };

    enum class Signal { loudNoise, silence, fullScaleSquare };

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

    // The host's side: a stereo buffer filled with test signals, handed to processBlock.
    class Host
    {
    public:
        Host (double sampleRate, unsigned seed) : rate (sampleRate), rng (seed) {}

        // Fills the first n samples with the signal, continuing where the last block ended.
        void fill (int n, Signal signal)
        {
            buffer.setSize (2, n, false, false, true);
            std::uniform_real_distribution<float> draw (-1.0f, 1.0f);
            const long halfPeriod = std::max (1L, (long) (rate / 220.0));

            for (int i = 0; i < n; ++i, ++sampleCount)
            {
                const float square = (sampleCount / halfPeriod) % 2 == 0 ? 1.0f : -1.0f;

                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, signal == Signal::loudNoise ? draw (rng)
                                          : signal == Signal::silence ? 0.0f : square);
            }
        }

        // Processes what the buffer holds; returns the output's peak.
        float process (WobblecrankAudioProcessor& processor, bool bypassed = false)
        {
            if (bypassed)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);

            return peak (buffer, buffer.getNumSamples());
        }

        float run (WobblecrankAudioProcessor& processor, int n, Signal signal, bool bypassed = false)
        {
            fill (n, signal);
            return process (processor, bypassed);
        }

        double rate;
        std::mt19937 rng;
        juce::AudioBuffer<float> buffer { 2, 4096 };
        juce::MidiBuffer midi;
        long sampleCount = 0;
    };
}
