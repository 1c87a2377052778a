// The built plug-in under a host's several threads at once: an audio thread that
// processes and automates, the message thread that the editor and the plug-in's
// reports use, and the host's own thread that prepares. These tests also run in the
// ThreadSanitizer build (host_tsan_*), where any data race between them fails the run.

#include "PluginHost.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <mutex>
#include <random>
#include <thread>

namespace
{
    // The normalised value of a select's choice.
    float choiceValue (juce::AudioProcessorParameter& select, int choice)
    {
        return (float) choice / (float) (select.getNumSteps() - 1);
    }

    // The audio thread, which the test can hold between blocks (a host stops its
    // callbacks before it prepares again). It counts the blocks it ran, so that a test
    // waits for audio that ran, not for a time in which audio might run.
    class AudioThread
    {
    public:
        template <typename Block>
        explicit AudioThread (Block&& blockToRun)
            : thread ([this, block = std::forward<Block> (blockToRun)]
              {
                  for (long n = 0;; ++n)
                  {
                      {
                          std::unique_lock<std::mutex> hold (lock);
                          running = false;
                          changed.notify_all();
                          changed.wait (hold, [this] { return stopping || ! paused; });

                          if (stopping)
                              return;

                          running = true;
                      }

                      block (n);
                      blocksRun.fetch_add (1, std::memory_order_release);
                  }
              })
        {
        }

        ~AudioThread()
        {
            {
                const std::lock_guard<std::mutex> hold (lock);
                stopping = true;
            }

            changed.notify_all();
            thread.join();
        }

        // Returns once no block runs and none will until resume().
        void pause()
        {
            std::unique_lock<std::mutex> hold (lock);
            paused = true;
            changed.wait (hold, [this] { return ! running; });
        }

        void resume()
        {
            {
                const std::lock_guard<std::mutex> hold (lock);
                paused = false;
            }

            changed.notify_all();
        }

        long blocks() const { return blocksRun.load (std::memory_order_acquire); }

        // Until `count` more blocks have run, however late the thread gets a core,
        // with the message loop running meanwhile. Returns whether they ran.
        bool awaitBlocks (long count)
        {
            const long target = blocks() + count;
            return WaitFor::dispatchingUntil ([&] { return blocks() >= target; });
        }

        // Runs `count` blocks and holds the thread again. Returns whether they ran.
        bool play (long count)
        {
            resume();
            const bool ran = awaitBlocks (count);
            pause();
            return ran;
        }

    private:
        std::mutex lock;
        std::condition_variable changed;
        bool paused = true, running = false, stopping = false;
        std::atomic<long> blocksRun { 0 };
        std::thread thread;
    };
}

// The limiter switched by automation on the audio thread, as a recorded lane does,
// while audio runs, the message thread runs, and the host prepares again from a
// thread of its own now and then: after each switch the host hears the latency of the
// limiter's new state.
TEST (HostThreads, LatencyFollowsTheLimiterThroughPreparesAndRunningAudio)
{
    auto plugin = host::loadPlugin (48000.0, 128);
    ASSERT_NE (plugin, nullptr);
    auto* limiter = host::parameterNamed (*plugin, "Post Limiter");
    ASSERT_NE (limiter, nullptr);
    plugin->prepareToPlay (48000.0, 128);

    std::atomic<bool> limiterOn { true }, switchNext { false };
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    std::mt19937 rng (3);

    AudioThread audio ([&] (long)
    {
        if (switchNext.exchange (false))
        {
            limiterOn = ! limiterOn.load();
            limiter->setValueNotifyingHost (limiterOn ? 1.0f : 0.0f);
        }

        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 128; ++i)
                buffer.setSample (c, i, noise (rng));

        plugin->processBlock (buffer, midi);
        std::this_thread::sleep_for (std::chrono::microseconds (500));
    });

    for (int round = 0; round < 9; ++round)
    {
        switchNext = true;
        const int expected = limiterOn ? 0 : 48;

        // At least one block between looks, which switches the limiter first; the
        // host-side value is read while no block runs: an LV2 host sets it after every
        // block on the audio thread.
        WaitFor::dispatchingUntil ([&]
        {
            return audio.play (1) && ! switchNext && plugin->getLatencySamples() == expected;
        });

        EXPECT_FALSE (switchNext) << "round " << round << ": the audio thread never switched the limiter";
        EXPECT_EQ (plugin->getLatencySamples(), expected) << "round " << round;

        if (round % 3 == 2)
        {
            // Some formats' hosting locks the message thread to prepare: it keeps
            // running its loop meanwhile, as a host's does.
            std::atomic<bool> prepared { false };
            std::thread hostThread ([&] { plugin->prepareToPlay (48000.0, 128); prepared = true; });
            EXPECT_TRUE (WaitFor::dispatchingUntil ([&] { return prepared.load(); })) << "the host's prepare never ended";
            hostThread.join();

            // Some formats pass the report on through a message thread.
            WaitFor::dispatchingUntil ([&] { return plugin->getLatencySamples() == expected; });
            EXPECT_EQ (plugin->getLatencySamples(), expected) << "after the prepare of round " << round;
        }
    }

    plugin->releaseResources();
}

