// processBlock must not allocate after its first block, except in a block that
// rebuilds a slot's carts. This program counts the global allocations of the
// audio thread (AllocationCounter.h replaces operator new for the whole program).

#include "support/AllocationCounter.h"
#include "support/EngineDriver.h"

#include <gtest/gtest.h>

using namespace EngineDriver;

namespace
{
    // Changes every parameter except the cart selects, which would rebuild the slots.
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
}

TEST (RealTime, ProcessBlockAllocatesOnlyWhenItRebuildsCarts)
{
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
            for (int slot = 0; slot < 3; ++slot)
                *processor.selectParam (slot) = choiceFor (processor, slot, kinds[(k + (size_t) slot * 5) % kinds.size()]);

            // This block rebuilds the slots: it may allocate.
            host.run (processor, 512, Signal::loudNoise);

            const long before = AllocationCounter::count();

            for (int block = 0; block < 40; ++block)
            {
                automateAllButSelects (processor, host.rng);
                playHead.playing = block % 10 < 7;

                // Host blocks of any size, down to a single sample.
                const int n = 1 + (block * 97) % 512;
                host.run (processor, n, block % 2 == 0 ? Signal::loudNoise : Signal::fullScaleSquare, block % 8 == 7);
            }

            EXPECT_EQ (AllocationCounter::count(), before) << "carts from kind " << std::hex << kinds[k] << " at " << rate;
        }
    }

    processor.setPlayHead (nullptr);
}

TEST (RealTime, AStateLoadRebuildsInOneBlockOnly)
{
    WobblecrankAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    Host host (48000.0, 2);

    juce::MemoryBlock state;
    processor.getStateInformation (state);

    for (int load = 0; load < 5; ++load)
    {
        processor.setStateInformation (state.getData(), (int) state.getSize());

        host.fill (256, Signal::loudNoise);
        const long beforeRebuild = AllocationCounter::count();
        host.process (processor);
        EXPECT_GT (AllocationCounter::count(), beforeRebuild) << "the loaded state rebuilds the slots";

        const long before = AllocationCounter::count();

        for (int block = 0; block < 20; ++block)
            host.run (processor, 256, Signal::loudNoise);

        EXPECT_EQ (AllocationCounter::count(), before);
    }
}
