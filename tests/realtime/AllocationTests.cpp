// After prepareToPlay, processBlock allocates and frees nothing, in every block:
// cart changes, state loads, randomise, reset and automation included. This program
// counts the global allocations and frees of each thread (AllocationCounter.h
// replaces operator new and delete for the whole program).

#include "carts/PitchCart.h"
#include "dsp/StoreMemory.h"
#include "support/AllocationCounter.h"
#include "support/EngineDriver.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

using namespace EngineDriver;

namespace
{
    // Changes every parameter except the cart selects.
    void automateAllButSelects (WobblecrankAudioProcessor& processor, std::mt19937& rng)
    {
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);

        for (auto* parameter : processor.getParameters())
        {
            bool isSelect = false;

            for (int slot = 0; slot < 3; ++slot)
                isSelect = isSelect || parameter == processor.selectParam (slot);

            if (! isSelect)
                parameter->setValueNotifyingHost (unit (rng));
        }
    }

    // Allocations plus frees of this thread.
    long heapTraffic() { return AllocationCounter::count() + AllocationCounter::freeCount(); }

    // Processes one block and returns the allocations and frees it made.
    long trafficOfOneBlock (Host& host, WobblecrankAudioProcessor& processor, int n, Signal signal, bool bypassed = false)
    {
        host.fill (n, signal);
        const long before = heapTraffic();
        host.process (processor, bypassed);
        return heapTraffic() - before;
    }

    bool slotsHold (const WobblecrankAudioProcessor& processor, const std::array<CartTypeId, 3>& kinds)
    {
        for (int slot = 0; slot < 3; ++slot)
            if (processor.getLoadedCartTypeId (slot) != kinds[(size_t) slot])
                return false;

        return true;
    }

    // The page faults of this thread while it plays nine seconds at 48 kHz (every store
    // fills and wraps) with the Pitch cart in all three slots.
    long pageFaultsPlayingPitchInEverySlot()
    {
        WobblecrankAudioProcessor processor;
        constexpr double rate = 48000.0;
        const auto pitch = allKinds (processor)[11];
        EXPECT_EQ (pitch, 0xa9a35402303612f2ull);

        processor.prepareToPlay (rate, 512);

        for (int slot = 0; slot < 3; ++slot)
            *processor.selectParam (slot) = choiceFor (processor, slot, pitch);

        Host host (rate, 4);
        long faults = 0;

        for (int block = 0; block < (int) (9.0 * rate / 512); ++block)
        {
            host.fill (512, Signal::loudNoise);
            rusage before {}, after {};
            getrusage (RUSAGE_THREAD, &before);
            host.process (processor);
            getrusage (RUSAGE_THREAD, &after);
            faults += after.ru_minflt - before.ru_minflt + after.ru_majflt - before.ru_majflt;
        }

        return faults;
    }
}

// Selections changed between blocks (as the editor does, on the message thread):
// the carts are made before the block, which only swaps them in.
TEST (RealTime, NoBlockAllocatesOrFreesWhenCartsChange)
{
    if (! AllocationCounter::counts)
        GTEST_SKIP() << "this build cannot count allocations";

    WobblecrankAudioProcessor processor;
    PlayingHead playHead;
    processor.setPlayHead (&playHead);
    const auto kinds = allKinds (processor);

    for (double rate : { 44100.0, 96000.0 })
    {
        processor.prepareToPlay (rate, 512);
        Host host (rate, 1);

        for (size_t k = 0; k < kinds.size(); ++k)
        {
            std::array<CartTypeId, 3> wanted {};

            for (int slot = 0; slot < 3; ++slot)
            {
                auto id = kinds[(k + (size_t) slot * 5) % kinds.size()];
                id = slot == 0 && id == 0 ? kinds[1] : id;
                wanted[(size_t) slot] = id;
                *processor.selectParam (slot) = choiceFor (processor, slot, id);
            }

            // The block that swaps the new carts in.
            EXPECT_EQ (trafficOfOneBlock (host, processor, 512, Signal::loudNoise), 0) << "swap to kind " << std::hex << kinds[k];
            EXPECT_TRUE (slotsHold (processor, wanted)) << "the change lands at the next block";

            long traffic = 0;

            for (int block = 0; block < 40; ++block)
            {
                automateAllButSelects (processor, host.rng);
                playHead.playing = block % 10 < 7;

                // Host blocks of any size, down to a single sample.
                const int n = 1 + (block * 97) % 512;
                traffic += trafficOfOneBlock (host, processor, n, block % 2 == 0 ? Signal::loudNoise : Signal::fullScaleSquare,
                                              block % 8 == 7);
            }

            EXPECT_EQ (traffic, 0) << "carts of kind " << std::hex << kinds[k] << " at " << rate;
        }
    }

    processor.setPlayHead (nullptr);
}

