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
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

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
    // Runs on a thread of its own, as a host's audio thread: automation arrives there too.
    template <typename Work>
    void onHostThread (Work&& work)
    {
        std::thread thread (std::forward<Work> (work));
        thread.join();
    }

    // The shared worker gives every instance a turn in each round, in the order they
    // were made. An instance made after the one under test tells where the worker is:
    // once it begins a build here, its turn on the earlier instance has ended.
    class LaterInstance
    {
    public:
        LaterInstance()
        {
            processor.prepareToPlay (48000.0, 64);
            processor.setCartsBeingMadeObserver ([this] (int slot, CartTypeId) { began[(size_t) slot].open(); });
        }

        ~LaterInstance() { processor.setCartsBeingMadeObserver (nullptr); }

        // Asks the worker for a build here and waits until it begins: the worker's turn on
        // the earlier instance that was under way at the call has ended. Each call asks in
        // a lower slot than the last, which that build's turn had passed already, so each
        // build falls in a round of its own (three calls at most).
        bool workerCameRound() { return buildBegan (askForBuild()); }

        // The two halves: the request, which returns its slot, and the wait for its build.
        int askForBuild()
        {
            const int slot = 2 - asked++;
            onHostThread ([this, slot] { automate (processor, slot, kindNamed (processor, "B4DF00D")); });
            return slot;
        }

        bool buildBegan (int slot) { return began[(size_t) slot].wait(); }

    private:
        WobblecrankAudioProcessor processor;
        std::array<Latch, 3> began;
        int asked = 0;
    };

    // The worker held making the Pitch pair that automation asked for in slot 3, while
    // the test does what other threads do meanwhile. Builds that begin after the held
    // one is let go wait until the test has played its block.
    struct HeldWorkerBuild
    {
        HeldWorkerBuild()
        {
            processor.prepareToPlay (48000.0, 64);
            play();

            processor.setCartsBeingMadeObserver ([this] (int slot, CartTypeId kind)
            {
                if (! started.isOpen())
                {
                    if (slot == 2 && kind == pitch)
                    {
                        started.open();
                        release.wait();
                    }

                    return;
                }

                if (holdLater)
                    checked.wait();
            });

            onHostThread ([this] { automate (processor, 2, pitch); });
        }

        ~HeldWorkerBuild()
        {
            release.open();
            checked.open();
            processor.setCartsBeingMadeObserver (nullptr);
        }

        // Lets the held build finish; returns once the worker's turn that made it has ended.
        // The later instance asks before the held build goes on, so the worker goes there
        // straight from it, in the same round: no turn of its on the processor comes first,
        // however late this thread runs.
        bool finishHeldBuild()
        {
            const int slot = later.askForBuild();
            holdLater = true;
            release.open();
            return later.buildBegan (slot);
        }

        void play (double rate = 48000.0)
        {
            onHostThread ([this, rate]
            {
                Host host (rate, 8);
                host.run (processor, 64, Signal::loudNoise);
            });
        }

        WobblecrankAudioProcessor processor;
        LaterInstance later;   // made after the processor, so its turns come after the processor's
        const CartTypeId pitch = kindNamed (processor, "THE MIND KNIFE");
        const CartTypeId tilt = kindNamed (processor, "TEMPORAL REFLUX");
        Latch started, release, checked;
        std::atomic<bool> holdLater { false };
    };
}

