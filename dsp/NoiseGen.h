#pragma once

#include "dsp/RandomGen.h"

// Gaussian white noise (mean 0, standard deviation 0.2) by the polar method,
// written out so every platform draws the same values.
class NoiseGen
{
public:
    explicit NoiseGen (int seed)
        : engine (static_cast<std::uint32_t> (seed))
    {
    }

    virtual ~NoiseGen() = default;

    virtual float next() noexcept
    {
        return gaussian();
    }

    virtual void reset() noexcept {}

    MersenneTwister engine;
    float uniformMin = -1.0f;
    float uniformMax = 1.0f;
    float mean = 0.0f;
    float standardDeviation = 0.2f;
    float cachedNormal = 0.0f;   // the second value of the last pair, unscaled
    bool hasCachedNormal = false;

protected:
    float uniform() noexcept
    {
        return uniformMin + (uniformMax - uniformMin) * RandomGen::canonical (engine);
    }

    float gaussian() noexcept;
};