// A state load makes fresh carts for every slot on the loading thread; the next
// block swaps them in, the carts it replaces are freed later, elsewhere.
TEST (RealTime, StateLoadsRandomiseAndResetLeaveEveryBlockFreeOfHeapTraffic)
{
    if (! AllocationCounter::counts)
        GTEST_SKIP() << "this build cannot count allocations";

    WobblecrankAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    Host host (48000.0, 2);

    juce::MemoryBlock state;
    processor.getStateInformation (state);

    for (int round = 0; round < 6; ++round)
    {
        std::array<const HardCart*, 3> before {};

        if (round > 0)
            for (int slot = 0; slot < 3; ++slot)
                before[(size_t) slot] = processor.getCart (slot, 0).get();

        switch (round % 3)
        {
            case 0:  processor.setStateInformation (state.getData(), (int) state.getSize()); break;
            case 1:  processor.randomiseParameters(); break;
            default: processor.resetAllToDefault(); break;
        }

        EXPECT_EQ (trafficOfOneBlock (host, processor, 256, Signal::loudNoise), 0) << "round " << round;

        // A load gives every slot fresh carts, even of the same kind, at this very block.
        if (round % 3 == 0 && round > 0)
        {
            for (int slot = 0; slot < 3; ++slot)
                EXPECT_NE (processor.getCart (slot, 0).get(), before[(size_t) slot]) << "slot " << slot;
        }

        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ (processor.getLoadedCartTypeId (slot), processor.getCartTypeIdInSlot (slot));

        long traffic = 0;

        for (int block = 0; block < 20; ++block)
            traffic += trafficOfOneBlock (host, processor, 256, Signal::loudNoise);

        EXPECT_EQ (traffic, 0);
    }
}

// Host automation changes a selection on the audio thread itself, just before the
// block (as the VST3 wrapper does). Nothing is made there: the old carts keep
// playing until the worker has made the new ones, which are then swapped in.
TEST (RealTime, AutomationOnTheAudioThreadLeavesTheCartsToTheWorker)
{
    WobblecrankAudioProcessor processor;
    constexpr double rate = 48000.0;
    processor.prepareToPlay (rate, 64);
    const auto kinds = allKinds (processor);

    std::atomic<long> traffic { 0 };
    std::atomic<int> lost { 0 }, notFinite { 0 }, wrongPreparation { 0 };
    double longestWait = 0.0;

    std::thread audio ([&]
    {
        Host host (rate, 3);
        auto* select = processor.selectParam (1);

        for (size_t k = 0; k < kinds.size() * 2; ++k)
        {
            // Every kind in and out of slot 2, alternating with the empty cart.
            const auto id = k % 2 == 0 ? kinds[k / 2] : 0;
            const auto previous = processor.getLoadedCartTypeId (1);
            const auto* playing = processor.getCart (1, 0).get();
            const auto start = std::chrono::steady_clock::now();
            const long before = heapTraffic();

            select->setValueNotifyingHost (select->convertTo0to1 ((float) choiceFor (processor, 1, id)));

            while (processor.getLoadedCartTypeId (1) != id)
            {
                if (std::chrono::steady_clock::now() - start > WaitFor::generousBound)
                {
                    ++lost;
                    break;
                }

                // While it waits the slot goes on playing the very carts it played.
                if (processor.getLoadedCartTypeId (1) != previous || processor.getCart (1, 0).get() != playing)
                    ++lost;

                if (! std::isfinite (host.run (processor, 64, Signal::loudNoise)))
                    ++notFinite;

                std::this_thread::sleep_for (std::chrono::microseconds (300));
            }

            host.run (processor, 64, Signal::loudNoise);
            traffic += heapTraffic() - before;
            longestWait = std::max (longestWait, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());

            const auto& cart = *processor.getCart (1, 0);

            if (cart.getSampleRate() != (float) rate || cart.getBlockSize() != 16 || cart.getTypeId() != id)
                ++wrongPreparation;
        }
    });

    audio.join();

    // For information: how long the slowest change took to arrive (no goal here).
    std::printf ("longest wait for a change by automation: %.1f ms\n", longestWait * 1000.0);
    EXPECT_EQ (traffic.load(), 0);
    EXPECT_EQ (lost.load(), 0);
    EXPECT_EQ (notFinite.load(), 0);
    EXPECT_EQ (wrongPreparation.load(), 0);
}

