// The engine under abuse: every cart kind in every slot and routing, every rate and
// host block size, loud noise, silence and a full-scale square wave, and every
// parameter automated at random. The output must stay finite and bounded, and
// where the chain smooths a value the output must not jump.

#include "carts/Blaster.h"
#include "carts/GutCut.h"
#include "support/EngineDriver.h"

#include <gtest/gtest.h>

#include <array>

using namespace EngineDriver;

namespace
{
    // Full-scale input at 0 dB gains. The lookahead limiter holds its output near its
    // ceiling (-0.75 dB; a short peak passes by a few per cent). Without it the carts
    // are free to be loud: GutCut multiplies by up to 240 by design and Blaster
    // raises to the fifth power, so two of them in series reach 1e13 and more. The
    // engine holds each cart's output within 1e15; what follows (three slots, band
    // sums, feedback, filter) stays within ten times that.
    constexpr float boundWithLimiter = 1.2f;
    constexpr float boundWithoutLimiter = 1.0e16f;

    struct RunSetup
    {
        double rate = 48000.0;
        int blockSize = 512;
        std::array<CartTypeId, 3> kinds {};
        int routing12 = 0, routing3 = 0;
        bool invert = false, limiter = true;
        float macro = 0.5f;
        std::array<int, 3> bandStates { 0, 0, 0 };
    };

    // Runs noise, silence and the square wave, each segmentLength samples long,
    // and returns the largest output magnitude (infinity for a non-finite sample).
    float worstPeak (const RunSetup& setup, int segmentLength)
    {
        WobblecrankAudioProcessor processor;

        for (int slot = 0; slot < 3; ++slot)
        {
            *processor.selectParam (slot) = choiceFor (processor, slot, setup.kinds[(size_t) slot]);

            for (int m = 0; m < 3; ++m)
                *processor.macroParam (slot, m) = setup.macro * 100.0f;

            for (int b = 0; b < 3; ++b)
                *processor.bandStateParam (slot, b) = setup.bandStates[(size_t) ((slot + b) % 3)];
        }

        *processor.sigFlowParam = setup.routing12;
        *processor.sigFlow2Param = setup.routing3;
        *processor.sigFlowInvertParam = setup.invert;
        *processor.postLimiterParam = setup.limiter;
        *processor.feedbackParam = -3.0f;
        *processor.feedbackTimeParam = 5.0f;
        *processor.feedbackDriveParam = 100.0f * setup.macro;
        *processor.freqParam = 3000.0f;

        processor.prepareToPlay (setup.rate, setup.blockSize);

        Host host (setup.rate, 7);
        float worst = 0.0f;

        for (auto signal : { Signal::loudNoise, Signal::silence, Signal::fullScaleSquare })
            for (int done = 0; done < segmentLength; done += setup.blockSize)
                worst = std::max (worst, host.run (processor, std::min (setup.blockSize, segmentLength - done), signal));

        return worst;
    }

    void expectBounded (const RunSetup& setup, float worst, const char* what)
    {
        const float bound = setup.limiter ? boundWithLimiter : boundWithoutLimiter;
        EXPECT_LE (worst, bound) << what << ": rate " << setup.rate << ", block " << setup.blockSize
                                 << ", carts " << std::hex << setup.kinds[0] << " " << setup.kinds[1] << " "
                                 << setup.kinds[2] << std::dec << ", routing " << setup.routing12 << "/"
                                 << setup.routing3 << (setup.invert ? " inverted" : "") << ", macros " << setup.macro
                                 << (setup.limiter ? ", limiter" : ", no limiter");
    }
}

// Each kind in each slot under all 16 routings, at 48 kHz. The macros take 0, 0.5
// and 1 in turn, the limiter and band states change from run to run.
TEST (Robustness, EveryKindInEverySlotAndRouting)
{
    WobblecrankAudioProcessor registry;
    const auto kinds = allKinds (registry);
    int run = 0;

    for (size_t k = 0; k < kinds.size(); ++k)
        for (int slot = 0; slot < 3; ++slot)
            for (int routing = 0; routing < 16; ++routing, ++run)
            {
                RunSetup setup;
                setup.kinds = { kinds[(k + 3) % kinds.size()], kinds[(k + 7) % kinds.size()], kinds[(k + 11) % kinds.size()] };
                setup.kinds[(size_t) slot] = kinds[k];
                setup.routing12 = routing / 4;
                setup.routing3 = routing % 4;
                setup.invert = run % 2 == 1;
                setup.macro = (float) (run % 3) * 0.5f;
                setup.limiter = run % 5 != 0;
                setup.bandStates = { 0, run % 3, (run / 3) % 3 };
                expectBounded (setup, worstPeak (setup, 1600), "kind in slot");
            }
}

// Every rate with every host block size from 1 to 4096, each kind in turn with two
// others behind it and the feedback loop running.
TEST (Robustness, EveryRateAndHostBlockSize)
{
    WobblecrankAudioProcessor registry;
    const auto kinds = allKinds (registry);
    int run = 0;

    for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (int blockSize : { 1, 7, 16, 512, 4096 })
            for (size_t k = 0; k < kinds.size(); k += (blockSize == 1 ? 3 : 1), ++run)
            {
                RunSetup setup;
                setup.rate = rate;
                setup.blockSize = blockSize;
                setup.kinds = { kinds[k], kinds[(k + 5) % kinds.size()], kinds[(k + 9) % kinds.size()] };
                setup.routing12 = run % 4;
                setup.routing3 = (run / 4) % 4;
                setup.macro = (float) (run % 3) * 0.5f;
                setup.limiter = run % 4 != 0;

                // Long enough for every block size to run whole blocks and a partial one.
                const int segment = blockSize == 4096 ? 4096 + 1000 : (blockSize == 1 ? 600 : 1200);
                expectBounded (setup, worstPeak (setup, segment), "rate and block");
            }
}

