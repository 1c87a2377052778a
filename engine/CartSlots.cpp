// One cart slot on one channel: three-band split, the cart on the wet bands,
// solo, and the bypassed bands added back after the cart.

#include "engine/WobblecrankAudioProcessor.h"

#include "dsp/CrossoverLR.h"
#include "dsp/VectorOps.h"

namespace
{
    enum BandState { wetBand = 0, muteBand = 1, bypassBand = 2 };
}

void WobblecrankAudioProcessor::processCart (int slot, int channel, int n, const float* input, float* output, bool passThrough)
{
    const int solo = cartSoloParam->get();

    if (solo == 0 || solo == slot + 1)
    {
        splitBands (slot, channel, n, input, output);

        auto& cart = *cartSlots[(size_t) slot][(size_t) channel];
        cart.process (n, output, output);
        vectorMultiply (n, output, cart.getOutputGain());
    }
    else
    {
        // A skipped slot still splits (its bypassed bands and the muted-bands bus
        // need it), but passes on its whole input: callers in series run in place,
        // so the wet bands must not overwrite it.
        splitBands (slot, channel, n, input, skippedWetBands.data());

        if (passThrough)
            vectorCopy (n, input, output);
        else
            vectorClear (n, output);
    }

    addBypassedBands (slot, channel, n, output, output);
}

void WobblecrankAudioProcessor::splitBands (int slot, int channel, int n, const float* input, float* output)
{
    const bool emptySlot = cartSlots[(size_t) slot][0]->getTypeId() == 0;
    float wet[numBands], mute[numBands], bypass[numBands];

    for (int b = 0; b < numBands; ++b)
    {
        int state = bandStateParam (slot, b)->getIndex();

        // An empty slot passes its muted bands instead of silencing them.
        if (emptySlot && state == muteBand)
            state = wetBand;

        wet[b] = state == wetBand ? 1.0f : 0.0f;
        mute[b] = state == muteBand ? 1.0f : 0.0f;
        bypass[b] = state == bypassBand ? 1.0f : 0.0f;
    }

    const float low = lowBandParam (slot)->get();
    const float high = highBandParam (slot)->get();
    auto& crossover = *crossovers[(size_t) slot][(size_t) channel];
    auto& bypassBands = bypassBandBuffers[(size_t) slot];
    float* bus = slot < 2 ? mutedBandsBus[(size_t) channel].data() : nullptr;

    for (int i = 0; i < n; ++i)
    {
        crossover.setFrequencies (low, high);

        float lo, mid, hi;
        crossover.process (input[i], lo, mid, hi);

        bypassBands[0][(size_t) i] = lo * bypass[0];
        bypassBands[1][(size_t) i] = mid * bypass[1];
        bypassBands[2][(size_t) i] = hi * bypass[2];

        // Slot 3 never feeds the muted-bands bus; its muted bands are dropped.
        if (bus != nullptr)
            bus[i] += lo * mute[0] + mid * mute[1] + hi * mute[2];

        output[i] = lo * wet[0] + mid * wet[1] + hi * wet[2];
    }
}

void WobblecrankAudioProcessor::addBypassedBands (int slot, int, int n, const float* input, float* output)
{
    const auto& bands = bypassBandBuffers[(size_t) slot];

    for (int i = 0; i < n; ++i)
        output[i] = input[i] + bands[0][(size_t) i] + bands[1][(size_t) i] + bands[2][(size_t) i];
}
