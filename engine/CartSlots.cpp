// One cart slot: three-band split, the cart on the wet bands, solo, and the
// bypassed bands added back after the cart. The two channels run side by side
// (each with its own slot where the routing gives them different ones), which
// gives each channel exactly what it would get alone.

#include "engine/WobblecrankAudioProcessor.h"

#include "dsp/CrossoverLR.h"
#include "dsp/Lanes.h"
#include "dsp/VectorOps.h"

namespace
{
    enum BandState { wetBand = 0, muteBand = 1, bypassBand = 2 };

    // Each band times its 0 or 1 for every use, summed in band order. No two of the
    // buffers overlap (the bands are the split's scratch), so the loops run in
    // vector lanes: the same products and sums, sample by sample.
    template <typename Bands, typename BypassBands>
    inline void sortBands (int n, const Bands& bands, const float (&wet)[3], const float (&mute)[3], const float (&bypass)[3],
                           BypassBands& bypassBands, float* bus, float* out) noexcept
    {
        const float* lo = bands[0].data();
        const float* mid = bands[1].data();
        const float* hi = bands[2].data();
        float* bypassLo = bypassBands[0].data();
        float* bypassMid = bypassBands[1].data();
        float* bypassHi = bypassBands[2].data();
        const float wetLo = wet[0], wetMid = wet[1], wetHi = wet[2];
        const float bypassLoGain = bypass[0], bypassMidGain = bypass[1], bypassHiGain = bypass[2];

        LANES_NO_OVERLAP
        for (int i = 0; i < n; ++i)
        {
            bypassLo[i] = lo[i] * bypassLoGain;
            bypassMid[i] = mid[i] * bypassMidGain;
            bypassHi[i] = hi[i] * bypassHiGain;
            out[i] = lo[i] * wetLo + mid[i] * wetMid + hi[i] * wetHi;
        }

        if (bus == nullptr)
            return;

        const float muteLo = mute[0], muteMid = mute[1], muteHi = mute[2];

        LANES_NO_OVERLAP
        for (int i = 0; i < n; ++i)
            bus[i] += lo[i] * muteLo + mid[i] * muteMid + hi[i] * muteHi;
    }
}

void WobblecrankAudioProcessor::processCart (int slot, int channel, int n, const float* input, float* output, bool passThrough)
{
    const int slots[2] { slot, slot };
    const float* inputs[2] { input, input };
    float* outputs[2] { output, output };
    processCarts (slots, channel, 1, n, inputs, outputs, passThrough);
}

void WobblecrankAudioProcessor::processCarts (const int* slots, int firstChannel, int numChannels, int n,
                                              const float* const* input, float* const* output, bool passThrough)
{
    const int solo = chainRunning ? chainSettings.solo : cartSoloParam->get();
    bool running[2] {};
    float* wetBands[2] {};

    for (int lane = 0; lane < numChannels; ++lane)
    {
        running[lane] = solo == 0 || solo == slots[lane] + 1;

        // A skipped slot still splits (its bypassed bands and the muted-bands bus
        // need it), but passes on its whole input: callers in series run in place,
        // so the wet bands must not overwrite it.
        wetBands[lane] = running[lane] ? output[lane] : skippedWetBands[(size_t) lane].data();
    }

    splitBands (slots, firstChannel, numChannels, n, input, wetBands);

    for (int lane = 0; lane < numChannels; ++lane)
    {
        const int slot = slots[lane];
        const int channel = firstChannel + lane;

        if (running[lane])
        {
            auto& cart = *cartSlots[(size_t) slot][(size_t) channel];
            cart.process (n, output[lane], output[lane]);
            finishWetBands (slot, channel, n, cart.getOutputGain(), output[lane]);
            continue;
        }

        if (passThrough)
            vectorCopy (n, input[lane], output[lane]);
        else
            vectorClear (n, output[lane]);

        addBypassedBands (slot, channel, n, output[lane], output[lane]);
    }
}