// The Pitch cart's eight-second stores are in memory when the cart is made, so the
// audio thread never stops on a page touched for the first time.
TEST (RealTime, PitchCartStoresAreInMemoryBeforeTheyPlay)
{
    StoreMemory::releaseIdle();

    // A few stray faults pass (a sanitizer's shadow memory takes some). Untouched, the six
    // stores of 1.5 MB would be over two thousand pages, or six huge pages where the
    // system maps those: the store memory's own test checks every page exactly.
    EXPECT_LT (pageFaultsPlayingPitchInEverySlot(), 32);
}

// The same with stores that earlier carts gave back.
TEST (RealTime, PitchCartStoresTakenAgainAreInMemoryToo)
{
    StoreMemory::releaseIdle();

    {
        std::vector<std::unique_ptr<PitchCart>> earlier (6);

        for (auto& cart : earlier)
        {
            cart = std::make_unique<PitchCart>();
            cart->prepare (48000.0f, 16);
        }
    }

    const auto taken = StoreMemory::counts().takenFromSystem;
    EXPECT_LT (pageFaultsPlayingPitchInEverySlot(), 32);
    EXPECT_EQ (StoreMemory::counts().takenFromSystem, taken);
}

// Leaving the Pitch cart by automation at 192 kHz: the worker frees the pair, and its
// stores wait for the next Pitch cart instead of going back to the system (whose
// unmapping would interrupt the audio thread's core). Coming back takes them again.
TEST (RealTime, LeavingThePitchCartHandsNoMemoryBackToTheSystem)
{
    constexpr double rate = 192000.0;
    WobblecrankAudioProcessor processor;
    processor.prepareToPlay (rate, 16);
    StoreMemory::releaseIdle();
    const auto start = StoreMemory::counts();

    std::atomic<int> wanted { choiceFor (processor, 1, 0) };
    std::atomic<bool> done { false };

    std::thread audio ([&]
    {
        Host host (rate, 6);
        auto* select = processor.selectParam (1);

        while (! done.load())
        {
            if (const int choice = wanted.load(); choice != select->getIndex())
                select->setValueNotifyingHost (select->convertTo0to1 ((float) choice));

            host.run (processor, 16, Signal::loudNoise);
            std::this_thread::sleep_for (std::chrono::microseconds (80));
        }
    });

    // Waits for what the worker does on its own schedule.
    auto play = [&] (CartTypeId id)
    {
        wanted = choiceFor (processor, 1, id);
        return WaitFor::sleepingUntil ([&] { return processor.getLoadedCartTypeId (1) == id; });
    };

    ASSERT_TRUE (play (PitchCart::typeId));
    const auto playing = StoreMemory::counts();
    EXPECT_GT (playing.takenFromSystem, start.takenFromSystem);

    ASSERT_TRUE (play (0));
    EXPECT_TRUE (WaitFor::sleepingUntil ([&] { return StoreMemory::counts().inUseBytes == start.inUseBytes; }));

    ASSERT_TRUE (play (PitchCart::typeId));
    const auto back = StoreMemory::counts();
    done = true;
    audio.join();

    EXPECT_EQ (back.givenBackToSystem, start.givenBackToSystem);
    EXPECT_EQ (back.takenFromSystem, playing.takenFromSystem);
    EXPECT_EQ (back.inUseBytes, playing.inUseBytes);
}

// Rendering offline there is no deadline: a change on the rendering thread lands at
// the very next block, so a render does not depend on how fast it runs.
TEST (RealTime, OfflineRenderingTakesEveryChangeAtItsBlock)
{
    WobblecrankAudioProcessor processor;
    processor.setNonRealtime (true);
    processor.prepareToPlay (48000.0, 64);
    const auto kinds = allKinds (processor);
    int late = 0;

    std::thread render ([&]
    {
        Host host (48000.0, 5);
        auto* select = processor.selectParam (2);

        for (auto id : kinds)
        {
            select->setValueNotifyingHost (select->convertTo0to1 ((float) choiceFor (processor, 2, id)));
            host.run (processor, 64, Signal::loudNoise);

            if (processor.getLoadedCartTypeId (2) != id)
                ++late;
        }
    });

    render.join();
    EXPECT_EQ (late, 0);
}