// The host's own view changes a cart selection to the Pitch cart and back on the
// message thread while the host automates the same parameter on the audio thread at
// 192 kHz, as a musician and a recorded automation lane do: the audio goes on, finite.
// The slowest block meanwhile is printed (the property itself is held by the engine's
// latch tests).
TEST (HostThreads, AutomationMeetsTheHostsOwnChangesOfACart)
{
    auto plugin = host::loadPlugin (192000.0, 64);
    ASSERT_NE (plugin, nullptr);
    auto* select = host::parameterNamed (*plugin, "Cart 2 Select");
    ASSERT_NE (select, nullptr);
    plugin->prepareToPlay (192000.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    std::atomic<bool> changing { false };
    double longestDuringChange = 0.0, longest = 0.0;
    std::atomic<long> blocksDuringChange { 0 };
    bool finite = true;

    AudioThread audio ([&] (long n)
    {
        const auto start = std::chrono::steady_clock::now();

        // BitBoy and Tilt by turns, every 8 blocks.
        if (n % 8 == 0)
            select->setValueNotifyingHost (choiceValue (*select, n % 16 == 0 ? 6 : 8));

        buffer.clear();
        buffer.setSample (0, 0, 0.5f);
        plugin->processBlock (buffer, midi);
        finite = finite && std::isfinite (buffer.getSample (0, 63)) && std::isfinite (buffer.getSample (1, 63));

        const double took = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        longest = std::max (longest, took);

        if (changing)
        {
            longestDuringChange = std::max (longestDuringChange, took);
            ++blocksDuringChange;
        }

        std::this_thread::sleep_until (start + std::chrono::microseconds (333));
    });

    // Audio runs, its automation switching the cart, before the host's view changes it.
    audio.resume();
    EXPECT_TRUE (audio.awaitBlocks (16)) << "the audio thread never ran";

    for (int round = 0; round < 4; ++round)
    {
        // Each change lasts 16 blocks, which meet two switches by automation, however
        // late the audio thread runs: a count of blocks, not a time.
        changing = true;
        select->beginChangeGesture();
        select->setValueNotifyingHost (choiceValue (*select, round % 2 == 0 ? 11 : 6));
        select->endChangeGesture();
        EXPECT_TRUE (audio.awaitBlocks (16)) << "round " << round << ": the audio thread stopped";
        changing = false;
    }

    audio.pause();

    std::printf ("%s: %ld blocks during the host's changes, the slowest %.3f ms (slowest of all %.3f ms)\n",
                 host::currentFormat().toRawUTF8(), blocksDuringChange.load(), longestDuringChange * 1000.0, longest * 1000.0);
    EXPECT_TRUE (finite);
    EXPECT_GE (blocksDuringChange, 4 * 16) << "blocks that ran while the host changed the cart";
    plugin->releaseResources();
}

namespace
{
    // A host's listener that takes 0 to 2 ms over every latency report.
    struct SlowLatencyListener : juce::AudioProcessorListener
    {
        explicit SlowLatencyListener (unsigned seed) : rng (seed) {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (! details.latencyChanged)
                return;

            ++reports;
            std::uniform_int_distribution<int> micros (0, 2000);
            std::this_thread::sleep_for (std::chrono::microseconds (micros (rng)));
        }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        std::mt19937 rng;
        std::atomic<int> reports { 0 };
    };
}

// Instances whose audio switches the limiter, destroyed by a host thread of their own
// at any moment of their latency reports, while a slow listener hears them: a report
// under way or still queued never reaches an instance that is gone (run under
// ThreadSanitizer in CI; AddressSanitizer saw such a report as a call on a half
// destroyed object).
TEST (HostThreads, InstancesDestroyedOnAHostThreadWhileTheyReportTheirLatency)
{
    std::mt19937 rng (5);
    int reports = 0;

    for (int round = 0; round < 8; ++round)
    {
        auto plugin = host::loadPlugin (48000.0, 64);
        ASSERT_NE (plugin, nullptr);
        auto* limiter = host::parameterNamed (*plugin, "Post Limiter");
        ASSERT_NE (limiter, nullptr);
        plugin->prepareToPlay (48000.0, 64);

        SlowLatencyListener listener ((unsigned) round);
        plugin->addListener (&listener);

        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        AudioThread audio ([&] (long n)
        {
            if (n % 4 == 0)
                limiter->setValueNotifyingHost (n % 8 == 0 ? 0.0f : 1.0f);

            buffer.clear();
            plugin->processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        });

        // A switch every 4 blocks: between 4 and 40 of them, so that the instance goes
        // at a different moment of its reports each round.
        std::uniform_int_distribution<long> blocksToPlay (16, 160);
        ASSERT_TRUE (audio.play (blocksToPlay (rng))) << "round " << round << ": the audio thread never ran";

        // The host hands the instance to a thread of its own, while its message loop
        // goes on (JUCE's hosting cleans up on it). The listener stays to the end: JUCE's
        // AudioProcessor counts its listeners unguarded as a report begins.
        std::atomic<bool> destroyed { false };
        std::thread hostThread ([&]
        {
            plugin->releaseResources();
            plugin.reset();
            destroyed = true;
        });

        EXPECT_TRUE (WaitFor::dispatchingUntil ([&] { return destroyed.load(); })) << "round " << round << ": never destroyed";
        hostThread.join();

        // What the hosting posted for the instance before it went reaches the host now.
        EXPECT_TRUE (WaitFor::everyPostedMessageDelivered());
        reports += listener.reports;
    }

    std::printf ("%s: %d latency reports heard\n", host::currentFormat().toRawUTF8(), reports);
}

namespace
{
    // Per thread name of this process, from /proc: voluntary context switches (wake-ups
    // after a wait) and nanoseconds on a processor.
    struct ThreadUse
    {
        long wakeUps = 0;
        long long cpuNanoseconds = 0;
    };

    std::map<std::string, ThreadUse> useByThreadName()
    {
        std::map<std::string, ThreadUse> use;
        const juce::File tasks ("/proc/self/task");

        for (const auto& task : tasks.findChildFiles (juce::File::findDirectories, false))
        {
            auto& entry = use[task.getChildFile ("comm").loadFileAsString().trim().toStdString()];
            entry.cpuNanoseconds += task.getChildFile ("schedstat").loadFileAsString().upToFirstOccurrenceOf (" ", false, false).getLargeIntValue();
            juce::StringArray lines;
            lines.addLines (task.getChildFile ("status").loadFileAsString());

            for (const auto& line : lines)
                if (line.startsWith ("voluntary_ctxt_switches:"))
                    entry.wakeUps += (long) line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
        }

        return use;
    }
}

// Sixteen instances loaded and prepared, and no audio: once they have been quiet for a
// while, the plug-in's own threads (its cart worker) wake a few times a second at most.
// The test waits for a number of the worker's wake-ups and times them, so that a busy
// machine, which only makes them come later, cannot fail it. Every thread's use
// meanwhile is printed, JUCE's own among them.
TEST (HostThreads, SixteenInstancesWithoutAudioLeaveThePlugInsThreadsAsleep)
{
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;

    for (int i = 0; i < 16; ++i)
    {
        instances.push_back (host::loadPlugin (48000.0, 512));
        ASSERT_NE (instances.back(), nullptr);
        instances.back()->prepareToPlay (48000.0, 512);
    }

    // The worker counts a prepare as audio about to start for a second after it: quiet
    // means longer ago than that, however busy the machine.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);

    const char* const worker = "Wobble carts";
    const auto before = useByThreadName();
    ASSERT_EQ (before.count (worker), 1u) << "the plug-in's worker is running";

    // Eight wake-ups span seven whole waits (the first may end a wait begun while the
    // prepares were recent): five a second at most gives them 1.4 s at least.
    const long wakeUps = 8;
    const auto start = std::chrono::steady_clock::now();
    const bool woke = WaitFor::until ([&] { return useByThreadName()[worker].wakeUps >= before.at (worker).wakeUps + wakeUps; },
                                      [] { std::this_thread::sleep_for (std::chrono::milliseconds (20)); },
                                      WaitFor::generousBound);
    const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    auto after = useByThreadName();

    for (const auto& [name, use] : after)
    {
        const auto earlier = before.count (name) > 0 ? before.at (name) : ThreadUse {};
        std::printf ("%s: %-28s %6.1f wake-ups a second, %7.4f %% of a core\n", host::currentFormat().toRawUTF8(), name.c_str(),
                     (double) (use.wakeUps - earlier.wakeUps) / elapsed, (double) (use.cpuNanoseconds - earlier.cpuNanoseconds) / elapsed / 1.0e9 * 100.0);
    }

    EXPECT_TRUE (woke) << "the worker never woke: it should still look now and then";
    EXPECT_GE (elapsed, (double) (wakeUps - 1) / 5.0) << "the worker woke " << wakeUps << " times in " << elapsed << " s";

    for (auto& instance : instances)
        instance->releaseResources();
}
