// Cart changes that meet: a build held on a latch while the other threads do what
// hosts and the editor do at that moment. Whatever holds the build, the audio thread
// (automation, blocks) and the instances' creation and closing must go on; a pair made
// for a choice that was changed back must never play.

#include "support/EngineDriver.h"
#include "support/Latch.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

using namespace EngineDriver;

namespace
{
    CartTypeId kindNamed (const WobblecrankAudioProcessor& processor, const char* name)
    {
        for (const auto& cache : processor.getCartCaches())
            if (cache->displayName == name)
                return cache->typeId;

        ADD_FAILURE() << "no kind named " << name;
        return 0;
    }

    void automate (WobblecrankAudioProcessor& processor, int slot, CartTypeId id)
    {
        auto* select = processor.selectParam (slot);
        select->setValueNotifyingHost (select->convertTo0to1 ((float) choiceFor (processor, slot, id)));
    }

    void chooseInEditor (WobblecrankAudioProcessor& processor, int slot, CartTypeId id)
    {
        auto& select = *processor.selectParam (slot);
        select.beginChangeGesture();
        select = choiceFor (processor, slot, id);
        select.endChangeGesture();
    }

    // Holds the first build of a kind for a slot, on whichever thread makes it, until
    // `release` opens; `started` opens as it begins. `releasedInTime` tells whether the
    // release came before the bound of the wait.
    void holdFirstBuild (WobblecrankAudioProcessor& processor, int heldSlot, CartTypeId heldKind, Latch& started,
                         Latch& release, std::atomic<bool>* releasedInTime = nullptr)
    {
        processor.setCartsBeingMadeObserver ([heldSlot, heldKind, &started, &release, releasedInTime] (int slot, CartTypeId kind)
        {
            if (slot != heldSlot || kind != heldKind || started.isOpen())
                return;

            started.open();
            const bool released = release.wait();

            if (releasedInTime != nullptr)
                *releasedInTime = released;
        });
    }
}

// The editor selects the Pitch cart in slot 2; its carts are made on the message
// thread. Meanwhile the host automates the same parameter on the audio thread and goes
// on processing: both must return while the build waits.
TEST (Handover, AutomationAndBlocksGoOnWhileTheMessageThreadMakesCarts)
{
    WobblecrankAudioProcessor processor;
    processor.prepareToPlay (192000.0, 64);
    const auto pitch = kindNamed (processor, "THE MIND KNIFE");
    const auto bitBoy = kindNamed (processor, "B4DF00D");

    Latch buildStarted, audioDone;
    std::atomic<bool> heldBuildSawTheAudio { false };

    holdFirstBuild (processor, 1, pitch, buildStarted, audioDone, &heldBuildSawTheAudio);

    std::thread audio ([&]
    {
        Host host (192000.0, 1);
        host.run (processor, 64, Signal::loudNoise);

        if (! buildStarted.wait())
            return;

        for (int block = 0; block < 24; ++block)
        {
            if (block % 8 == 0)
                automate (processor, 1, block % 16 == 0 ? bitBoy : pitch);

            host.run (processor, 64, Signal::loudNoise);
        }

        audioDone.open();
    });

    chooseInEditor (processor, 1, pitch);
    audio.join();

    EXPECT_TRUE (buildStarted.isOpen());
    EXPECT_TRUE (heldBuildSawTheAudio.load()) << "the audio thread waited for the editor's build";
    processor.setCartsBeingMadeObserver (nullptr);
}

// The shared worker makes the carts that automation asks for. While its build waits,
// the audio thread goes on, and other instances are created and closed on the
// message thread without waiting for it.
TEST (Handover, NothingWaitsForTheWorkersBuild)
{
    WobblecrankAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    const auto pitch = kindNamed (processor, "THE MIND KNIFE");
    const auto tilt = kindNamed (processor, "TEMPORAL REFLUX");

    Latch buildStarted, othersDone;
    std::atomic<bool> heldBuildSawTheOthers { false };

    holdFirstBuild (processor, 2, pitch, buildStarted, othersDone, &heldBuildSawTheOthers);

    std::atomic<long> blocksWhileHeld { 0 };
    Latch audioDone;

    std::thread audio ([&]
    {
        Host host (48000.0, 2);
        automate (processor, 2, pitch);

        while (! buildStarted.isOpen())
        {
            host.run (processor, 64, Signal::loudNoise);
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }

        for (int block = 0; block < 32; ++block)
        {
            if (block == 16)
                automate (processor, 2, tilt);

            host.run (processor, 64, Signal::loudNoise);
            ++blocksWhileHeld;
        }

        audioDone.open();
    });

    ASSERT_TRUE (buildStarted.wait());

    // Instances come and go on the message thread: each joins and leaves the worker.
    for (int i = 0; i < 3; ++i)
    {
        auto other = std::make_unique<WobblecrankAudioProcessor>();
        other->prepareToPlay (48000.0, 64);
        other.reset();
    }

    const bool audioWentOn = audioDone.wait();
    othersDone.open();
    audio.join();

    // Removing the observer waits for the held build to end.
    processor.setCartsBeingMadeObserver (nullptr);

    EXPECT_TRUE (audioWentOn);
    EXPECT_EQ (blocksWhileHeld.load(), 32);
    EXPECT_TRUE (heldBuildSawTheOthers.load()) << "an instance's creation or closing waited for another's build";
}