// GutCut, then Blaster twice: each is legal, in series they overflow the float
// range. The output must stay finite (and the filter memories clean) all the same.
TEST (Robustness, LoudCartsInSeriesStayFinite)
{
    for (bool limiter : { false, true })
    {
        RunSetup setup;
        setup.kinds = { GutCut::typeId, Blaster::typeId, Blaster::typeId };
        setup.macro = 1.0f;
        setup.limiter = limiter;
        expectBounded (setup, worstPeak (setup, 4800), "overflowing series");
    }
}

// A host may hand over a NaN or an infinity (a broken plug-in before us). It must
// not poison the filter memories for good: the output is finite again at once.
TEST (Robustness, NonFiniteInputDoesNotPoisonTheEngine)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        WobblecrankAudioProcessor processor;
        *processor.feedbackParam = -3.0f;
        *processor.freqParam = 2000.0f;
        processor.prepareToPlay (48000.0, 64);

        Host host (48000.0, 3);
        host.fill (64, Signal::loudNoise);
        host.buffer.setSample (0, 10, bad);
        host.buffer.setSample (1, 20, -bad);
        host.process (processor);

        float worst = 0.0f;

        for (int b = 0; b < 200; ++b)
            worst = std::max (worst, host.run (processor, 64, Signal::loudNoise));

        EXPECT_LE (worst, boundWithLimiter) << bad;
    }
}

// A corrupt or foreign state blob may hold NaN where numbers belong: those
// parameters keep their values and the audio stays finite.
TEST (Robustness, StateWithNaNFieldsLeavesThoseParameters)
{
    WobblecrankAudioProcessor processor;
    *processor.inputGainParam = 3.0f;
    processor.prepareToPlay (48000.0, 64);

    PluginState state;
    state.mix = state.inputGain = state.outputGain = state.freq = std::numeric_limits<float>::quiet_NaN();
    state.feedback = state.feedbackTime = state.feedbackDrive = std::numeric_limits<float>::quiet_NaN();
    state.paramA[1] = state.lowBand[2] = std::numeric_limits<float>::quiet_NaN();
    state.highBand = { 3000.0f, 3000.0f, 3000.0f };
    state.postLimiter = 1;
    const auto bytes = state.toBytes();
    processor.setStateInformation (bytes.data(), (int) bytes.size());

    EXPECT_EQ (processor.inputGainParam->get(), 3.0f);
    EXPECT_EQ (processor.highBandParam (0)->get(), 3000.0f);

    Host host (48000.0, 4);

    for (int b = 0; b < 20; ++b)
        ASSERT_LE (host.run (processor, 64, Signal::loudNoise), boundWithLimiter);
}

// A minute of audio with every parameter set at random before every block.
TEST (Robustness, EveryParameterAutomatedAtRandom)
{
    WobblecrankAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    Host host (48000.0, 11);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    for (int block = 0; block < 60 * 48000 / 256; ++block)
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (unit (host.rng));

        const auto signal = block % 3 == 0 ? Signal::loudNoise : Signal::fullScaleSquare;
        ASSERT_LE (host.run (processor, 256, signal), boundWithoutLimiter) << "block " << block;
    }
}

// The values the chain smooths (gains, mix, feedback gain, routing, filter type)
// automated at random every block on a quiet low tone: the output never jumps.
TEST (Robustness, SmoothedParametersNeverJump)
{
    WobblecrankAudioProcessor processor;
    *processor.freqParam = 2000.0f;
    *processor.feedbackTimeParam = 20.0f;
    processor.prepareToPlay (48000.0, 128);

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    juce::RangedAudioParameter* smoothed[] { processor.mixParam, processor.inputGainParam, processor.outputGainParam,
                                             processor.feedbackParam, processor.sigFlowParam, processor.sigFlow2Param,
                                             processor.sigFlowInvertParam, processor.filterTypeParam };

    // A 50 Hz tone at 0.25 moves at most 0.0017 per sample; +12 dB input and +6 dB
    // output gain make that 0.013. A glide over 2 ms between signals that differ
    // by at most about 2 steps by under 0.03; an unsmoothed switch jumps by up to 1.
    constexpr float largestStep = 0.05f;
    float previous[2] {};
    float worstStep = 0.0f;
    long count = 0;

    for (int block = 0; block < 10 * 48000 / 128; ++block)
    {
        for (auto* parameter : smoothed)
            parameter->setValueNotifyingHost (unit (rng));

        for (int i = 0; i < 128; ++i, ++count)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.25f * (float) std::sin (2.0 * M_PI * 50.0 * (double) count / 48000.0));

        processor.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 128; ++i)
            {
                const float v = buffer.getSample (c, i);
                ASSERT_TRUE (std::isfinite (v));

                if (block > 0 || i > 0)
                    worstStep = std::max (worstStep, std::abs (v - previous[c]));

                previous[c] = v;
            }
    }

    EXPECT_LE (worstStep, largestStep);
}
