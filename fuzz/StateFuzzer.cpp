// Any bytes as a host state chunk: the processor applies what it accepts, then
// runs a block (which rebuilds the slots a load marked) and saves again.

#include "FuzzSupport.h"

#include "engine/WobblecrankAudioProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static WobblecrankAudioProcessor* processor = []
    {
        auto* p = new WobblecrankAudioProcessor();
        p->prepareToPlay (48000.0, 64);
        return p;
    }();

    processor->setStateInformation (data, (int) size);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (c, i, (i % 8) < 4 ? 0.5f : -0.5f);

    processor->processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                std::abort();

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);

    if (saved.getSize() != PluginState::sizeInBytes)
        std::abort();

    return 0;
}
