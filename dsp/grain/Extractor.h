#pragma once

#include "dsp/grain/Pool.h"

#include <memory>

namespace Grain
{
    // Watches the incoming audio and creates granules in the pool.
    class Extractor
    {
    public:
        virtual ~Extractor() = default;

        // Reads a block (one buffer per channel) and starts the grains due in it.
        virtual void process (unsigned count, float** channelBuffers) = 0;

        void setGrainPool (std::shared_ptr<Pool> newPool)
        {
            pool = std::move (newPool);
            onSetGrainPool();
        }

    protected:
        virtual void onSetGrainPool() {}

        std::shared_ptr<Pool> pool;
    };
}
