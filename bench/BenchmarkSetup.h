#pragma once

#include "engine/WobblecrankAudioProcessor.h"

#include <array>
#include <string>
#include <vector>

// What the benchmark and the callgrind run share: the signal, the cart kinds and
// the chain states that are measured, all at 48 kHz stereo.
namespace Bench
{
    constexpr double sampleRate = 48000.0;
    constexpr int subBlockSize = 16;

    std::vector<float> noise (size_t numSamples, unsigned seed, float level = 0.3f);

    // Every registered kind, in registration order (the empty cart first).
    std::vector<CartTypeId> cartKinds (const WobblecrankAudioProcessor& processor);
    std::string cartName (const WobblecrankAudioProcessor& processor, CartTypeId id);

    // The slot-select choice that names a kind (slot 1's list has no empty cart).
    int choiceForKind (const WobblecrankAudioProcessor& processor, int slot, CartTypeId id);

    // A kind's two instances, prepared as the engine prepares a slot, running a
    // stereo noise signal in sub-blocks with the macros at 0.5.
    class CartPair
    {
    public:
        CartPair (const WobblecrankAudioProcessor& processor, CartTypeId id);
        void run (int numFrames);

    private:
        std::array<std::shared_ptr<HardCart>, 2> carts;
        std::array<std::vector<float>, 2> source, work;
        size_t position = 0;
    };

    // The three kinds that cost the most per frame, measured here and now.
    std::array<CartTypeId, 3> heaviestCarts (const WobblecrankAudioProcessor& processor);

    // The kinds named by the three arguments after the program's name, so that runs
    // and builds compare the same chain; without them, the heaviest measured.
    // Exits on an unknown name.
    std::array<CartTypeId, 3> heavyCarts (const WobblecrankAudioProcessor& processor, int argc, char** argv);

    enum class ChainSetup
    {
        defaults,
        heavy,                     // three heaviest carts, all bands wet, feedback, limiter
        heavyMidSideInFeedback     // the same with Mid/Side and In Feedback routing
    };

    const char* setupName (ChainSetup setup);
    void configure (WobblecrankAudioProcessor& processor, ChainSetup setup, const std::array<CartTypeId, 3>& heavyCarts);

    // Feeds host blocks of one size through processBlock, as a host would.
    class BlockRunner
    {
    public:
        BlockRunner (WobblecrankAudioProcessor& processor, int blockSize);
        void run();

        // One block, timed (seconds).
        double timedRun();

    private:
        WobblecrankAudioProcessor& processor;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        std::array<std::vector<float>, 2> source;
        size_t position = 0;
    };
}
