// Where an instance's life meets another thread: a host destroys instances on threads
// of its own while the message thread delivers their latency reports, and JUCE's
// plug-in message thread ends and a later thread may be given its id. Run under
// AddressSanitizer and ThreadSanitizer in CI.

#include "engine/MessageThread.h"
#include "support/EngineDriver.h"
#include "support/Latch.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace EngineDriver;

namespace
{
    using Clock = std::chrono::steady_clock;

    void switchLimiter (WobblecrankAudioProcessor& processor, bool on)
    {
        processor.postLimiterParam->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    // Runs the message loop (this thread's) until the condition holds or a bound passes.
    template <typename Condition>
    bool dispatchUntil (Condition&& condition, std::chrono::milliseconds bound = std::chrono::seconds (20))
    {
        const auto end = Clock::now() + bound;

        while (! condition())
        {
            if (Clock::now() > end)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        return true;
    }

    // A host's listener that takes its time over a latency report, as a host that
    // redraws or re-plans its graph there does.
    struct SlowListener : juce::AudioProcessorListener
    {
        std::function<void()> onLatency;

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged && onLatency != nullptr)
                onLatency();
        }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    };
}

// The report is held in the host's listener on the message thread while a host
// thread destroys the instance: the destruction must not end before the report has.
TEST (Lifetime, DestructionOnAHostThreadWaitsForALatencyReportUnderWay)
{
    for (int round = 0; round < 6; ++round)
    {
        auto processor = std::make_unique<WobblecrankAudioProcessor>();
        processor->prepareToPlay (48000.0, 128);

        Latch inReport, destroying;
        std::atomic<bool> destroyed { false }, destroyedDuringReport { false };
        SlowListener listener;
        listener.onLatency = [&]
        {
            if (inReport.isOpen())
                return;

            inReport.open();
            destroying.wait();

            // Long enough for an unguarded destructor to finish many times over.
            const auto until = Clock::now() + std::chrono::milliseconds (30 + 10 * round);

            while (Clock::now() < until && ! destroyed)
                std::this_thread::sleep_for (std::chrono::microseconds (200));

            destroyedDuringReport = destroyed.load();
        };

        processor->addListener (&listener);

        std::thread hostThread ([&]
        {
            ASSERT_TRUE (inReport.wait());
            processor->removeListener (&listener);
            destroying.open();
            processor.reset();
            destroyed = true;
        });

        // A limiter switch in a block leaves the report to the message thread.
        Host host (48000.0, (unsigned) round);
        switchLimiter (*processor, false);
        host.run (*processor, 128, Signal::loudNoise);

        EXPECT_TRUE (dispatchUntil ([&] { return destroyed.load(); })) << "round " << round;
        hostThread.join();
        EXPECT_FALSE (destroyedDuringReport) << "round " << round;
    }
}

