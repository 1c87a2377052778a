#pragma once

// What a change of the whole state does to the output level while a -18 dBFS sine
// plays: each state's steady peak (the state loaded before audio, then 3 s to settle,
// then 1 s measured), and the peak in the 300 ms after the change. Works on any
// processor, ours or a hosted one.

#include "carts/GutCut.h"
#include "carts/IM.h"
#include "carts/MonkeyCart.h"
#include "engine/PluginState.h"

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

    // Loud carts behind low gains and a high-pass before them, every field away from
    // its default: steady about 2 dB below the defaults, but the carts alone are loud.
    inline PluginState loudBehindLowGains()
    {
        PluginState s;
        s.mix = 25.0f;
        s.inputGain = -9.0f;
        s.outputGain = -12.0f;
        s.freq = 1000.0f;
        s.preFilter = 1;
        s.filterType = 1;
        s.feedback = -12.0f;
        s.feedbackTime = 20.0f;
        s.feedbackDrive = 30.0f;
        s.cartTypeIds = { MonkeyCart::typeId, MonkeyCart::typeId, MonkeyCart::typeId };
        s.sigFlow = 0;
        s.sigFlow2 = 0;
        s.paramA = { 90.0f, 80.0f, 70.0f };
        s.paramB = { 85.0f, 75.0f, 65.0f };
        s.paramC = { 60.0f, 55.0f, 45.0f };
        s.lowBand = { 120.0f, 160.0f, 200.0f };
        s.highBand = { 3000.0f, 2500.0f, 4000.0f };
        s.postLimiter = 0;
        s.bandModes = { 0, 1, 2, 0, 2, 1, 0, 0, 2 };
        s.sigFlowInvert = 0;
        return s;
    }

    // A mild cart in slot 1 and the others empty, no filter, no loop, no limiter.
    inline PluginState plainChain()
    {
        PluginState s;
        s.mix = 100.0f;
        s.freq = 20000.0f;
        s.feedback = -24.0f;
        s.feedbackTime = 1.0f;
        s.cartTypeIds = { IM::typeId, 0, 0 };
        s.paramA = { 20.0f, 50.0f, 50.0f };
        s.paramB = { 20.0f, 50.0f, 50.0f };
        s.paramC = { 20.0f, 50.0f, 50.0f };
        s.lowBand = { 151.0f, 151.0f, 151.0f };
        s.highBand = { 2000.0f, 2000.0f, 2000.0f };
        return s;
    }

    // The same with the output 6 dB up, and a main filter after the carts.
    inline PluginState quietBehindHighOutput (float filterHz = 20000.0f, int filterType = 0)
    {
        auto s = plainChain();
        s.outputGain = 6.0f;
        s.freq = filterHz;
        s.filterType = filterType;
        return s;
    }

    // A cart some 30 dB loud, with a low end, behind the lowest output gain.
    inline PluginState loudCartBehindLowOutput (float filterHz = 20000.0f)
    {
        auto s = plainChain();
        s.cartTypeIds = { GutCut::typeId, 0, 0 };
        s.paramA[0] = s.paramB[0] = s.paramC[0] = 50.0f;
        s.outputGain = -36.0f;
        s.freq = filterHz;
        return s;
    }

    // The loop fed back at full gain and drive through a loud cart: full of loud
    // signal, quiet behind the lowest output gain.
    inline PluginState loopFullBehindLowOutput()
    {
        auto s = plainChain();
        s.cartTypeIds = { IM::typeId, 0, GutCut::typeId };
        s.sigFlow2 = 1;
        s.feedback = 0.0f;
        s.feedbackTime = 20.0f;
        s.feedbackDrive = 100.0f;
        s.outputGain = -36.0f;
        return s;
    }

    // A loop that feeds back a quarter of what it holds, quietly.
    inline PluginState quietFeedback()
    {
        auto s = plainChain();
        s.feedback = -12.0f;
        s.feedbackTime = 20.0f;
        s.inputGain = -20.0f;
        s.outputGain = -6.0f;
        return s;
    }

    inline juce::MemoryBlock blockOf (const PluginState& s)
    {
        const auto bytes = s.toBytes();
        return { bytes.data(), bytes.size() };
    }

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
        load (p, from);
        p.prepareToPlay (rate, blockSize);
        Sine sine;
        sine.play (p, 3.0);
        change();
        Measured m;
        m.afterChange = sine.play (p, afterChangeSeconds);
        p.releaseResources();
        m.fromSteady = steadyPeak (make, from);
        m.toSteady = steadyPeak (make, stateOf (p));
        return m;
    }
}