// BitBoy to Pitch and back by automation, while the Pitch pair is still being made:
// the Pitch pair never plays, and the BitBoy carts play on with their state.
TEST (Handover, AChoiceChangedBackWhileItsCartsAreMadeNeverPlays)
{
    WobblecrankAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    const auto pitch = kindNamed (processor, "THE MIND KNIFE");
    const auto bitBoy = kindNamed (processor, "B4DF00D");

    chooseInEditor (processor, 1, bitBoy);
    Host host (48000.0, 3);
    host.run (processor, 64, Signal::loudNoise);
    ASSERT_EQ (processor.getLoadedCartTypeId (1), bitBoy);
    const auto* playing = processor.getCart (1, 0).get();

    Latch buildStarted, revertDone;

    holdFirstBuild (processor, 1, pitch, buildStarted, revertDone);

    int pitchBlocks = 0, otherCarts = 0;

    auto block = [&]
    {
        host.run (processor, 64, Signal::loudNoise);
        pitchBlocks += processor.getLoadedCartTypeId (1) == pitch ? 1 : 0;
        otherCarts += processor.getCart (1, 0).get() != playing ? 1 : 0;
    };

    // The host's audio thread: automation, then five blocks, then back.
    std::thread audio ([&]
    {
        automate (processor, 1, pitch);

        while (! buildStarted.isOpen())
        {
            block();
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }

        for (int i = 0; i < 5; ++i)
            block();

        automate (processor, 1, bitBoy);
        block();
        revertDone.open();
    });

    audio.join();

    // Removing the observer waits for the worker's build, in which the Pitch pair is
    // finished; then blocks that could take it.
    processor.setCartsBeingMadeObserver (nullptr);

    std::thread more ([&]
    {
        for (int i = 0; i < 50; ++i)
        {
            block();
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    more.join();

    EXPECT_EQ (pitchBlocks, 0);
    EXPECT_EQ (otherCarts, 0) << "the BitBoy carts were replaced";
}

// A host prepares again at another rate while the worker is making carts for the old
// one: from the first block on, every slot plays carts made for the new rate, of the
// kind it selects.
TEST (Handover, APrepareDuringABuildLeavesOnlyCartsForTheNewRate)
{
    WobblecrankAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    const auto pitch = kindNamed (processor, "THE MIND KNIFE");

    Latch buildStarted, prepareCalled;

    holdFirstBuild (processor, 2, pitch, buildStarted, prepareCalled);

    std::thread audio ([&]
    {
        Host host (48000.0, 4);
        automate (processor, 2, pitch);

        while (! buildStarted.isOpen())
        {
            host.run (processor, 64, Signal::loudNoise);
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    audio.join();

    // The host's own thread prepares; the build it meets finishes first.
    auto prepared = std::async (std::launch::async, [&]
    {
        prepareCalled.open();
        processor.prepareToPlay (96000.0, 64);
    });
    prepared.get();
    processor.setCartsBeingMadeObserver (nullptr);

    std::thread next ([&]
    {
        Host host (96000.0, 5);
        host.run (processor, 64, Signal::loudNoise);
    });

    next.join();

    for (int slot = 0; slot < 3; ++slot)
    {
        EXPECT_EQ (processor.getLoadedCartTypeId (slot), processor.getCartTypeIdInSlot (slot)) << "slot " << slot;

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (processor.getCart (slot, channel)->getSampleRate(), 96000.0f) << "slot " << slot;
    }

    EXPECT_EQ (processor.getLoadedCartTypeId (2), pitch);
}

// The worker is held making the Pitch pair that automation asked for. The editor picks
// another kind for that slot, and then a host prepares at another rate: neither waits
// for the held build (which would hold them until its latch gave up), each lands at
// the next block, and the held pair never plays.
TEST (Handover, NeitherTheMessageThreadNorAPrepareWaitsForAnotherBuild)
{
    WobblecrankAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    const auto pitch = kindNamed (processor, "THE MIND KNIFE");
    const auto tilt = kindNamed (processor, "TEMPORAL REFLUX");

    Latch buildStarted, changesDone;
    std::atomic<bool> heldUntilTheChangesWereDone { false };

    holdFirstBuild (processor, 2, pitch, buildStarted, changesDone, &heldUntilTheChangesWereDone);

    Host host (48000.0, 6);
    int pitchBlocks = 0;

    // Blocks on a thread of their own, as a host's audio thread; never during a prepare.
    auto play = [&] (int blocks)
    {
        std::thread audio ([&]
        {
            for (int i = 0; i < blocks; ++i)
            {
                host.run (processor, 64, Signal::loudNoise);
                pitchBlocks += processor.getLoadedCartTypeId (2) == pitch ? 1 : 0;
            }
        });
        audio.join();
    };

    std::thread automation ([&]
    {
        automate (processor, 2, pitch);

        while (! buildStarted.isOpen())
        {
            host.run (processor, 64, Signal::loudNoise);
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    automation.join();

    chooseInEditor (processor, 2, tilt);
    play (1);
    const auto afterTheEditor = processor.getLoadedCartTypeId (2);

    auto prepared = std::async (std::launch::async, [&] { processor.prepareToPlay (96000.0, 64); });
    prepared.get();
    host.rate = 96000.0;
    play (1);

    std::array<float, 3> ratesAfterThePrepare {};
    for (int slot = 0; slot < 3; ++slot)
        ratesAfterThePrepare[(size_t) slot] = processor.getCart (slot, 0)->getSampleRate();

    changesDone.open();
    processor.setCartsBeingMadeObserver (nullptr);

    // The worker's turns after the held build: its pair, for a choice gone, is dropped.
    for (int i = 0; i < 20; ++i)
    {
        play (1);
        std::this_thread::sleep_for (std::chrono::microseconds (500));
    }

    EXPECT_TRUE (heldUntilTheChangesWereDone.load()) << "the editor's change or the prepare waited for the held build";
    EXPECT_EQ (afterTheEditor, tilt) << "the editor's change lands at the next block";

    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ (ratesAfterThePrepare[(size_t) slot], 96000.0f) << "slot " << slot;

    EXPECT_EQ (processor.getLoadedCartTypeId (2), tilt);
    EXPECT_EQ (processor.getCart (2, 0)->getSampleRate(), 96000.0f);
    EXPECT_EQ (pitchBlocks, 0);
}

namespace
{
    // Whether a thread of this process waits (sleeps in the kernel) at this moment.
    bool threadSleeps (pid_t thread)
    {
        std::ifstream stat ("/proc/self/task/" + std::to_string (thread) + "/stat");
        std::string line;
        std::getline (stat, line);
        const auto afterName = line.rfind (')');
        return afterName != std::string::npos && line.size() > afterName + 2 && line[afterName + 2] == 'S';
    }
}

// The worker can read a selection before the thread that set it gets to make its
// carts. Here it is held making the Pitch pair that automation chose, and then the
// message thread is told of that same choice (as a host's own view sends it again): it
// takes the worker's pair instead of making a second one, whose stores would come from
// the system while the first pair's are in use, and the change still lands at the next
// block.
TEST (Handover, TheMessageThreadTakesThePairTheWorkerIsMakingOfTheSameChoice)
{
    WobblecrankAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    const auto pitch = kindNamed (processor, "THE MIND KNIFE");
    const auto messageThread = std::this_thread::get_id();
    const auto messageThreadId = (pid_t) syscall (SYS_gettid);

    Latch workerStarted, release;
    std::atomic<int> pitchBuilds { 0 };

    processor.setCartsBeingMadeObserver ([&] (int slot, CartTypeId kind)
    {
        if (slot != 2 || kind != pitch)
            return;

        ++pitchBuilds;

        // A second build, here: the held one may go on.
        if (std::this_thread::get_id() == messageThread)
        {
            release.open();
            return;
        }

        workerStarted.open();
        release.wait();
    });

    std::thread automation ([&] { automate (processor, 2, pitch); });
    automation.join();
    ASSERT_TRUE (workerStarted.wait());

    // Lets the held build go on once the message thread waits for it (or has made its own).
    std::thread releaser ([&]
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (20);

        while (! release.isOpen() && ! threadSleeps (messageThreadId) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();

        release.open();
    });

    auto* select = processor.selectParam (2);
    juce::AudioProcessorParameter& asHosted = *select;
    asHosted.setValueNotifyingHost (asHosted.getValue());
    releaser.join();
    processor.setCartsBeingMadeObserver (nullptr);

    std::thread ([&] { Host (48000.0, 7).run (processor, 64, Signal::loudNoise); }).join();

    EXPECT_EQ (pitchBuilds.load(), 1) << "two builders made the same choice for one slot";
    EXPECT_EQ (processor.getLoadedCartTypeId (2), pitch) << "the change lands at the next block";
}
