// A state loaded while audio plays, randomise and reset land as a whole: in the 300 ms
// after the change the output stays within 1 dB of the louder of the two states'
// steady peaks.

#include "engine/WobblecrankAudioProcessor.h"
#include "support/Latch.h"
#include "support/LoadLevelStates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

using namespace LoadLevel;

namespace
{
    auto makeProcessor = [] { return std::make_unique<WobblecrankAudioProcessor>(); };

    juce::MemoryBlock defaults()
    {
        WobblecrankAudioProcessor fresh;
        return stateOf (fresh);
    }
}

TEST (WholeChangeLevel, StaysWithinADecibelOfTheLouderStateInThe300msAfter)
{
    const auto plain = defaults();
    const auto loud = blockOf (loudBehindLowGains());

    struct Case
    {
        const char* what;
        juce::MemoryBlock from;
        std::function<void (WobblecrankAudioProcessor&)> change;
    };

    auto loading = [] (const PluginState& s) { return [b = blockOf (s)] (auto& p) { load (p, b); }; };

    const Case cases[] {
        // New carts at once while the gains glide from the old values.
        { "the loud state loaded over the defaults", plain, [&] (auto& p) { load (p, loud); } },
        { "the defaults loaded over the loud state", loud, [&] (auto& p) { load (p, plain); } },
        { "Reset All to Default from the loud state", loud, [] (auto& p) { p.resetAllToDefault(); } },
        // The old carts play under the new gains while the output fades out.
        { "a loud cart behind a low output gain, then a mild one behind a high one",
          blockOf (loudCartBehindLowOutput()), loading (quietBehindHighOutput()) },
        // The main filter's level detector still hears the old signal and moves the cutoff.
        { "a loud cart behind a low output gain, then a high-pass at 1 kHz",
          blockOf (loudCartBehindLowOutput()), loading (quietBehindHighOutput (1000.0f, 1)) },
        // A 20 Hz low-pass takes long to forget, and so it integrates what the crossovers
        // after the loud cart still hold; a 25 Hz high-pass as long.
        { "a loud cart through a 20 Hz low-pass, then a mild one",
          blockOf (loudCartBehindLowOutput (20.0f)), loading (quietBehindHighOutput (20.0f)) },
        { "a loud cart through a 25 Hz high-pass, then a mild one",
          blockOf (loudCartBehindLowOutput (25.0f, 1)), loading (quietBehindHighOutput (25.0f, 1)) },
        // The loop plays the old signal back at the new gain.
        { "a loop full of loud signal, then a state that feeds it back",
          blockOf (loopFullBehindLowOutput()), loading (quietFeedback()) },
        // New carts whose own start is loud, heard only once it is over.
        { "carts whose first 20 ms are loud, loaded over the defaults", plain, loading (startsLoud()) },
    };

    for (const auto& c : cases)
    {
        WobblecrankAudioProcessor p;
        const auto m = measureChange (p, makeProcessor, c.from, [&] { c.change (p); });
        EXPECT_LE (m.overshoot(), allowedDecibels) << c.what << ": " << m;
    }
}

// Randomise keeps the gains, the filter and the loop, and changes carts, routing and
// bands all at once. Fixed draws, each from the defaults; a randomised state is
// measured as it plays when loaded before audio.
TEST (WholeChangeLevel, RandomiseStaysWithinADecibelOfTheLouderState)
{
    const auto plain = defaults();

    for (std::uint32_t seed = 1; seed <= 12; ++seed)
    {
        WobblecrankAudioProcessor p;
        p.seedRandomise (seed);
        const auto m = measureChange (p, makeProcessor, plain, [&] { p.randomiseParameters(); });
        EXPECT_LE (m.overshoot(), allowedDecibels) << "seed " << seed << ": " << m;
    }
}

// A host restores a state on a thread of its own while blocks run: the parameters are
// new while the new carts are still being made, and they arrive between two blocks,
// the output gain a third of the way down to its new value.
TEST (WholeChangeLevel, ALoadOnAnotherThreadStaysWithinADecibelWhileItsCartsAreMade)
{
    const auto plain = blockOf (quietBehindHighOutput());
    const auto loud = blockOf (loudCartBehindLowOutput());

    WobblecrankAudioProcessor p;
    Sine sine;
    playSteadily (p, sine, plain);

    // The first builder to start on the new carts waits until a block has played.
    Latch making, blockPlayed;
    const auto audioThread = std::this_thread::get_id();
    std::atomic<bool> held { false };

    p.setCartsBeingMadeObserver ([&] (int, CartTypeId) {
        if (std::this_thread::get_id() != audioThread && ! held.exchange (true))
        {
            making.open();
            EXPECT_TRUE (blockPlayed.wait());
        }
    });

    std::thread loading ([&] { load (p, loud); });

    ASSERT_TRUE (making.wait());
    // Every parameter is the new state's now; the new carts are not made yet.
    EXPECT_EQ (p.outputGainParam->get(), -36.0f);
    float peak = sine.playBlock (p);
    blockPlayed.open();
    loading.join();
    peak = std::max (peak, sine.play (p, afterChangeSeconds));
    p.setCartsBeingMadeObserver (nullptr);

    EXPECT_LE (aboveTheLouder (peak, makeProcessor, plain, loud), allowedDecibels) << "after the load " << decibels (peak) << " dBFS";
}

