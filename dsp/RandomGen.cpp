/*
 * Seeds the engine with the given seed, or with one value from the random device when the seed is
 * 0.
 */
#include "dsp/RandomGen.h"

#include <random>

namespace
{
    std::uint32_t seedFromDevice()
    {
        // A non-zero test seed stands in for the device, so renders repeat.
        if (const auto fixed = RandomGen::deviceSeedForTests.load(); fixed != 0)
            return fixed;

        std::random_device device;
        return device();
    }
}

RandomGen::RandomGen (float minimum, float maximum, int seed)
    : engine (seed != 0 ? static_cast<std::uint32_t> (seed) : seedFromDevice()),
      min (minimum),
      max (maximum)
{
}

RandomGen::RandomGen()
    : RandomGen (-1.0f, 1.0f, 0)
{
}