// The cart's gain, the hold on its output and the bypassed bands in one pass:
// each sample takes the same steps as in three passes.
void WobblecrankAudioProcessor::finishWetBands (int slot, int channel, int n, float gain, float* samples)
{
    const auto& bands = bypassBandBuffers[(size_t) slot][(size_t) channel];

    for (int i = 0; i < n; ++i)
    {
        const float v = samples[i] * gain;
        const float held = v > signalLimit ? signalLimit : (v < -signalLimit ? -signalLimit : v);
        const float finite = held == held ? held : 0.0f;
        samples[i] = finite + bands[0][(size_t) i] + bands[1][(size_t) i] + bands[2][(size_t) i];
    }
}

void WobblecrankAudioProcessor::splitBands (int slot, int channel, int n, const float* input, float* output)
{
    const int slots[2] { slot, slot };
    const float* inputs[2] { input, input };
    float* outputs[2] { output, output };
    splitBands (slots, channel, 1, n, inputs, outputs);
}

void WobblecrankAudioProcessor::splitBands (const int* slots, int firstChannel, int numChannels, int n,
                                            const float* const* input, float* const* output)
{
    CrossoverLR* crossover[2] {};

    for (int lane = 0; lane < numChannels; ++lane)
    {
        const auto slot = (size_t) slots[lane];
        crossover[lane] = crossovers[slot][(size_t) (firstChannel + lane)].get();

        // The frequencies are read once per call, so setting them once is the same as every sample.
        if (chainRunning)
            crossover[lane]->setFrequencies (chainSettings.lowBand[slot], chainSettings.highBand[slot]);
        else
            crossover[lane]->setFrequencies (lowBandParam ((int) slot)->get(), highBandParam ((int) slot)->get());
    }

    auto& bands = splitScratch;

    if (numChannels == 2)
        CrossoverLR::processPair (*crossover[0], *crossover[1], n, input[0], input[1],
                                  bands[0][0].data(), bands[0][1].data(), bands[0][2].data(),
                                  bands[1][0].data(), bands[1][1].data(), bands[1][2].data());
    else
        crossover[0]->processBlock (n, input[0], bands[0][0].data(), bands[0][1].data(), bands[0][2].data());

    for (int lane = 0; lane < numChannels; ++lane)
    {
        const int slot = slots[lane];
        const int channel = firstChannel + lane;
        const bool emptySlot = cartSlots[(size_t) slot][0]->getTypeId() == 0;
        float wet[numBands], mute[numBands], bypass[numBands];

        for (int b = 0; b < numBands; ++b)
        {
            int state = chainRunning ? chainSettings.bandStates[(size_t) slot][(size_t) b] : bandStateParam (slot, b)->getIndex();

            // An empty slot passes its muted bands instead of silencing them.
            if (emptySlot && state == muteBand)
                state = wetBand;

            wet[b] = state == wetBand ? 1.0f : 0.0f;
            mute[b] = state == muteBand ? 1.0f : 0.0f;
            bypass[b] = state == bypassBand ? 1.0f : 0.0f;
        }

        auto& bypassBands = bypassBandBuffers[(size_t) slot][(size_t) channel];

        // Slot 3 never feeds the muted-bands bus; its muted bands are dropped.
        float* bus = slot < 2 ? mutedBandsBus[(size_t) channel].data() : nullptr;

        sortBands (n, bands[(size_t) lane], wet, mute, bypass, bypassBands, bus, output[lane]);
    }
}

void WobblecrankAudioProcessor::addBypassedBands (int slot, int channel, int n, const float* input, float* output)
{
    const auto& bands = bypassBandBuffers[(size_t) slot][(size_t) channel];

    for (int i = 0; i < n; ++i)
        output[i] = input[i] + bands[0][(size_t) i] + bands[1][(size_t) i] + bands[2][(size_t) i];
}