// Carts that could not be made (memory ran out) leave the change ended without them:
// it lands once the worker has made them, not before, the old loud cart under the new
// high gain.
TEST (WholeChangeLevel, ALoadWhoseCartsFailLandsOnceTheyAreMade)
{
    const auto loud = blockOf (loudCartBehindLowOutput());
    const auto plain = blockOf (quietBehindHighOutput());

    WobblecrankAudioProcessor p;
    Sine sine;
    playSteadily (p, sine, loud);

    // The load's own build fails; the worker's wait until 100 ms have been heard.
    const auto loadingThread = std::this_thread::get_id();
    Latch heard;

    p.setCartsBeingMadeObserver ([&] (int, CartTypeId) {
        if (std::this_thread::get_id() == loadingThread)
            throw std::bad_alloc();

        EXPECT_TRUE (heard.wait());
    });

    EXPECT_THROW (load (p, plain), std::bad_alloc);
    float peak = sine.play (p, 0.1);
    heard.open();

    // Blocks run until every slot plays the kind it selects (the worker makes the carts
    // at one of its turns, every few milliseconds), then 300 ms more.
    auto landed = [&p]
    {
        for (int slot = 0; slot < WobblecrankAudioProcessor::numSlots; ++slot)
            if (p.getLoadedCartTypeId (slot) != p.getCartTypeIdInSlot (slot))
                return false;

        return true;
    };

    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (30);

    while (! landed() && std::chrono::steady_clock::now() < giveUp)
        peak = std::max (peak, sine.playBlock (p));

    ASSERT_TRUE (landed()) << "the worker's carts never came";
    peak = std::max (peak, sine.play (p, afterChangeSeconds));
    p.setCartsBeingMadeObserver (nullptr);

    EXPECT_LE (aboveTheLouder (peak, makeProcessor, plain, loud), allowedDecibels) << "around the landing " << decibels (peak) << " dBFS";
}

// The audio thread may look while a load on another thread is still setting the
// parameters: the change lands once it has set them all and made the carts, not with
// the carts still playing (of the kinds still selected) and the gains set so far.
TEST (WholeChangeLevel, ALoadLandsOnlyOnceItHasSetEveryParameter)
{
    const auto loud = blockOf (loudCartBehindLowOutput());
    const auto plain = blockOf (quietBehindHighOutput());

    WobblecrankAudioProcessor p;
    Sine sine;
    playSteadily (p, sine, loud);

    // The load waits right after setting the output gain (before the carts' selections)
    // until 50 ms have played.
    struct Pause : juce::AudioProcessorParameter::Listener
    {
        Latch reached, played;

        void parameterValueChanged (int, float) override
        {
            reached.open();
            EXPECT_TRUE (played.wait());
        }

        void parameterGestureChanged (int, bool) override {}
    } pause;

    p.outputGainParam->addListener (&pause);
    std::thread loader ([&] { load (p, plain); });

    ASSERT_TRUE (pause.reached.wait());
    float peak = sine.play (p, 0.05);
    pause.played.open();
    loader.join();
    peak = std::max (peak, sine.play (p, afterChangeSeconds));
    p.outputGainParam->removeListener (&pause);

    EXPECT_LE (aboveTheLouder (peak, makeProcessor, plain, loud), allowedDecibels) << "around the load " << decibels (peak) << " dBFS";
}

// A host may restore the state after prepareToPlay and before the first block: nothing
// has been heard, so it plays as a state loaded before prepareToPlay does, sample for
// sample, without fading.
TEST (WholeChangeLevel, AStateLoadedBeforeTheFirstBlockPlaysAsOneLoadedBeforePrepare)
{
    const auto loud = blockOf (loudBehindLowGains());

    WobblecrankAudioProcessor before, after;
    load (before, loud);
    before.prepareToPlay (rate, blockSize);
    after.prepareToPlay (rate, blockSize);
    load (after, loud);

    Sine a, b;

    for (int block = 0; block < 10; ++block)
    {
        a.playBlock (before);
        b.playBlock (after);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (a.output().getSample (c, i), b.output().getSample (c, i))
                    << "block " << block << ", channel " << c << ", sample " << i;
    }
}