// A pair whose make is no longer wanted when it is finished must be dropped, and a make
// offered already must not be offered again. Each case holds the worker's Pitch build,
// does what another thread does meanwhile, lets the build finish and plays one block
// before the worker's next turn could mend anything: the slot plays its selection, at
// the rate of the last prepare, and a pair that was playing already plays on.
TEST (Handover, APairNoLongerWantedOrOfferedAlreadyIsDropped)
{
    struct Case
    {
        const char* name;
        double rate;          // of the last prepare
        bool samePairPlays;   // the pair playing after `meanwhile` plays on
        std::function<void (HeldWorkerBuild&)> meanwhile;
    };

    auto renderOffline = [] (HeldWorkerBuild& f)
    {
        // Offline, the audio thread makes the carts itself and plays them at once. The
        // second block's look at the slots frees the pair the first replaced: until then
        // the audio thread takes no other pair.
        f.processor.setNonRealtime (true);
        f.play();
        f.play();
        f.processor.setNonRealtime (false);
    };

    const Case cases[] {
        // The old-rate pair would replace the new one and play at the wrong rate.
        { "a prepare at another rate offers its pair first", 96000.0, false,
          [] (HeldWorkerBuild& f) { f.processor.prepareToPlay (96000.0, 64); } },
        // Offered, the Pitch pair would pass over the waiting Tilt pair, which would land a turn later.
        { "the editor changes the choice", 48000.0, false,
          [] (HeldWorkerBuild& f) { chooseInEditor (f.processor, 2, f.tilt); } },
        // Offered again, fresh carts would replace the playing ones and the sound start again.
        { "an offline block makes and plays the same make", 48000.0, true, renderOffline },
        { "the same make plays, another waits and the choice comes back", 48000.0, true,
          [&renderOffline] (HeldWorkerBuild& f)
          {
              renderOffline (f);
              chooseInEditor (f.processor, 2, f.tilt);
              onHostThread ([&f] { automate (f.processor, 2, f.pitch); });
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HeldWorkerBuild f;
        ASSERT_TRUE (f.started.wait());

        c.meanwhile (f);
        const auto* playing = f.processor.getCart (2, 0).get();

        ASSERT_TRUE (f.finishHeldBuild());
        f.play (c.rate);

        EXPECT_EQ (f.processor.getLoadedCartTypeId (2), f.processor.getCartTypeIdInSlot (2));

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (f.processor.getCart (2, channel)->getSampleRate(), (float) c.rate);

        if (c.samePairPlays)
        {
            EXPECT_EQ (f.processor.getCart (2, 0).get(), playing) << "fresh carts replaced the playing ones";
        }
    }
}

// The editor's build for a slot is held while the worker comes round twice: the worker
// must leave that slot to it, not make the same pair a second time.
TEST (Handover, TheWorkerLeavesASlotToTheBuildUnderWayOnIt)
{
    WobblecrankAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    LaterInstance later;
    const auto pitch = kindNamed (processor, "THE MIND KNIFE");
    const auto messageThread = std::this_thread::get_id();

    Latch started, release;
    std::atomic<int> otherBuilds { 0 };
    std::atomic<bool> workerCameRoundTwice { false };

    processor.setCartsBeingMadeObserver ([&] (int slot, CartTypeId)
    {
        if (slot != 2)
            return;

        if (std::this_thread::get_id() != messageThread)
        {
            ++otherBuilds;
            return;
        }

        if (! started.isOpen())
        {
            started.open();
            release.wait();
        }
    });

    std::thread host ([&]
    {
        if (started.wait())
            workerCameRoundTwice = later.workerCameRound() && later.workerCameRound();

        release.open();
    });

    chooseInEditor (processor, 2, pitch);
    host.join();
    processor.setCartsBeingMadeObserver (nullptr);

    EXPECT_TRUE (workerCameRoundTwice.load());
    EXPECT_EQ (otherBuilds.load(), 0) << "the worker made the slot's carts beside the message thread";
}

// A state load marks every slot for fresh carts and then makes them. A pair the worker
// was making before the load, finished in between, must be dropped: played, it would be
// replaced by the load's own pair at once, and the sound would start twice.
TEST (Handover, APairFinishedWhileAStateLoadMarksTheSlotsIsDropped)
{
    WobblecrankAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    const auto pitch = kindNamed (processor, "THE MIND KNIFE");
    const auto messageThread = std::this_thread::get_id();

    auto play = [&processor]
    {
        onHostThread ([&processor]
        {
            Host host (48000.0, 9);
            host.run (processor, 64, Signal::loudNoise);
        });
    };

    play();

    Latch started, release, rebuilding, checked;
    std::atomic<bool> loading { false }, replacedDuringTheLoad { false }, sawTheRebuild { false };
    const HardCart* playing = nullptr;

    processor.setCartsBeingMadeObserver ([&] (int slot, CartTypeId kind)
    {
        const bool onMessageThread = std::this_thread::get_id() == messageThread;

        if (! started.isOpen())
        {
            if (slot == 2 && kind == pitch && ! onMessageThread)
            {
                started.open();
                release.wait();
            }

            return;
        }

        // The worker's next build for the slot: the held pair has been dealt with.
        if (! onMessageThread && slot == 2 && release.isOpen())
        {
            rebuilding.open();
            checked.wait();
            return;
        }

        // The load's first build, with every slot marked: the held build finishes now,
        // and a block plays before the load goes on.
        if (onMessageThread && loading && ! release.isOpen())
        {
            release.open();
            sawTheRebuild = rebuilding.wait();
            play();
            replacedDuringTheLoad = processor.getCart (2, 0).get() != playing;
        }
    });

    onHostThread ([&] { automate (processor, 2, pitch); });
    const bool held = started.wait();

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    playing = processor.getCart (2, 0).get();

    loading = true;
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    checked.open();
    release.open();
    processor.setCartsBeingMadeObserver (nullptr);

    EXPECT_TRUE (held && sawTheRebuild.load());
    EXPECT_FALSE (replacedDuringTheLoad.load()) << "a pair made before the load played during it";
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
