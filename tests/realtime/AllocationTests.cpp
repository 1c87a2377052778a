// processBlock must not allocate after its first block, except in a block that
// rebuilds a slot's carts. This program counts the global allocations of the
// audio thread (AllocationCounter.h replaces operator new for the whole program).

#include "support/AllocationCounter.h"
#include "support/EngineDriver.h"

#include <gtest/gtest.h>

using namespace EngineDriver;

namespace
{
    class PlayingHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing);
            return info;
        }

        bool playing = true;
    };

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
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        std::mt19937 rng (1);
        long samples = 0;

        for (size_t k = 0; k < kinds.size(); ++k)
        {
            for (int slot = 0; slot < 3; ++slot)
                *processor.selectParam (slot) = choiceFor (processor, slot, kinds[(k + (size_t) slot * 5) % kinds.size()]);

            // This block rebuilds the slots: it may allocate.
            fill (buffer, 512, Signal::loudNoise, rng, samples, rate);
            processor.processBlock (buffer, midi);

            const long before = AllocationCounter::count();

            for (int block = 0; block < 40; ++block)
            {
                automateAllButSelects (processor, rng);
                playHead.playing = block % 10 < 7;

                // Host blocks of any size, down to a single sample.
                const int n = 1 + (block * 97) % 512;
                buffer.setSize (2, n, false, false, true);
                fill (buffer, n, block % 2 == 0 ? Signal::loudNoise : Signal::fullScaleSquare, rng, samples, rate);

                if (block % 8 == 7)
                    processor.processBlockBypassed (buffer, midi);
                else
                    processor.processBlock (buffer, midi);
            }

            EXPECT_EQ (AllocationCounter::count(), before) << "carts from kind " << std::hex << kinds[k] << " at " << rate;
            buffer.setSize (2, 512, false, false, true);
        }
    }

    processor.setPlayHead (nullptr);
}

TEST (RealTime, AStateLoadRebuildsInOneBlockOnly)
{
    WobblecrankAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    std::mt19937 rng (2);
    long samples = 0;

    juce::MemoryBlock state;
    processor.getStateInformation (state);

    for (int load = 0; load < 5; ++load)
    {
        processor.setStateInformation (state.getData(), (int) state.getSize());

        fill (buffer, 256, Signal::loudNoise, rng, samples, 48000.0);
        const long beforeRebuild = AllocationCounter::count();
        processor.processBlock (buffer, midi);
        EXPECT_GT (AllocationCounter::count(), beforeRebuild) << "the loaded state rebuilds the slots";

        const long before = AllocationCounter::count();

        for (int block = 0; block < 20; ++block)
        {
            fill (buffer, 256, Signal::loudNoise, rng, samples, 48000.0);
            processor.processBlock (buffer, midi);
        }

        EXPECT_EQ (AllocationCounter::count(), before);
    }
}
