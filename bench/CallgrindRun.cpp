// Runs one second of each measured chain state at 48 kHz stereo in 512-sample host
// blocks, with callgrind counting only the processing (bench/callgrind.sh reads
// the counts). Outside valgrind the client requests do nothing. Three cart names
// as arguments fix the heavy states' carts, so that two builds can be compared.

#include "BenchmarkSetup.h"

#include "dsp/RandomGen.h"

#include <valgrind/callgrind.h>

#include <cstdio>

int main (int argc, char** argv)
{
    using namespace Bench;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // A fixed seed in place of the random device: the Pitch cart's grain draws, and
    // so the counts, are then the same in every run.
    RandomGen::deviceSeedForTests = 1;

    constexpr int blockSize = 512;
    constexpr int blocks = 94;   // 48128 frames

    WobblecrankAudioProcessor registry;
    const auto heavy = heavyCarts (registry, argc, argv);
    std::printf ("Heaviest carts: %s, %s, %s\nframes per state: %d\n", cartName (registry, heavy[0]).c_str(),
                 cartName (registry, heavy[1]).c_str(), cartName (registry, heavy[2]).c_str(), blocks * blockSize);

    for (auto setup : { ChainSetup::defaults, ChainSetup::heavy, ChainSetup::heavyMidSideInFeedback })
    {
        WobblecrankAudioProcessor processor;
        configure (processor, setup, heavy);
        BlockRunner runner (processor, blockSize);

        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;

        for (int b = 0; b < blocks; ++b)
            runner.run();

        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT (setupName (setup));
    }

    return 0;
}