// Instances destroyed on host threads at every moment of their reports, with a
// listener that takes 0 to 2 ms, while their audio switches the limiter: nothing
// reaches an instance that is gone, neither a report under way nor one still queued
// (the sanitizers watch).
TEST (Lifetime, InstancesDestroyedOnHostThreadsWhileTheirReportsArrive)
{
    std::mt19937 rng (11);
    std::atomic<int> reports { 0 };

    for (int round = 0; round < 24; ++round)
    {
        auto processor = std::make_unique<WobblecrankAudioProcessor>();
        processor->prepareToPlay (48000.0, 64);

        SlowListener listener;
        std::uniform_int_distribution<int> micros (0, 2000);
        const int pause = micros (rng);
        listener.onLatency = [&, pause]
        {
            ++reports;
            std::this_thread::sleep_for (std::chrono::microseconds (pause));
        };

        processor->addListener (&listener);

        std::atomic<bool> stop { false }, destroyed { false };
        std::thread audio ([&]
        {
            Host host (48000.0, (unsigned) round);

            for (int block = 0; ! stop; ++block)
            {
                if (block % 3 == 0)
                    switchLimiter (*processor, block % 6 != 0);

                host.run (*processor, 64, Signal::loudNoise);
                std::this_thread::sleep_for (std::chrono::microseconds (300));
            }
        });

        std::thread hostThread ([&, wait = micros (rng) * 10, round]
        {
            // The first instance lives until a report has arrived, however slowly its
            // threads run, so that the listener hears one at least.
            if (round == 0)
            {
                EXPECT_TRUE (WaitFor::sleepingUntil ([&] { return reports.load() > 0; }));
            }

            std::this_thread::sleep_for (std::chrono::microseconds (wait));
            stop = true;
            audio.join();
            // The listener stays to the end: JUCE's AudioProcessor counts its listeners
            // unguarded as a report begins, so removing one then races inside JUCE. The
            // test above removes it while a report is under way.
            processor.reset();
            destroyed = true;
        });

        EXPECT_TRUE (dispatchUntil ([&] { return destroyed.load(); }));
        hostThread.join();
        // Messages still queued for the instance that is gone.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    EXPECT_GT (reports.load(), 0);
}

// prepareToPlay's thread reports while the message thread is held inside the host's
// listener with a report of its own: it neither waits for that report nor tells the
// host at the same time, and its newer value reaches the host after it.
TEST (Lifetime, ReportingThreadsNeitherWaitForEachOtherNorTellTheHostAtOnce)
{
    WobblecrankAudioProcessor processor;
    processor.prepareToPlay (48000.0, 128);

    Latch inReport, release;
    std::atomic<int> inside { 0 };
    std::atomic<bool> overlapped { false }, released { false };
    SlowListener listener;
    listener.onLatency = [&]
    {
        if (++inside > 1)
            overlapped = true;

        if (! inReport.isOpen())
        {
            inReport.open();
            released = release.wait();
        }

        --inside;
    };

    processor.addListener (&listener);

    std::thread hostThread ([&]
    {
        ASSERT_TRUE (inReport.wait());
        switchLimiter (processor, true);
        processor.prepareToPlay (48000.0, 128);
        release.open();
    });

    // The limiter switched off in a block: the message thread reports 0.
    Host host (48000.0, 5);
    switchLimiter (processor, false);
    host.run (processor, 128, Signal::loudNoise);

    EXPECT_TRUE (dispatchUntil ([&] { return inReport.isOpen() && processor.getLatencySamples() == 48; }));
    hostThread.join();
    EXPECT_TRUE (released) << "prepareToPlay waited for the report under way";
    EXPECT_FALSE (overlapped);
    processor.removeListener (&listener);
}

// A host may destroy the instance from inside a latency report, as a VST3 host that
// releases the component from inside restartComponent does. Whichever thread reports,
// nothing of the instance may be touched once the host has been called: no lock of it
// released, no member written (the sanitizers watch).
TEST (Lifetime, AHostMayDestroyTheInstanceFromInsideALatencyReport)
{
    for (const bool reportedByMessageThread : { false, true })
    {
        SCOPED_TRACE (reportedByMessageThread ? "a limiter switch reported by the message thread"
                                              : "the latency reported by prepareToPlay");
        auto processor = std::make_unique<WobblecrankAudioProcessor>();
        bool destroyed = false;
        SlowListener listener;
        listener.onLatency = [&]
        {
            processor.reset();
            destroyed = true;
        };

        if (reportedByMessageThread)
        {
            processor->prepareToPlay (48000.0, 128);
            processor->addListener (&listener);
            Host host (48000.0, 3);
            switchLimiter (*processor, false);
            host.run (*processor, 128, Signal::loudNoise);
            EXPECT_TRUE (dispatchUntil ([&] { return destroyed; }));
        }
        else
        {
            // The limiter is on in a new instance: preparing reports its lookahead.
            processor->addListener (&listener);
            processor->prepareToPlay (48000.0, 128);
            EXPECT_TRUE (destroyed);
        }
    }
}

// JUCE's plug-in message thread ends with the last instance, and a thread started
// after it may be handed its id (glibc reuses a joined thread's descriptor). Such a
// thread is a host's audio thread as likely as not: automation there must be left to
// the worker as on any other thread, never made into carts in place.
TEST (Lifetime, AThreadGivenAnEndedMessageThreadsIdMakesNoCarts)
{
    WobblecrankAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    auto* messageManager = juce::MessageManager::getInstance();

    // A message thread of the wrappers' kind: our code learns it there, then it ends.
    pthread_t endedThread {};
    std::thread messageThread ([&]
    {
        messageManager->setCurrentThreadAsMessageThread();
        MessageThread::noteIfCurrent();
        endedThread = pthread_self();
    });
    messageThread.join();
    messageManager->setCurrentThreadAsMessageThread();

    std::atomic<pthread_t> builtOn {};
    std::atomic<int> builds { 0 };
    processor.setCartsBeingMadeObserver ([&] (int, CartTypeId)
    {
        builtOn = pthread_self();
        ++builds;
    });

    const auto pitch = [&]
    {
        for (const auto& cache : processor.getCartCaches())
            if (cache->displayName == "THE MIND KNIFE")
                return cache->typeId;
        return CartTypeId {};
    }();
    ASSERT_NE (pitch, CartTypeId {});

    bool reused = false;
    bool tookItForTheMessageThread = false;
    bool madeCartsInPlace = false;

    for (int attempt = 0; attempt < 200 && ! reused; ++attempt)
    {
        std::thread audio ([&]
        {
            if (! pthread_equal (pthread_self(), endedThread))
                return;

            reused = true;
            tookItForTheMessageThread = MessageThread::isCurrent();
            const int buildsBefore = builds.load();
            auto* select = processor.selectParam (1);
            select->setValueNotifyingHost (select->convertTo0to1 ((float) choiceFor (processor, 1, pitch)));
            madeCartsInPlace = builds.load() != buildsBefore && pthread_equal (builtOn.load(), pthread_self());
        });
        audio.join();
    }

    if (! reused)
        GTEST_SKIP() << "no thread was given the ended thread's id";

    EXPECT_FALSE (tookItForTheMessageThread);
    EXPECT_FALSE (madeCartsInPlace);
    processor.setCartsBeingMadeObserver (nullptr);
}

namespace
{
    // Builds begun on the calling thread, counted by the observer below.
    thread_local int buildsOnThisThread = 0;

    void countBuildsPerThread (WobblecrankAudioProcessor& processor)
    {
        processor.setCartsBeingMadeObserver ([] (int, CartTypeId) { ++buildsOnThisThread; });
    }
}

// The message thread's id is forgotten as the thread ends, before a later thread can be
// given it, whatever JUCE would say of that thread: JUCE's loop may still be set to it.
TEST (Lifetime, TheNotedMessageThreadIsForgottenAsItEnds)
{
    auto* messageManager = juce::MessageManager::getInstance();
    bool noted = false;

    std::thread ended ([&]
    {
        messageManager->setCurrentThreadAsMessageThread();
        MessageThread::noteIfCurrent();
        noted = MessageThread::isCurrent();
    });
    ended.join();

    const auto stillKnown = MessageThread::known().load();
    messageManager->setCurrentThreadAsMessageThread();

    EXPECT_TRUE (noted);
    EXPECT_EQ (stillKnown, nullptr) << "the ended thread's id is still taken for the message thread's";
}

// A host's idle call drove JUCE's loop on a thread of its own for a while, and our code
// noted that thread there. The loop has gone back, and the thread lives on (the host's
// audio thread as likely as not): automation there must be left to the worker, never
// made into carts in place.
TEST (Lifetime, ANotedThreadNoLongerTheMessageThreadMakesNoCarts)
{
    WobblecrankAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    auto* messageManager = juce::MessageManager::getInstance();
    const auto kind = effectKinds (processor).front();
    countBuildsPerThread (processor);

    Latch noted, movedBack;
    std::atomic<bool> notedThere { false }, madeCartsInPlace { false }, stillTakenForIt { false };

    std::thread former ([&]
    {
        messageManager->setCurrentThreadAsMessageThread();
        MessageThread::noteIfCurrent();
        notedThere = MessageThread::isCurrent();
        noted.open();

        if (! movedBack.wait())
            return;

        const int before = buildsOnThisThread;
        auto* select = processor.selectParam (1);
        select->setValueNotifyingHost (select->convertTo0to1 ((float) choiceFor (processor, 1, kind)));
        madeCartsInPlace = buildsOnThisThread != before;
        stillTakenForIt = MessageThread::isCurrent();
    });

    const bool formerNoted = noted.wait();
    messageManager->setCurrentThreadAsMessageThread();
    movedBack.open();
    former.join();
    processor.setCartsBeingMadeObserver (nullptr);

    ASSERT_TRUE (formerNoted && notedThere);
    EXPECT_FALSE (madeCartsInPlace);
    EXPECT_FALSE (stillTakenForIt);
}
