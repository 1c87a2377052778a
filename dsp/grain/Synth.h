#pragma once

#include "dsp/grain/Extractor.h"
#include "dsp/grain/Player.h"

#include <memory>

namespace Grain
{
    // Runs the extractor on each block, then replaces the block by the grains.
    class Synth
    {
    public:
        Synth (unsigned channels, unsigned perChannel, std::shared_ptr<Extractor> extractor,
               std::shared_ptr<Interpolator> interpolator, int smoothingSamples);

        // In place: the buffers hold the input on entry and only the grains on return.
        void process (unsigned count, float** channelBuffers);

        const Pool& getPool() const noexcept { return *pool; }
        const Player& getPlayer() const noexcept { return player; }

    private:
        std::shared_ptr<Pool> pool;
        Player player;
        std::shared_ptr<Extractor> extractor;
        unsigned channels;
        OnePoleSmoother dryLevel;
    };
}
