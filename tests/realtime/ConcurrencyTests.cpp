// State loads, randomise, reset and cart choices on the message thread while another
// thread processes audio and automates cart selections and the limiter itself, as a
// host and the editor do. Run under ThreadSanitizer in CI; on its own it checks that
// the audio stays finite and every slot ends up playing the kind it selects.

#include "support/EngineDriver.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace EngineDriver;

TEST (Threads, StateChangesWhileAudioRuns)
{
    WobblecrankAudioProcessor processor;
    *processor.feedbackParam = -6.0f;
    processor.prepareToPlay (48000.0, 128);
    const auto kinds = allKinds (processor);

    std::atomic<bool> done { false };
    std::atomic<long> blocks { 0 };
    std::atomic<bool> finite { true };

    std::thread audio ([&]
    {
        Host host (48000.0, 1);
        std::uniform_int_distribution<size_t> anyKind (0, kinds.size() - 1);

        while (! done.load())
        {
            // Host automation arrives on the audio thread, before the block.
            if (blocks.load() % 7 == 3)
            {
                auto* select = processor.selectParam (2);
                select->setValueNotifyingHost (select->convertTo0to1 ((float) choiceFor (processor, 2, kinds[anyKind (host.rng)])));
            }

            if (blocks.load() % 11 == 5)
                processor.postLimiterParam->setValueNotifyingHost (processor.postLimiterParam->get() ? 0.0f : 1.0f);

            if (! std::isfinite (host.run (processor, 128, Signal::loudNoise)))
                finite = false;

            ++blocks;
        }
    });

    juce::MemoryBlock saved;
    std::mt19937 rng (7);
    std::uniform_int_distribution<size_t> anyKind (0, kinds.size() - 1);

    for (int round = 0; round < 80; ++round)
    {
        switch (round % 5)
        {
            case 0:  processor.randomiseParameters(); break;
            case 1:  processor.getStateInformation (saved); break;
            case 2:  processor.resetAllToDefault(); break;
            case 3:  processor.setStateInformation (saved.getData(), (int) saved.getSize()); break;
            default:
            {
                // A cart dropped on slot 1 in the editor.
                auto& select = *processor.selectParam (0);
                select.beginChangeGesture();
                select = choiceFor (processor, 0, kinds[1 + anyKind (rng) % (kinds.size() - 1)]);
                select.endChangeGesture();
                break;
            }
        }

        // Let the audio thread see each change, the message loop report the latency
        // (bounded, so a stuck thread fails the test).
        const long seen = blocks.load();
        EXPECT_TRUE (WaitFor::dispatchingUntil ([&] { return blocks.load() >= seen + 2; })) << "round " << round;
    }

    done = true;
    audio.join();

    EXPECT_TRUE (finite.load());
    EXPECT_GT (blocks.load(), 80);

    // With audio running again and nothing changing, every slot comes to play its selection.
    Host host (48000.0, 2);

    auto settled = [&processor]
    {
        for (int slot = 0; slot < 3; ++slot)
            if (processor.getLoadedCartTypeId (slot) != processor.getCartTypeIdInSlot (slot))
                return false;
        return true;
    };

    EXPECT_TRUE (WaitFor::sleepingUntil ([&]
    {
        host.run (processor, 128, Signal::loudNoise);
        return settled();
    }));
}
