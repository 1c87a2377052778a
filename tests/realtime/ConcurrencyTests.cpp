// State loads, randomise and reset on one thread while another processes audio,
// as a host and the editor do. Run under ThreadSanitizer in CI; on its own it
// checks that the audio stays finite and every slot ends up with a registered kind.

#include "support/EngineDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace EngineDriver;

TEST (Threads, StateChangesWhileAudioRuns)
{
    WobblecrankAudioProcessor processor;
    *processor.feedbackParam = -6.0f;
    processor.prepareToPlay (48000.0, 128);

    std::atomic<bool> done { false };
    std::atomic<long> blocks { 0 };
    std::atomic<bool> finite { true };

    std::thread audio ([&]
    {
        Host host (48000.0, 1);

        while (! done.load())
        {
            if (! std::isfinite (host.run (processor, 128, Signal::loudNoise)))
                finite = false;

            ++blocks;
        }
    });

    juce::MemoryBlock saved;

    for (int round = 0; round < 60; ++round)
    {
        switch (round % 4)
        {
            case 0:  processor.randomiseParameters(); break;
            case 1:  processor.getStateInformation (saved); break;
            case 2:  processor.resetAllToDefault(); break;
            default: processor.setStateInformation (saved.getData(), (int) saved.getSize()); break;
        }

        // Let the audio thread see each change (bounded, so a stuck thread fails the test).
        const long seen = blocks.load();
        for (int wait = 0; wait < 2000 && blocks.load() < seen + 2; ++wait)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    done = true;
    audio.join();

    EXPECT_TRUE (finite.load());
    EXPECT_GT (blocks.load(), 60);

    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ (processor.getCartFactory().count (processor.getLoadedCartTypeId (slot)), 1u);
}
