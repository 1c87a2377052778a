// Every cart kind runs in every slot of the processor: selected through the slot's
// parameter, with its macros at both ends, at low and high sample rates.

#include "engine/WobblecrankAudioProcessor.h"

#include "CartTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

TEST (CartsInTheProcessor, EveryKindRunsInEverySlot)
{
    for (double rate : { 44100.0, 192000.0 })
    {
        WobblecrankAudioProcessor processor;
        processor.prepareToPlay (rate, 512);
        const auto input = CartTest::noise (8192, 7, 0.5f);
        juce::MidiBuffer midi;

        for (int slot = 0; slot < 3; ++slot)
        {
            std::set<CartTypeId> kinds;

            // Slot 1 has no empty choice; the other slots list the empty cart first.
            for (int choice = slot == 0 ? 0 : 1; choice < (slot == 0 ? 13 : 14); ++choice)
            {
                *processor.selectParam (slot) = choice;
                kinds.insert (processor.getCartTypeIdInSlot (slot));

                for (float level : { 0.0f, 100.0f })
                {
                    for (int macro = 0; macro < 3; ++macro)
                        *processor.macroParam (slot, macro) = level;

                    for (size_t start = 0; start < input.size(); start += 512)
                    {
                        juce::AudioBuffer<float> buffer (2, 512);
                        buffer.copyFrom (0, 0, input.data() + start, 512);
                        buffer.copyFrom (1, 0, input.data() + start, 512);
                        processor.processBlock (buffer, midi);

                        for (int c = 0; c < 2; ++c)
                            for (int i = 0; i < 512; ++i)
                                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)))
                                    << "slot " << slot << ", kind " << std::hex << processor.getCartTypeIdInSlot (slot);
                    }
                }
            }

            EXPECT_EQ (kinds.size(), 13u) << "slot " << slot;
            EXPECT_EQ (kinds.count (0), 0u);
            *processor.selectParam (slot) = 0;
        }
    }
}
