// Cost of the engine at 48 kHz stereo in 16-sample sub-blocks, as nanoseconds per
// stereo frame and per cent of one core. Ends with a table of every result.

#include "BenchmarkSetup.h"

#include "carts/PitchCart.h"
#include "carts/TiltCart.h"
#include "dsp/EllipticalBrickwall.h"
#include "dsp/Lanes.h"
#include "dsp/StoreMemory.h"

#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace Bench;

    constexpr int framesPerIteration = 1024;

    // One processor for the registry and the stages that are measured alone.
    WobblecrankAudioProcessor& sharedProcessor()
    {
        static WobblecrankAudioProcessor processor;
        return processor;
    }

    void setFrames (benchmark::State& state, double frames)
    {
        state.counters["frames"] = frames;
        state.SetItemsProcessed (state.iterations() * (int64_t) frames);
    }

    void cartKind (benchmark::State& state, CartTypeId id)
    {
        CartPair pair (sharedProcessor(), id);
        pair.run (48000);

        for (auto _ : state)
            pair.run (framesPerIteration);

        setFrames (state, framesPerIteration);
    }

    // Both channels of the main filter, engaged (low-pass at 1 kHz).
    void mainFilter (benchmark::State& state)
    {
        auto& processor = sharedProcessor();
        processor.prepareToPlay (sampleRate, subBlockSize);
        std::array<std::vector<float>, 2> signal { noise (48000, 3), noise (48000, 4) };
        std::array<std::vector<float>, 2> blocks { std::vector<float> (subBlockSize), std::vector<float> (subBlockSize) };
        float* channels[2] { blocks[0].data(), blocks[1].data() };
        size_t position = 0;

        for (auto _ : state)
        {
            for (int done = 0; done < framesPerIteration; done += subBlockSize)
            {
                position = position + subBlockSize > signal[0].size() ? 0 : position + subBlockSize;

                for (int c = 0; c < 2; ++c)
                    std::copy_n (signal[(size_t) c].data() + position, subBlockSize, channels[c]);

                processor.applyMainFilter (subBlockSize, 2, channels, 1000.0f, 1.0f);
            }

            benchmark::DoNotOptimize (channels[0]);
        }

        setFrames (state, framesPerIteration);
    }

    // The feedback loop's brickwall on both channels, in each build this processor can run.
    void feedbackBrickwall (benchmark::State& state, EllipticalBrickwall::Kernel kernel)
    {
        EllipticalBrickwall left (sampleRate, 1), right (sampleRate, 1);
        std::array<std::vector<float>, 2> signal { noise (48000, 7), noise (48000, 8) };
        std::array<std::vector<float>, 2> blocks { std::vector<float> (subBlockSize), std::vector<float> (subBlockSize) };
        size_t position = 0;

        for (auto _ : state)
        {
            for (int done = 0; done < framesPerIteration; done += subBlockSize)
            {
                position = position + subBlockSize > signal[0].size() ? 0 : position + subBlockSize;
                EllipticalBrickwall::processPair (left, right, subBlockSize, signal[0].data() + position, signal[1].data() + position,
                                                  blocks[0].data(), blocks[1].data(), 2.0f, true, kernel);
            }

            benchmark::DoNotOptimize (blocks[0].data());
        }

        setFrames (state, framesPerIteration);
    }

    // One slot's three-band split on both channels, side by side as the engine runs them.
    void bandSplit (benchmark::State& state)
    {
        auto& processor = sharedProcessor();
        BlockRunner warmUp (processor, 512);   // prepares and builds the slots' carts
        std::array<std::vector<float>, 2> signal { noise (48000, 5), noise (48000, 6) };
        std::array<std::vector<float>, 2> blocks { std::vector<float> (subBlockSize), std::vector<float> (subBlockSize) };
        float* outputs[2] { blocks[0].data(), blocks[1].data() };
        const int slots[2] { 0, 0 };
        size_t position = 0;

        for (auto _ : state)
        {
            for (int done = 0; done < framesPerIteration; done += subBlockSize)
            {
                position = position + subBlockSize > signal[0].size() ? 0 : position + subBlockSize;
                const float* inputs[2] { signal[0].data() + position, signal[1].data() + position };
                processor.splitBands (slots, 0, 2, subBlockSize, inputs, outputs);
            }

            benchmark::DoNotOptimize (outputs[0]);
        }

        setFrames (state, framesPerIteration);
    }

    void wholeBlock (benchmark::State& state, ChainSetup setup, std::array<CartTypeId, 3> heavyCarts)
    {
        const int blockSize = (int) state.range (0);
        auto processor = std::make_unique<WobblecrankAudioProcessor>();
        configure (*processor, setup, heavyCarts);
        BlockRunner runner (*processor, blockSize);
        const int blocksPerIteration = std::max (1, framesPerIteration / blockSize);

        for (auto _ : state)
            for (int b = 0; b < blocksPerIteration; ++b)
                runner.run();

        setFrames (state, blocksPerIteration * blockSize);
    }

    // Cart changes and state loads, in blocks of 64 at 48 kHz: the processBlock that
    // swaps the new carts in. They are made between blocks, on this thread (the
    // message thread, as the editor's choices and state loads make them), and that
    // is not part of the time: the audio thread's block is.
    constexpr int changeBlockSize = 64;
    constexpr int changesMeasured = 40;

    void timeTheBlock (benchmark::State& state, BlockRunner& runner, std::vector<double>& times)
    {
        const double seconds = runner.timedRun();
        state.SetIterationTime (seconds);
        times.push_back (seconds);
    }

    // The machine is shared: the median beside the mean and the longest shows what a
    // stray interruption added.
    void reportChanges (benchmark::State& state, std::vector<double> times)
    {
        std::sort (times.begin(), times.end());
        state.counters["median ms"] = times[times.size() / 2] * 1000.0;
        state.counters["longest ms"] = times.back() * 1000.0;
        state.counters["change"] = 1.0;
    }

    // A kind into slot 2 in place of the empty cart, or out of it back to the empty cart.
    void cartChange (benchmark::State& state, CartTypeId id, bool into)
    {
        auto processor = std::make_unique<WobblecrankAudioProcessor>();
        BlockRunner runner (*processor, changeBlockSize);
        auto& select = *processor->selectParam (1);
        const int kind = choiceForKind (*processor, 1, id), empty = choiceForKind (*processor, 1, 0);
        std::vector<double> times;

        for (auto _ : state)
        {
            select = into ? empty : kind;

            for (int block = 0; block < 8; ++block)
                runner.run();

            select = into ? kind : empty;
            timeTheBlock (state, runner, times);
        }

        reportChanges (state, times);
    }

    // A state with the heavy carts loaded again: fresh carts for every slot.
    void stateLoad (benchmark::State& state, std::array<CartTypeId, 3> heavyCarts)
    {
        auto processor = std::make_unique<WobblecrankAudioProcessor>();
        configure (*processor, ChainSetup::heavy, heavyCarts);
        BlockRunner runner (*processor, changeBlockSize);
        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        std::vector<double> times;

        for (auto _ : state)
        {
            for (int block = 0; block < 8; ++block)
                runner.run();

            processor->setStateInformation (saved.getData(), (int) saved.getSize());
            timeTheBlock (state, runner, times);
        }

        reportChanges (state, times);
    }

    // Making and preparing a slot's two instances of a kind at 48 kHz: what a change
    // that arrives on the audio thread waits for, besides the worker's period.
    void cartMaking (benchmark::State& state, CartTypeId id)
    {
        const auto& make = sharedProcessor().getCartFactory().at (id);

        for (auto _ : state)
        {
            std::array<std::shared_ptr<HardCart>, 2> carts;

            for (auto& cart : carts)
            {
                cart = make();
                cart->prepare (static_cast<float> (sampleRate), subBlockSize);
            }

            benchmark::DoNotOptimize (carts[1].get());
        }
    }

    // Making the Pitch cart's pair at a rate, as a builder does away from the audio thread.
    // "fresh memory": memory the process has never had (every pair made is kept to the end
    // of the run, and nothing idle is left to reuse), as for the first Pitch cart in a
    // session. "reusing": each pair is freed before the next is made, as when a slot
    // leaves the Pitch cart and it is chosen again, there or in another instance.
    constexpr int pitchPairsMade = 20;

    std::array<std::shared_ptr<HardCart>, 2> makePitchPair (double rate)
    {
        const auto& make = sharedProcessor().getCartFactory().at (PitchCart::typeId);
        std::array<std::shared_ptr<HardCart>, 2> pair;

        for (auto& cart : pair)
        {
            cart = make();
            cart->prepare (static_cast<float> (rate), subBlockSize);
        }

        return pair;
    }

    void pitchPairMaking (benchmark::State& state, double rate, bool fresh)
    {
        std::vector<std::array<std::shared_ptr<HardCart>, 2>> kept;
        std::vector<double> times;

        if (fresh)
            StoreMemory::releaseIdle();
        else
            makePitchPair (rate);

        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            auto pair = makePitchPair (rate);
            const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime (seconds);
            times.push_back (seconds);

            if (fresh)
                kept.push_back (std::move (pair));
        }

        std::sort (times.begin(), times.end());
        state.counters["median ms"] = times[times.size() / 2] * 1000.0;
        state.counters["longest ms"] = times.back() * 1000.0;
        state.counters["made"] = 1.0;
    }

    // What the machine itself asks for memory the process never had: mapping as many
    // bytes as a Pitch pair holds, in huge pages, and writing every page once. The
    // "fresh memory" rows above cost this plus the making of the pair.
    void firstTouch (benchmark::State& state, std::size_t bytes)
    {
        constexpr std::size_t page = std::size_t { 2 } << 20;
        std::vector<std::pair<void*, std::size_t>> kept;
        std::vector<double> times;

        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            const std::size_t length = bytes + page;
            void* mapped = mmap (nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            auto* aligned = reinterpret_cast<char*> ((reinterpret_cast<std::uintptr_t> (mapped) + page - 1) & ~(page - 1));
            madvise (aligned, bytes, MADV_HUGEPAGE);
            std::memset (aligned, 0, bytes);
            const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime (seconds);
            times.push_back (seconds);
            kept.emplace_back (mapped, length);
        }

        for (const auto& [mapped, length] : kept)
            munmap (mapped, length);

        std::sort (times.begin(), times.end());
        state.counters["median ms"] = times[times.size() / 2] * 1000.0;
        state.counters["longest ms"] = times.back() * 1000.0;
        state.counters["made"] = 1.0;
    }

    // The audio thread's blocks after leaving a cart (the Pitch cart, whose stores are
    // large) at 192 kHz in host blocks of 16 samples (0.083 ms each). A thread of its own
    // plays them in real time; this one, the message thread, chooses the cart for slot 2
    // and, once it has played for a while, the empty cart. The pair left behind is freed
    // as in the plug-in, by the next builder: the shared worker. Each iteration times the
    // 400 blocks after the block that swapped the empty cart in.
    constexpr double leavingRate = 192000.0;
    constexpr int leavingBlockSize = 16;
    constexpr int blocksAfterLeaving = 400;
    constexpr int leavesMeasured = 30;

    void leavingCart (benchmark::State& state, CartTypeId id)
    {
        auto processor = std::make_unique<WobblecrankAudioProcessor>();
        processor->prepareToPlay (leavingRate, leavingBlockSize);
        auto& select = *processor->selectParam (1);
        const int kind = choiceForKind (*processor, 1, id), empty = choiceForKind (*processor, 1, 0);

        std::atomic<bool> stop { false }, armed { false }, captured { false }, realTime { false };
        std::atomic<CartTypeId> loaded { 0 };
        std::vector<double> capture ((size_t) blocksAfterLeaving);

        std::thread audio ([&]
        {
            // At a real-time priority, as hosts run their audio threads, where the system
            // allows it: other jobs on the machine then cannot hold the thread up.
            sched_param priority {};
            priority.sched_priority = 10;
            realTime = pthread_setschedparam (pthread_self(), SCHED_FIFO, &priority) == 0;

            const auto signal = noise (48000, 9);
            juce::AudioBuffer<float> buffer (2, leavingBlockSize);
            juce::MidiBuffer midi;
            const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
                std::chrono::duration<double> (leavingBlockSize / leavingRate));
            auto next = std::chrono::steady_clock::now();
            size_t position = 0;
            int capturing = -1;
            CartTypeId before = 0;

            while (! stop.load (std::memory_order_relaxed))
            {
                position = position + leavingBlockSize > signal.size() ? 0 : position + leavingBlockSize;

                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom (c, 0, signal.data() + position, leavingBlockSize);

                const auto start = std::chrono::steady_clock::now();
                processor->processBlock (buffer, midi);
                const auto end = std::chrono::steady_clock::now();
                const auto now = processor->getLoadedCartTypeId (1);

                if (capturing >= 0)
                {
                    capture[(size_t) capturing++] = std::chrono::duration<double> (end - start).count();

                    if (capturing == blocksAfterLeaving)
                    {
                        capturing = -1;
                        captured.store (true);
                    }
                }
                else if (before == id && now == 0 && armed.exchange (false))
                {
                    capturing = 0;
                }

                before = now;
                loaded.store (now);

                // In time, as a sound card asks; a late block is followed at once.
                next = std::max (next + period, end);

                while (std::chrono::steady_clock::now() < next)
                    ;
            }
        });

        auto waitFor = [] (auto&& done)
        {
            while (! done())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        };

        std::vector<double> all;
        double longest = 0.0;
        int overDeadline = 0;

        for (auto _ : state)
        {
            select = kind;
            waitFor ([&] { return loaded.load() == id; });
            std::this_thread::sleep_for (std::chrono::milliseconds (100));

            captured = false;
            armed = true;
            select = empty;
            waitFor ([&] { return captured.load(); });

            const double switchLongest = *std::max_element (capture.begin(), capture.end());
            state.SetIterationTime (switchLongest);
            longest = std::max (longest, switchLongest);

            for (double t : capture)
                overDeadline += t > leavingBlockSize / leavingRate ? 1 : 0;

            all.insert (all.end(), capture.begin(), capture.end());
        }

        stop = true;
        audio.join();

        std::sort (all.begin(), all.end());
        state.counters["median ms"] = all[all.size() / 2] * 1000.0;
        state.counters["longest ms"] = longest * 1000.0;
        state.counters["over deadline"] = overDeadline;
        state.counters["real-time"] = realTime ? 1.0 : 0.0;
        state.counters["after leaving"] = 1.0;
    }

    // Eight instances, each on an audio thread of its own playing blocks of 64 at 48 kHz
    // in real time, whose host automates slot 2 into the Pitch cart at the same block:
    // the time until the last of them plays it. The changes are made by the shared
    // worker; then every slot goes back to the empty cart for the next iteration. The
    // first iteration meets memory the process never had; the later ones reuse it.
    constexpr int automatedInstances = 8;
    constexpr int automatedChanges = 12;

    void automatedChangeIntoPitch (benchmark::State& state)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 64;
        std::vector<std::unique_ptr<WobblecrankAudioProcessor>> instances;
        StoreMemory::releaseIdle();

        for (int i = 0; i < automatedInstances; ++i)
        {
            instances.push_back (std::make_unique<WobblecrankAudioProcessor>());
            instances.back()->prepareToPlay (rate, blockSize);
        }

        const int pitch = choiceForKind (*instances[0], 1, PitchCart::typeId), empty = choiceForKind (*instances[0], 1, 0);
        std::atomic<int> wanted { empty };
        std::atomic<bool> stop { false };
        std::vector<std::thread> audio;

        for (auto& instance : instances)
            audio.emplace_back ([&, processor = instance.get()]
            {
                const auto signal = noise (48000, 11);
                juce::AudioBuffer<float> buffer (2, blockSize);
                juce::MidiBuffer midi;
                auto& select = *processor->selectParam (1);
                const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
                    std::chrono::duration<double> (blockSize / rate));
                auto next = std::chrono::steady_clock::now();
                size_t position = 0;

                while (! stop.load())
                {
                    // Host automation arrives on the audio thread, before the block.
                    if (const int choice = wanted.load(); select.getIndex() != choice)
                        select.setValueNotifyingHost (select.convertTo0to1 ((float) choice));

                    position = position + blockSize > signal.size() ? 0 : position + blockSize;

                    for (int c = 0; c < 2; ++c)
                        buffer.copyFrom (c, 0, signal.data() + position, blockSize);

                    processor->processBlock (buffer, midi);
                    next += period;
                    std::this_thread::sleep_until (next);
                }
            });

        auto allPlay = [&] (CartTypeId id)
        {
            for (auto& instance : instances)
                if (instance->getLoadedCartTypeId (1) != id)
                    return false;

            return true;
        };

        std::vector<double> times;

        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            wanted = pitch;

            while (! allPlay (PitchCart::typeId))
                std::this_thread::sleep_for (std::chrono::microseconds (100));

            const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime (seconds);
            times.push_back (seconds);

            wanted = empty;

            while (! allPlay (0))
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }

        stop = true;

        for (auto& thread : audio)
            thread.join();

        state.counters["first ms"] = times.front() * 1000.0;
        std::sort (times.begin() + 1, times.end());
        state.counters["median ms"] = times[1 + (times.size() - 1) / 2] * 1000.0;
        state.counters["longest ms"] = times.back() * 1000.0;
    }

    // The block in which new Pitch carts first play, beside the same carts' later blocks.
    // One audio thread plays every instance's blocks of 64 at 48 kHz in real time, as a
    // host with one audio thread does, at a real-time priority where the system allows
    // it. It automates slot 2 of every instance into the Pitch cart in one block; the
    // worker makes the pairs, and the block after the last is made takes them all: the
    // landing block. Then the same carts play on; the ordinary blocks are the last of
    // those. Then every slot goes back to the empty cart, and the worker frees the pairs
    // for the next landing to reuse. Times are the audio thread's CPU time for a block
    // of every instance: what others on the machine do is not counted.
    constexpr int landingCycles = 20;
    constexpr int blocksAfterLanding = 200;
    constexpr int ordinaryBlocks = 50;   // the last of those

    double threadSeconds() noexcept
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
    }

    struct LandingCycle
    {
        double landing = 0.0, ordinaryMedian = 0.0;
        bool allLanded = false;
    };

    void landingBlock (benchmark::State& state, int numInstances, bool landing)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 64;
        std::vector<std::unique_ptr<WobblecrankAudioProcessor>> instances;
        std::atomic<int> madeForPitch { 0 };

        for (int i = 0; i < numInstances; ++i)
        {
            instances.push_back (std::make_unique<WobblecrankAudioProcessor>());
            instances.back()->prepareToPlay (rate, blockSize);
            instances.back()->setCartsBeingMadeObserver ([&] (int slot, CartTypeId kind)
            {
                if (slot == 1 && kind == PitchCart::typeId)
                    ++madeForPitch;
            });
        }

        const int pitch = choiceForKind (*instances[0], 1, PitchCart::typeId), empty = choiceForKind (*instances[0], 1, 0);

        // 0: idle; 1: a cycle asked for; 2: the pairs are asked for; 3: all made, land them.
        std::atomic<int> phase { 0 };
        std::atomic<bool> stop { false }, realTime { false };
        LandingCycle result;

        std::thread audio ([&]
        {
            sched_param priority {};
            priority.sched_priority = 10;
            realTime = pthread_setschedparam (pthread_self(), SCHED_FIFO, &priority) == 0;

            // On one core, as a host pins its audio thread: a block that follows a move to
            // another core would find cold caches, whatever it plays.
            cpu_set_t here;
            CPU_ZERO (&here);
            CPU_SET (sched_getcpu(), &here);
            pthread_setaffinity_np (pthread_self(), sizeof (here), &here);

            const auto signal = noise (48000, 13);
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
                std::chrono::duration<double> (blockSize / rate));
            auto next = std::chrono::steady_clock::now();
            size_t position = 0;
            std::vector<double> ordinary;
            ordinary.reserve (blocksAfterLanding);

            // Every instance's block; the audio thread's CPU time for it.
            auto block = [&]
            {
                position = position + blockSize > signal.size() ? 0 : position + blockSize;
                const double start = threadSeconds();

                for (auto& instance : instances)
                {
                    for (int c = 0; c < 2; ++c)
                        buffer.copyFrom (c, 0, signal.data() + position, blockSize);

                    instance->processBlock (buffer, midi);
                }

                const double seconds = threadSeconds() - start;
                next = std::max (next + period, std::chrono::steady_clock::now());
                std::this_thread::sleep_until (next);
                return seconds;
            };

            auto automate = [&] (int choice)
            {
                // Host automation arrives on the audio thread, before the block.
                for (auto& instance : instances)
                {
                    auto& select = *instance->selectParam (1);
                    select.setValueNotifyingHost (select.convertTo0to1 ((float) choice));
                }
            };

            auto allPlay = [&] (CartTypeId id)
            {
                for (auto& instance : instances)
                    if (instance->getLoadedCartTypeId (1) != id)
                        return false;

                return true;
            };

            while (! stop.load())
            {
                if (phase.load() != 1)
                {
                    block();
                    continue;
                }

                automate (pitch);
                phase = 2;
                block();

                // No block until every pair is made, so that one block takes them all.
                while (phase.load() != 3)
                    std::this_thread::sleep_for (std::chrono::microseconds (50));

                next = std::chrono::steady_clock::now();
                result.landing = block();
                result.allLanded = allPlay (PitchCart::typeId);
                ordinary.clear();

                for (int b = 0; b < blocksAfterLanding; ++b)
                    ordinary.push_back (block());

                std::sort (ordinary.end() - ordinaryBlocks, ordinary.end());
                result.ordinaryMedian = ordinary[(size_t) (blocksAfterLanding - ordinaryBlocks / 2)];

                // Back to the empty cart; the worker frees the Pitch pairs meanwhile.
                automate (empty);

                while (! allPlay (0))
                    block();

                for (int b = 0; b < 100; ++b)
                    block();

                phase = 0;
            }
        });

        std::vector<double> landings, ordinaries;

        for (auto _ : state)
        {
            madeForPitch = 0;
            phase = 1;

            while (phase.load() != 2 || madeForPitch.load() < numInstances)
                std::this_thread::sleep_for (std::chrono::microseconds (100));

            // Each instance's builder holds its lock until its pair is offered.
            for (auto& instance : instances)
                instance->setCartsBeingMadeObserver ([&] (int slot, CartTypeId kind)
                {
                    if (slot == 1 && kind == PitchCart::typeId)
                        ++madeForPitch;
                });

            phase = 3;

            while (phase.load() != 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            if (! result.allLanded)
            {
                state.SkipWithError ("the new carts did not all land in one block");
                break;
            }

            landings.push_back (result.landing);
            ordinaries.push_back (result.ordinaryMedian);
            state.SetIterationTime (landing ? result.landing : result.ordinaryMedian);
        }

        stop = true;
        audio.join();

        if (landings.empty())
            return;

        auto median = [] (std::vector<double> v) { std::sort (v.begin(), v.end()); return v[v.size() / 2]; };
        const auto& measured = landing ? landings : ordinaries;
        state.counters["median us"] = median (measured) * 1.0e6;
        state.counters["longest us"] = *std::max_element (measured.begin(), measured.end()) * 1.0e6;
        state.counters["landing / ordinary"] = median (landings) / median (ordinaries);
        state.counters["real-time"] = realTime ? 1.0 : 0.0;
        state.counters["landing"] = 1.0;
    }

    // Prints the usual console lines, then one table of every result.
    class TableReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            for (const auto& run : runs)
            {
                if (run.error_occurred || run.run_type != Run::RT_Iteration)
                    continue;

                // Manual time: the mean of the timed iterations, in the run's unit.
                const double meanMs = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier (run.time_unit) * 1.0e3;

                if (run.counters.count ("made") != 0)
                {
                    made.push_back ({ run.benchmark_name(), meanMs, run.counters.at ("median ms").value,
                                      run.counters.at ("longest ms").value });
                    continue;
                }

                if (run.counters.count ("landing") != 0)
                {
                    landings.push_back ({ run.benchmark_name(), run.counters.at ("median us").value, run.counters.at ("longest us").value,
                                          run.counters.at ("landing / ordinary").value, run.counters.at ("real-time").value != 0.0 });
                    continue;
                }

                if (run.counters.count ("after leaving") != 0)
                {
                    afterLeaving.push_back ({ run.benchmark_name(), run.counters.at ("median ms").value,
                                              run.counters.at ("longest ms").value, run.counters.at ("over deadline").value,
                                              run.counters.at ("real-time").value != 0.0 });
                    continue;
                }

                if (run.counters.count ("change") != 0)
                {
                    changes.push_back ({ run.benchmark_name(), meanMs, run.counters.at ("median ms").value,
                                         run.counters.at ("longest ms").value });
                    continue;
                }

                const auto frames = run.counters.find ("frames");

                if (frames == run.counters.end())
                    continue;

                // The adjusted time is per iteration, in the run's time unit.
                const double seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier (run.time_unit);
                const double nsPerFrame = seconds * 1.0e9 / frames->second.value;
                rows.push_back ({ run.benchmark_name(), nsPerFrame, nsPerFrame * sampleRate * 1.0e-9 * 100.0 });
            }
        }

        void Finalize() override
        {
            ConsoleReporter::Finalize();
            std::printf ("\n| measured | ns per stereo frame | %% of one core at 48 kHz |\n|---|---:|---:|\n");

            for (const auto& row : rows)
                std::printf ("| %s | %.1f | %.3f |\n", row.name.c_str(), row.nsPerFrame, row.percentOfCore);

            if (! changes.empty())
            {
                // 64 samples at 48 kHz are 1.333 ms.
                std::printf ("\n| block that changes carts (64 samples, 48 kHz) | mean ms | median ms | longest ms | mean, %% of the block's time |\n"
                             "|---|---:|---:|---:|---:|\n");

                for (const auto& change : changes)
                    std::printf ("| %s | %.4f | %.4f | %.4f | %.1f |\n", change.name.c_str(), change.meanMs, change.medianMs,
                                 change.longestMs, change.meanMs / (changeBlockSize * 1.0e3 / sampleRate) * 100.0);
            }

            if (! made.empty())
            {
                std::printf ("\n| making the Pitch cart's pair | mean ms | median ms | longest ms |\n|---|---:|---:|---:|\n");

                for (const auto& row : made)
                    std::printf ("| %s | %.3f | %.3f | %.3f |\n", row.name.c_str(), row.meanMs, row.medianMs, row.longestMs);
            }

            if (! afterLeaving.empty())
            {
                std::printf ("\n| %d blocks after each of %d switches (16 samples, 192 kHz, 0.083 ms) | median ms | longest ms | over 0.083 ms |\n"
                             "|---|---:|---:|---:|\n", blocksAfterLeaving, leavesMeasured);

                for (const auto& row : afterLeaving)
                    std::printf ("| %s%s | %.4f | %.4f | %.0f |\n", row.name.c_str(), row.realTime ? "" : " (normal priority)",
                                 row.medianMs, row.longestMs, row.overDeadline);
            }

            if (! landings.empty())
            {
                // 64 samples at 48 kHz are 1333 us.
                std::printf ("\n| Pitch carts' first block and later ones (64 samples, 48 kHz, all instances, CPU time) | median us | longest us | landing / ordinary, medians |\n"
                             "|---|---:|---:|---:|\n");

                for (const auto& row : landings)
                    std::printf ("| %s%s | %.1f | %.1f | %.2f |\n", row.name.c_str(), row.realTime ? "" : " (normal priority)",
                                 row.medianUs, row.longestUs, row.ratio);
            }
        }

    private:
        struct Row
        {
            std::string name;
            double nsPerFrame, percentOfCore;
        };

        std::vector<Row> rows;

        struct Change
        {
            std::string name;
            double meanMs, medianMs, longestMs;
        };

        std::vector<Change> changes, made;

        struct AfterLeaving
        {
            std::string name;
            double medianMs, longestMs, overDeadline;
            bool realTime;
        };

        std::vector<AfterLeaving> afterLeaving;

        struct Landing
        {
            std::string name;
            double medianUs, longestUs, ratio;
            bool realTime;
        };

        std::vector<Landing> landings;
    };
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);

    auto& processor = sharedProcessor();

    for (auto id : cartKinds (processor))
        benchmark::RegisterBenchmark (("cart/" + cartName (processor, id)).c_str(), cartKind, id);

    benchmark::RegisterBenchmark ("main filter", mainFilter);
    benchmark::RegisterBenchmark ("band split", bandSplit);
    benchmark::RegisterBenchmark ("feedback brickwall/plain", feedbackBrickwall, EllipticalBrickwall::Kernel::plain);

    if (Lanes::hasWideVectors())
        benchmark::RegisterBenchmark ("feedback brickwall/wide", feedbackBrickwall, EllipticalBrickwall::Kernel::wide);

    if (Lanes::hasManyRegisters())
        benchmark::RegisterBenchmark ("feedback brickwall/wide, many registers", feedbackBrickwall, EllipticalBrickwall::Kernel::wideManyRegisters);

    const auto heavy = heavyCarts (processor, argc, argv);
    std::printf ("Heaviest carts: %s, %s, %s\n", cartName (processor, heavy[0]).c_str(),
                 cartName (processor, heavy[1]).c_str(), cartName (processor, heavy[2]).c_str());

    for (auto setup : { ChainSetup::defaults, ChainSetup::heavy, ChainSetup::heavyMidSideInFeedback })
        benchmark::RegisterBenchmark ((std::string ("processBlock/") + setupName (setup)).c_str(), wholeBlock, setup, heavy)
            ->Arg (16)->Arg (64)->Arg (512);

    for (auto id : cartKinds (processor))
    {
        if (id == 0)
            continue;

        for (bool into : { true, false })
            benchmark::RegisterBenchmark (((into ? "cart change/into " : "cart change/out of ") + cartName (processor, id)).c_str(),
                                          cartChange, id, into)
                ->UseManualTime()->Iterations (changesMeasured)->Unit (benchmark::kMicrosecond);
    }

    for (auto id : cartKinds (processor))
        benchmark::RegisterBenchmark (("cart made/" + cartName (processor, id)).c_str(), cartMaking, id)
            ->Unit (benchmark::kMillisecond);

    benchmark::RegisterBenchmark ("state load/heavy", stateLoad, heavy)
        ->UseManualTime()->Iterations (changesMeasured)->Unit (benchmark::kMicrosecond);

    for (double rate : { 48000.0, 192000.0 })
        for (bool fresh : { true, false })
            benchmark::RegisterBenchmark ((std::string ("pitch pair made/") + (rate > 100000.0 ? "192" : "48") + " kHz, "
                                           + (fresh ? "fresh memory" : "reusing")).c_str(), pitchPairMaking, rate, fresh)
                ->UseManualTime()->Iterations (pitchPairsMade)->Unit (benchmark::kMillisecond);

    // A pair's memory: two stores and two window memories, in whole pages.
    for (auto [name, mebibytes] : { std::pair { "first touch of fresh memory/5 MiB (a pair at 48 kHz)", 5 },
                                    std::pair { "first touch of fresh memory/14 MiB (a pair at 192 kHz)", 14 } })
        benchmark::RegisterBenchmark (name, firstTouch, (std::size_t) mebibytes << 20)
            ->UseManualTime()->Iterations (pitchPairsMade)->Unit (benchmark::kMillisecond);

    benchmark::RegisterBenchmark ("automated change into Pitch/8 instances, 48 kHz", automatedChangeIntoPitch)
        ->UseManualTime()->Iterations (automatedChanges)->Unit (benchmark::kMillisecond);

    for (int instances : { 1, 8 })
        for (bool landing : { true, false })
            benchmark::RegisterBenchmark ((std::string ("Pitch landing/") + std::to_string (instances) + (instances == 1 ? " instance, " : " instances, ")
                                           + (landing ? "landing block" : "ordinary block")).c_str(), landingBlock, instances, landing)
                ->UseManualTime()->Iterations (landingCycles)->Unit (benchmark::kMicrosecond);

    // The Tilt cart, whose memory is small, for comparison: what the machine does anyway.
    for (CartTypeId id : { PitchCart::typeId, TiltCart::typeId })
        benchmark::RegisterBenchmark (("blocks after leaving/" + cartName (processor, id) + ", 192 kHz, block 16").c_str(), leavingCart, id)
            ->UseManualTime()->Iterations (leavesMeasured)->Unit (benchmark::kMicrosecond);

    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
