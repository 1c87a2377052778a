// A state loaded while audio plays, randomise and reset land as a whole: in the 300 ms
// after the change the output stays within 1 dB of the louder of the two states'
// steady peaks.

#include "engine/WobblecrankAudioProcessor.h"
#include "support/Latch.h"
#include "support/LoadLevel.h"

#include <gtest/gtest.h>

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

    const Case cases[] {
        { "the loud state loaded over the defaults", plain, [&] (auto& p) { load (p, loud); } },
        { "the defaults loaded over the loud state", loud, [&] (auto& p) { load (p, plain); } },
        { "Reset All to Default from the loud state", loud, [] (auto& p) { p.resetAllToDefault(); } },
    };

    for (const auto& c : cases)
    {
        WobblecrankAudioProcessor p;
        const auto m = measureChange (p, makeProcessor, c.from, [&] { c.change (p); });
        EXPECT_LE (m.overshoot(), allowedDecibels)
            << c.what << ": steady " << decibels (m.fromSteady) << " then " << decibels (m.toSteady)
            << " dBFS, after the change " << decibels (m.afterChange) << " dBFS";
    }
}

// A host restores a state on a thread of its own while blocks run: the parameters are
// new while the new carts are still being made. Blocks run in that interim.
TEST (WholeChangeLevel, ALoadOnAnotherThreadStaysWithinADecibelWhileItsCartsAreMade)
{
    const auto plain = defaults();
    const auto loud = blockOf (loudBehindLowGains());

    WobblecrankAudioProcessor p;
    load (p, plain);
    p.prepareToPlay (rate, blockSize);
    Sine sine;
    sine.play (p, 3.0);

    // The first builder to start on the new carts waits until the interim has played.
    Latch making, interimPlayed;
    const auto audioThread = std::this_thread::get_id();
    std::atomic<bool> held { false };

    p.setCartsBeingMadeObserver ([&] (int, CartTypeId) {
        if (std::this_thread::get_id() != audioThread && ! held.exchange (true))
        {
            making.open();
            EXPECT_TRUE (interimPlayed.wait());
        }
    });

    std::thread loading ([&] { load (p, loud); });

    ASSERT_TRUE (making.wait());
    // Every parameter is the new state's now; the new carts are not made yet.
    EXPECT_EQ (p.outputGainParam->get(), -12.0f);
    float peak = sine.play (p, 0.1);
    interimPlayed.open();
    loading.join();
    peak = std::max (peak, sine.play (p, afterChangeSeconds));
    p.setCartsBeingMadeObserver (nullptr);

    const float louder = std::max (steadyPeak (makeProcessor, plain), steadyPeak (makeProcessor, loud));
    EXPECT_LE (decibels (peak) - decibels (louder), allowedDecibels)
        << "after the load " << decibels (peak) << " dBFS, louder state " << decibels (louder) << " dBFS";
}
