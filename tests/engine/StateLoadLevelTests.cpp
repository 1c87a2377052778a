// A state loaded while audio plays must not burst: in the 300 ms after the load the
// output stays within 1 dB of the louder of the two states' steady peaks.

#include "carts/Blaster.h"
#include "carts/GutCut.h"
#include "carts/MonkeyCart.h"
#include "engine/WobblecrankAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    float decibels (float gain) { return 20.0f * std::log10 (std::max (gain, 1.0e-9f)); }

    PluginState loudBehindLowGains()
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
        s.cartTypeIds = { GutCut::typeId, Blaster::typeId, MonkeyCart::typeId };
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

    PluginState defaults()
    {
        WobblecrankAudioProcessor fresh;
        juce::MemoryBlock block;
        fresh.getStateInformation (block);
        return *PluginState::fromBytes (block.getData(), block.getSize());
    }

    struct Player
    {
        double frequency = 220.0;
        float amplitude = std::pow (10.0f, -18.0f / 20.0f);
        double phase = 0.0;
        juce::AudioBuffer<float> buffer { 2, blockSize };
        juce::MidiBuffer midi;

        // Plays whole blocks for about that long; returns the output's peak.
        float play (WobblecrankAudioProcessor& p, double seconds)
        {
            float peak = 0.0f;
            const int blocks = (int) std::ceil (seconds * rate / blockSize);

            for (int b = 0; b < blocks; ++b)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    const float v = amplitude * (float) std::sin (phase);
                    phase += 2.0 * juce::MathConstants<double>::pi * frequency / rate;
                    buffer.setSample (0, i, v);
                    buffer.setSample (1, i, v);
                }

                p.processBlock (buffer, midi);
                peak = std::max (peak, buffer.getMagnitude (0, blockSize));
            }

            return peak;
        }
    };

    void load (WobblecrankAudioProcessor& p, const PluginState& s)
    {
        const auto bytes = s.toBytes();
        p.setStateInformation (bytes.data(), (int) bytes.size());
    }

    float steadyPeak (const PluginState& s, double frequency)
    {
        WobblecrankAudioProcessor p;
        load (p, s);
        p.prepareToPlay (rate, blockSize);
        Player player;
        player.frequency = frequency;
        player.play (p, 4.0);
        return player.play (p, 1.0);
    }
}

TEST (StateLoadLevel, Explore)
{
    const auto plain = defaults();
    const CartTypeId kinds[] { GutCut::typeId, Blaster::typeId, MonkeyCart::typeId };
    for (int variant = 0; variant < 6; ++variant)
        for (int dir = 0; dir < 2; ++dir)
        {
            auto s = loudBehindLowGains();
            s.cartTypeIds = { MonkeyCart::typeId, MonkeyCart::typeId, MonkeyCart::typeId };
            if (variant == 1) s.feedback = -24.0f;
            if (variant == 2) s.cartTypeIds = { MonkeyCart::typeId, Blaster::typeId, MonkeyCart::typeId };
            if (variant == 3) { s.cartTypeIds = { MonkeyCart::typeId, Blaster::typeId, MonkeyCart::typeId }; s.feedback = -24.0f; }
            if (variant == 4) { s.cartTypeIds = { GutCut::typeId, Blaster::typeId, MonkeyCart::typeId }; s.feedback = -24.0f; }
            if (variant == 5) { s.cartTypeIds = { MonkeyCart::typeId, GutCut::typeId, MonkeyCart::typeId }; s.feedback = -24.0f; s.paramA = {20,20,20}; }
            (void) kinds;
            const auto& from = dir == 0 ? plain : s;
            const auto& to = dir == 0 ? s : plain;
            const float a = steadyPeak (from, 220.0), b = steadyPeak (to, 220.0);
            WobblecrankAudioProcessor p;
            load (p, from);
            p.prepareToPlay (rate, blockSize);
            Player player;
            player.play (p, 4.0);
            load (p, to);
            const float first100 = player.play (p, 0.1);
            const float next200 = player.play (p, 0.2);
            std::printf ("kind variant %d dir %d: steady %.1f -> %.1f; after %.1f %.1f\n", variant, dir,
                         decibels (a), decibels (b), decibels (first100), decibels (next200));
        }
}

TEST (StateLoadLevel, Measure)
{
    const auto loud = loudBehindLowGains();
    const auto plain = defaults();

    for (double f : { 110.0, 220.0, 440.0, 1000.0 })
    {
        for (int direction = 0; direction < 2; ++direction)
        {
            const auto& from = direction == 0 ? plain : loud;
            const auto& to = direction == 0 ? loud : plain;
            const float a = steadyPeak (from, f), b = steadyPeak (to, f);

            WobblecrankAudioProcessor p;
            load (p, from);
            p.prepareToPlay (rate, blockSize);
            Player player;
            player.frequency = f;
            player.play (p, 4.0);
            load (p, to);
            const float first100 = player.play (p, 0.1);
            const float next200 = player.play (p, 0.2);
            std::printf ("%6.0f Hz %s: steady %.1f -> %.1f dBFS; after load: first 100 ms %.1f, next 200 ms %.1f\n",
                         f, direction == 0 ? "defaults->loud" : "loud->defaults",
                         decibels (a), decibels (b), decibels (first100), decibels (next200));
        }
    }
}

TEST (StateLoadLevel, StartUp)
{
    for (int v = 0; v < 2; ++v)
    {
        auto s = v == 0 ? defaults() : loudBehindLowGains();
        WobblecrankAudioProcessor p;
        load (p, s);
        p.prepareToPlay (rate, blockSize);
        Player player;
        const float a = player.play (p, 0.01), b = player.play (p, 0.09), c = player.play (p, 0.2), d = player.play (p, 3.0), e = player.play (p, 1.0);
        std::printf ("startup %d: %.1f %.1f %.1f %.1f %.1f\n", v, decibels (a), decibels (b), decibels (c), decibels (d), decibels (e));
    }
}

TEST (StateLoadLevel, Debug)
{
    auto s = loudBehindLowGains();
    s.cartTypeIds = { MonkeyCart::typeId, MonkeyCart::typeId, MonkeyCart::typeId };
    WobblecrankAudioProcessor p;
    load (p, s);
    p.prepareToPlay (rate, blockSize);
    Player player;
    player.play (p, 4.0);
    load (p, defaults());
    for (int b = 0; b < 12; ++b)
    {
        player.play (p, 0.001);
        float peaks[32];
        for (int k = 0; k < 32; ++k) peaks[k] = player.buffer.getMagnitude (0, k * 16, 16);
        std::printf ("block %d:", b);
        for (float v : peaks) std::printf (" %.0f", decibels (v));
        std::printf ("\n");
    }
}
