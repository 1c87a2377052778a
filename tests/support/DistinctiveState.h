#pragma once

// A state record whose fields differ from the defaults and from each other, with three
// effect carts and every value one that its parameter holds exactly.

#include "carts/BitBoy.h"
#include "carts/MonkeyCart.h"
#include "carts/PitchCart.h"
#include "engine/PluginState.h"

inline PluginState distinctiveState()
{
    PluginState s;
    s.mix = 37.5f;
    s.inputGain = -4.25f;
    s.outputGain = 2.5f;
    s.freq = 1234.5f;
    s.cartTypeIds = { MonkeyCart::typeId, BitBoy::typeId, PitchCart::typeId };
    s.sigFlow = 2;
    s.sigFlow2 = 3;
    s.paramA = { 1.0f, 2.0f, 3.0f };
    s.paramB = { 4.0f, 5.0f, 6.0f };
    s.paramC = { 7.0f, 8.0f, 9.0f };
    s.preFilter = 1;
    s.filterType = 1;
    s.feedback = -12.0f;
    s.feedbackTime = 33.0f;
    s.feedbackDrive = 44.0f;
    s.lowBand = { 100.0f, 200.0f, 300.0f };
    s.highBand = { 1000.0f, 2000.0f, 3000.0f };
    s.postLimiter = 0;
    s.bandModes = { 0, 1, 2, 2, 1, 0, 1, 1, 2 };
    s.sigFlowInvert = 1;
    return s;
}
