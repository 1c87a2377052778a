// The audio thread takes no lock of ours, and asks nothing of JUCE that takes one,
// when the host automates a cart selection (counted as the allocation tests count
// allocations: LockCounter.h stands in for pthread_mutex_lock in this program). And a
// loaded plug-in that plays nothing keeps its worker asleep.

#include "support/EngineDriver.h"
#include "support/LockCounter.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>

using namespace EngineDriver;

// Every way a select's automation reaches the plug-in on the audio thread: the value
// set as the VST3 and VST2 wrappers set it, the listeners told as every wrapper does
// (JUCE's own listener lock, the same as for any parameter), and the blocks after it,
// through the swap of the new carts.
TEST (RealTime, SelectAutomationTakesNoLockOnTheAudioThread)
{
    if (! LockCounter::counts)
        GTEST_SKIP() << "this build cannot count locks";

    WobblecrankAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    const auto kinds = allKinds (processor);

    long inValueSet = 0, inBlocks = 0, selectNotified = 0, macroNotified = 0;
    int swaps = 0;

    std::thread audio ([&]
    {
        Host host (48000.0, 1);
        auto* select = processor.selectParam (1);
        juce::AudioProcessorParameter& selectAsHosted = *select;
        auto* macro = processor.macroParam (1, 0);

        for (size_t k = 0; k < kinds.size(); ++k)
        {
            const float value = select->convertTo0to1 ((float) choiceFor (processor, 1, kinds[k]));

            long before = LockCounter::count();
            selectAsHosted.setValue (value);
            inValueSet += LockCounter::count() - before;

            before = LockCounter::count();
            select->sendValueChangedMessageToListeners (value);
            selectNotified += LockCounter::count() - before;

            before = LockCounter::count();
            macro->setValueNotifyingHost ((float) k / (float) kinds.size());
            macroNotified += LockCounter::count() - before;

            // Until the worker's carts are swapped in.
            WaitFor::sleepingUntil ([&]
            {
                host.fill (64, Signal::loudNoise);
                const long beforeBlock = LockCounter::count();
                host.process (processor);
                inBlocks += LockCounter::count() - beforeBlock;
                return processor.getLoadedCartTypeId (1) == kinds[k];
            });

            swaps += processor.getLoadedCartTypeId (1) == kinds[k] ? 1 : 0;
        }
    });

    audio.join();

    EXPECT_EQ (swaps, (int) kinds.size());
    EXPECT_EQ (inValueSet, 0);
    EXPECT_EQ (inBlocks, 0);
    EXPECT_EQ (selectNotified, macroNotified) << "a select's listeners take locks a macro's do not";
}

namespace
{
    // Voluntary context switches of the process's thread of that name (-1: none).
    long wakeUpsOfThread (const std::string& name)
    {
        long total = -1;

        if (auto* tasks = opendir ("/proc/self/task"))
        {
            while (auto* entry = readdir (tasks))
            {
                const std::string folder = std::string ("/proc/self/task/") + entry->d_name;
                std::ifstream commFile (folder + "/comm");
                std::string comm;

                if (! std::getline (commFile, comm) || comm != name)
                    continue;

                std::ifstream status (folder + "/status");

                for (std::string line; std::getline (status, line);)
                    if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
                        total = std::max (total, 0L) + std::stol (line.substr (line.find (':') + 1));
            }

            closedir (tasks);
        }

        return total;
    }
}

// Sixteen instances, loaded and prepared, with no audio: once they have been quiet a
// while, the shared worker waits its long period each time, and wakes for nothing else.
// What it decides is counted, so that a busy machine only makes it come later.
TEST (RealTime, LoadedInstancesWithoutAudioLeaveTheWorkerAsleep)
{
    std::vector<std::unique_ptr<WobblecrankAudioProcessor>> instances;

    for (int i = 0; i < 16; ++i)
    {
        instances.push_back (std::make_unique<WobblecrankAudioProcessor>());
        instances.back()->prepareToPlay (48000.0, 512);
    }

    // Named as it is made, before any instance could look for it.
    ASSERT_GE (wakeUpsOfThread (CartWorker::threadName), 0) << "the worker's thread is named";

    const juce::SharedResourcePointer<CartWorker> worker;
    const auto idleAtStart = worker->idleWaits();

    // Past the second in which a prepare counts as audio about to start.
    ASSERT_TRUE (WaitFor::sleepingUntil ([&] { return worker->idleWaits() >= idleAtStart + 2; }))
        << "the worker never went idle";

    const auto busyBefore = worker->busyWaits();
    const auto idleBefore = worker->idleWaits();
    const long wakeUpsBefore = wakeUpsOfThread (CartWorker::threadName);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE (WaitFor::sleepingUntil ([&] { return worker->idleWaits() >= idleBefore + 4; }));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const long wakeUps = wakeUpsOfThread (CartWorker::threadName) - wakeUpsBefore;

    // Three whole waits at least lie between the first look counted and the fourth; a
    // busy machine can only make them longer.
    EXPECT_GE (elapsed, 3 * CartWorker::idlePeriod) << "the worker did not wait its long period";

    EXPECT_EQ (worker->busyWaits(), busyBefore) << "the worker looked often with no audio";
    // One wake-up per wait, and a little room for the scheduler.
    EXPECT_LE (wakeUps, 4 + 2);
}

// While audio runs the worker waits only its short period: an automated cart change
// waits for its next look.
TEST (RealTime, WhileAudioRunsTheWorkerLooksOften)
{
    WobblecrankAudioProcessor processor;
    const juce::SharedResourcePointer<CartWorker> worker;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    // Quiet first, so that the worker has gone idle before the audio starts.
    const auto idleAtStart = worker->idleWaits();
    ASSERT_TRUE (WaitFor::sleepingUntil ([&] { return worker->idleWaits() >= idleAtStart + 2; }));

    processor.prepareToPlay (48000.0, 512);

    std::thread audio ([&]
    {
        Host host (48000.0, 6);
        auto next = std::chrono::steady_clock::now();

        while (! stop.load())
        {
            host.run (processor, 512, Signal::loudNoise);
            ++blocks;
            next += std::chrono::microseconds (10667);
            std::this_thread::sleep_until (next);
        }
    });

    // Past the start: a look of the worker's begun after audio ran.
    ASSERT_TRUE (WaitFor::sleepingUntil ([&] { return blocks.load() > 0; }));
    const auto busyAfterStart = worker->busyWaits();
    ASSERT_TRUE (WaitFor::sleepingUntil ([&] { return worker->busyWaits() > busyAfterStart + 1; }));

    const auto idleBefore = worker->idleWaits();
    const auto busyBefore = worker->busyWaits();
    const int blocksBefore = blocks.load();
    const bool looked = WaitFor::sleepingUntil ([&] { return worker->busyWaits() >= busyBefore + 50 && blocks.load() > blocksBefore + 100; });

    stop = true;
    audio.join();
    EXPECT_TRUE (looked);
    EXPECT_EQ (worker->idleWaits(), idleBefore) << "the worker went idle while audio ran";
}
