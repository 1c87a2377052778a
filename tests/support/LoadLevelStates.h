#pragma once

// The states the level tests change between: each shows one way in which what the old
// state left, or the new carts' own start, could burst after a change.

#include "support/LoadLevel.h"

#include "carts/DESCart.h"
#include "carts/GutCut.h"
#include "carts/IM.h"
#include "carts/MonkeyCart.h"
#include "engine/PluginState.h"

namespace LoadLevel
{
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
    inline PluginState loudCartBehindLowOutput (float filterHz = 20000.0f, int filterType = 0)
    {
        auto s = plainChain();
        s.cartTypeIds = { GutCut::typeId, 0, 0 };
        s.paramA[0] = s.paramB[0] = s.paramC[0] = 50.0f;
        s.outputGain = -36.0f;
        s.freq = filterHz;
        s.filterType = filterType;
        return s;
    }

    // Carts whose first 20 ms are some 20 dB louder than what follows (the rectifier
    // of the first gives a low end that its DC blocker takes that long to remove, and
    // the third, on the bands the first two mute, makes much of it).
    inline PluginState startsLoud()
    {
        auto s = plainChain();
        s.cartTypeIds = { GutCut::typeId, 0, DESCart::typeId };
        s.sigFlow2 = 2;
        s.paramA = { 39.29f, 95.71f, 49.39f };
        s.paramB = { 58.87f, 44.45f, 38.33f };
        s.paramC = { 88.14f, 7.87f, 85.72f };
        s.lowBand = { 84.31f, 190.11f, 371.43f };
        s.highBand = { 7020.15f, 1371.57f, 6307.76f };
        s.bandModes = { 0, 2, 2, 1, 1, 2, 2, 2, 1 };
        s.postLimiter = 1;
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

    // A loop that feeds back a quarter of what it holds, of a quiet input.
    inline PluginState quietFeedback()
    {
        auto s = plainChain();
        s.feedback = -12.0f;
        s.feedbackTime = 20.0f;
        s.inputGain = -20.0f;
        s.outputGain = 6.0f;
        return s;
    }

    inline juce::MemoryBlock blockOf (const PluginState& s)
    {
        const auto bytes = s.toBytes();
        return { bytes.data(), bytes.size() };
    }
}
