/*
 * Builds the fixtures that the benchmark and the callgrind run share. It makes seeded stereo noise
 * and maps cart kinds to their names and slot choices. CartPair times one kind on its own, which
 * is how the three heaviest kinds are picked. configure sets a processor to one of the chain
 * states, and BlockRunner then pushes host blocks through processBlock. Each class keeps its own
 * read position into a 48000-sample source and wraps it back to 0, so the same noise loops for as
 * long as it runs.
 */
#include "BenchmarkSetup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace Bench
{
    namespace
    {
        constexpr size_t sourceLength = 48000;

        std::array<std::vector<float>, 2> stereoNoise()
        {
            // Seeds 1 and 2 make the two channels differ, but every run gets the same samples.
            return { noise (sourceLength, 1), noise (sourceLength, 2) };
        }
    }

    int choiceForKind (const WobblecrankAudioProcessor& processor, int slot, CartTypeId id)
    {
        const int index = processor.getCartIndexByType().at (id);
        // For slot 0 the choice is one below the registry index, floored at 0: index 3 gives 2,
        // index 0 stays 0. Other slots take the index as it is.
        return slot == 0 ? std::max (0, index - 1) : index;   // slot 1's list has no empty cart
    }

    std::vector<float> noise (size_t numSamples, unsigned seed, float level)
    {
        std::mt19937 generator (seed);
        std::uniform_real_distribution<float> draw (-level, level);
        std::vector<float> samples (numSamples);

        for (auto& s : samples)
            s = draw (generator);

        return samples;
    }

    std::vector<CartTypeId> cartKinds (const WobblecrankAudioProcessor& processor)
    {
        std::vector<CartTypeId> kinds;

        for (const auto& cache : processor.getCartCaches())
            kinds.push_back (cache->typeId);

        return kinds;
    }

    std::string cartName (const WobblecrankAudioProcessor& processor, CartTypeId id)
    {
        // Makes a throwaway instance only to read its name.
        return processor.getCartFactory().at (id)()->getName();
    }

    //==============================================================================
    CartPair::CartPair (const WobblecrankAudioProcessor& processor, CartTypeId id)
        : source (stereoNoise())
    {
        for (auto& cart : carts)
        {
            cart = processor.getCartFactory().at (id)();
            // Prepared for sub-blocks of subBlockSize; run never passes more than that to process.
            cart->prepare (static_cast<float> (sampleRate), subBlockSize);
        }

        // Sized like the source, so a sub-block copied at any valid position fits.
        for (auto& w : work)
            w.resize (sourceLength);
    }

    void CartPair::run (int numFrames)
    {
        for (int done = 0; done < numFrames;)
        {
            // Wraps before the copy, so position + n never passes 48000: at 47984 a 16-frame block
            // still fits, and at 48000 the next one restarts at 0.
            if (position + subBlockSize > sourceLength)
                position = 0;

            // The last sub-block may be short: run(1000) gives 62 blocks of 16, then one of 8.
            const int n = std::min (subBlockSize, numFrames - done);

            for (size_t c = 0; c < 2; ++c)
            {
                auto& cart = *carts[c];
                float* block = work[c].data() + position;
                // Processes a copy in place, so the source stays untouched for the next loop.
                std::copy_n (source[c].data() + position, n, block);

                // The three macros are set again before every sub-block, as the engine does.
                for (unsigned p = 0; p < 3; ++p)
                    cart.setParameter (p, 0.5f);

                cart.process (n, block, block);
            }

            position += (size_t) n;
            done += n;
        }
    }

    std::array<CartTypeId, 3> heaviestCarts (const WobblecrankAudioProcessor& processor)
    {
        std::vector<std::pair<double, CartTypeId>> costs;

        for (auto id : cartKinds (processor))
        {
            // A second of warm-up: some carts only start their heaviest work once
            // they have listened for a while.
            CartPair pair (processor, id);
            pair.run (48000);
            double best = 1.0e30;

            for (int repeat = 0; repeat < 3; ++repeat)
            {
                const auto start = std::chrono::steady_clock::now();
                pair.run (24000);
                // The fastest of three half-second runs, so a stray interruption does not inflate
                // a kind's cost.
                best = std::min (best, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
            }

            costs.emplace_back (best, id);
        }

        // Sorts by cost, most expensive first; at least three kinds must be registered for
        // costs[2] to exist.
        std::sort (costs.begin(), costs.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });
        return { costs[0].second, costs[1].second, costs[2].second };
    }

    std::array<CartTypeId, 3> heavyCarts (const WobblecrankAudioProcessor& processor, int argc, char** argv)
    {
        // Only exactly three names after the program's name are used; any other count falls back
        // to measuring.
        if (argc != 4)
            return heaviestCarts (processor);

        std::array<CartTypeId, 3> named {};
        const auto kinds = cartKinds (processor);

        for (size_t i = 0; i < named.size(); ++i)
        {
            const auto found = std::find_if (kinds.begin(), kinds.end(),
                                             [&] (CartTypeId id) { return cartName (processor, id) == argv[i + 1]; });

            if (found == kinds.end())
            {
                std::fprintf (stderr, "no cart named \"%s\"\n", argv[i + 1]);
                // Ends the whole program on the first unknown name.
                std::exit (1);
            }

            named[i] = *found;
        }

        return named;
    }

    //==============================================================================
    const char* setupName (ChainSetup setup)
    {
        switch (setup)
        {
            case ChainSetup::heavy:                  return "heavy";
            case ChainSetup::heavyMidSideInFeedback: return "heavy M/S+InFb";
            case ChainSetup::defaults:
            // Any value not listed is reported as "defaults".
            default:                                 return "defaults";
        }
    }

    void configure (WobblecrankAudioProcessor& processor, ChainSetup setup, const std::array<CartTypeId, 3>& heavyCarts)
    {
        // The default state leaves the processor exactly as it was constructed.
        if (setup == ChainSetup::defaults)
            return;

        for (int slot = 0; slot < 3; ++slot)
        {
            *processor.selectParam (slot) = choiceForKind (processor, slot, heavyCarts[(size_t) slot]);

            for (int band = 0; band < 3; ++band)
                *processor.bandStateParam (slot, band) = 0;   // Wet
        }

        *processor.feedbackParam = -6.0f;
        *processor.feedbackTimeParam = 20.0f;
        *processor.feedbackDriveParam = 30.0f;
        *processor.postLimiterParam = true;

        if (setup == ChainSetup::heavyMidSideInFeedback)
        {
            *processor.sigFlowParam = 1;    // Mid/Side
            *processor.sigFlow2Param = 1;   // In Feedback
        }
    }

    //==============================================================================
    BlockRunner::BlockRunner (WobblecrankAudioProcessor& p, int blockSize)
        : processor (p), buffer (2, blockSize), source (stereoNoise())
    {
        // Prepared for this block size only; run always passes whole buffers of it.
        processor.prepareToPlay (sampleRate, blockSize);

        // Past the cart rebuild and the first glides, into steady state.
        for (int i = 0; i < 48000 / blockSize; ++i)
            run();
    }

    void BlockRunner::run()
    {
        const int n = buffer.getNumSamples();

        // Same wrap as CartPair::run: with 512-sample blocks, the block at 47616 would end at
        // 48128, so it restarts at 0.
        if (position + (size_t) n > sourceLength)
            position = 0;

        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, source[(size_t) c].data() + position, n);

        position += (size_t) n;
        // Processes the buffer in place, with an empty MIDI buffer each time.
        processor.processBlock (buffer, midi);
    }

    double BlockRunner::timedRun()
    {
        // The time includes copying the input as well as processBlock.
        const auto start = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
}
