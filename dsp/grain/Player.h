#pragma once

#include "dsp/OnePoleSmoother.h"
#include "dsp/grain/GranuleRun.h"
#include "dsp/grain/Pool.h"

#include <memory>

class Interpolator;

namespace Grain
{
    // Renders the active granules into the channel buffers.
    struct Player
    {
        unsigned channels = 0;
        std::shared_ptr<Interpolator> interpolator;
        std::shared_ptr<Pool> pool;
        OnePoleSmoother gain;
        WindowMemory windowMemory;   // Hann values, for the Pitch cart's granules

        // How often a granule kept at a sample was due to be judged again at that
        // sample and waited for the next one instead; for tests.
        unsigned long long keptBeyondSample = 0;

        // Adds every granule that plays in this block; a granule sounds from the
        // first sample at or after its start time until the first sample d with
        // d + 2 past its end, and is then released.
        void render (unsigned count, float** channelBuffers);

    private:
        template <typename Reader, typename Shape, typename Store>
        void renderWith (unsigned count, float** channelBuffers, const Reader& reader);

        // The same, granule by granule, for a block in which no granule is released.
        template <typename Reader, typename Shape, typename Store>
        void renderEachGranule (unsigned count, float** channelBuffers, const Reader& reader);

        static constexpr unsigned longestGranuleRun = 256;
    };
}
