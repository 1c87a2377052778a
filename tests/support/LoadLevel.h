#pragma once

// What a change of the whole state does to the output level while a -18 dBFS sine
// plays: each state's steady peak (the state loaded before audio, then 3 s to settle,
// then 1 s measured), and the peak in the 300 ms after the change. Works on any
// processor, ours or a hosted one.

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace LoadLevel
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr double afterChangeSeconds = 0.3;
    constexpr float allowedDecibels = 1.0f;

    inline float decibels (float gain) { return 20.0f * std::log10 (std::max (gain, 1.0e-9f)); }

    inline juce::MemoryBlock stateOf (juce::AudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    inline void load (juce::AudioProcessor& p, const juce::MemoryBlock& state)
    {
        p.setStateInformation (state.getData(), (int) state.getSize());
    }

    // A sine in both channels, continuing from block to block.
    class Sine
    {
    public:
        // Plays whole blocks for at least that long; returns the output's peak.
        float play (juce::AudioProcessor& p, double seconds)
        {
            float peak = 0.0f;
            const int blocks = (int) std::ceil (seconds * rate / blockSize);

            for (int b = 0; b < blocks; ++b)
                peak = std::max (peak, playBlock (p));

            return peak;
        }

        float playBlock (juce::AudioProcessor& p)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const float v = amplitude * (float) std::sin (phase);
                phase = std::fmod (phase + 2.0 * juce::MathConstants<double>::pi * 220.0 / rate,
                                   2.0 * juce::MathConstants<double>::pi);

                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    buffer.setSample (c, i, v);
            }

            p.processBlock (buffer, midi);
            return buffer.getMagnitude (0, blockSize);
        }

        const juce::AudioBuffer<float>& output() const { return buffer; }

    private:
        const float amplitude = std::pow (10.0f, -18.0f / 20.0f);
        double phase = 0.0;
        juce::AudioBuffer<float> buffer { 2, blockSize };
        juce::MidiBuffer midi;
    };

    // The steady peak of a state in a fresh instance from make().
    template <typename Make>
    float steadyPeak (Make make, const juce::MemoryBlock& state)
    {
        auto p = make();
        load (*p, state);
        p->prepareToPlay (rate, blockSize);
        Sine sine;
        sine.play (*p, 3.0);
        const float peak = sine.play (*p, 1.0);
        p->releaseResources();
        return peak;
    }

    // Loads `state` into p (not yet prepared) and plays it until it is steady.
    inline void playSteadily (juce::AudioProcessor& p, Sine& sine, const juce::MemoryBlock& state)
    {
        load (p, state);
        p.prepareToPlay (rate, blockSize);
        sine.play (p, 3.0);
    }

    // How far a peak rose above the louder of two states' steady peaks (dB).
    template <typename Make>
    float aboveTheLouder (float peak, Make make, const juce::MemoryBlock& a, const juce::MemoryBlock& b)
    {
        return decibels (peak) - decibels (std::max (steadyPeak (make, a), steadyPeak (make, b)));
    }

    struct Measured
    {
        float fromSteady = 0.0f, toSteady = 0.0f, afterChange = 0.0f;

        float louderSteady() const { return std::max (fromSteady, toSteady); }

        // How far the 300 ms after the change rose above the louder steady peak (dB).
        float overshoot() const { return decibels (afterChange) - decibels (louderSteady()); }
    };

    inline std::ostream& operator<< (std::ostream& out, const Measured& m)
    {
        return out << "steady " << decibels (m.fromSteady) << " then " << decibels (m.toSteady)
                   << " dBFS, after the change " << decibels (m.afterChange) << " dBFS";
    }

    // Plays the state `from` in p (not yet prepared) until it is steady, makes the
    // change between two blocks, and plays on; the state the change left is measured
    // in a fresh instance.
    template <typename Make>
    Measured measureChange (juce::AudioProcessor& p, Make make, const juce::MemoryBlock& from,
                            const std::function<void()>& change)
    {
        Sine sine;
        playSteadily (p, sine, from);
        change();
        Measured m;
        m.afterChange = sine.play (p, afterChangeSeconds);
        p.releaseResources();
        m.fromSteady = steadyPeak (make, from);
        m.toSteady = steadyPeak (make, stateOf (p));
        return m;
    }
}
