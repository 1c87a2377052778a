#pragma once

#include "dsp/MersenneTwister.h"

#include <atomic>
#include <cstdint>

// Uniform floats in [min, max) from a 32-bit Mersenne Twister. The draw is written
// out here (not a standard distribution) so every platform gives the same values.
struct RandomGen
{
    // A seed of 0 takes one value from the platform's random device.
    RandomGen (float minimum, float maximum, int seed);
    RandomGen();

    float next() noexcept
    {
        return min + (max - min) * canonical (engine);
    }

    // One engine output scaled into [0, 1]; the largest 128 outputs round to 1.
    static float canonical (MersenneTwister& e) noexcept
    {
        return canonical (e());
    }

    static float canonical (std::uint32_t draw) noexcept
    {
        return static_cast<float> (draw) * 0x1p-32f;
    }

    // Tests that compare renders to the last bit set this to a non-zero seed, which
    // then stands in for the random device; 0 (always, outside tests) asks the device.
    static inline std::atomic<std::uint32_t> deviceSeedForTests { 0 };

    MersenneTwister engine;
    float min;
    float max;
};
