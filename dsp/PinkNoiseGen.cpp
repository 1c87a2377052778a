#include "dsp/PinkNoiseGen.h"

#include <algorithm>

PinkNoiseGen::PinkNoiseGen (int seed)
    : NoiseGen (seed),
      rows (16, 0.0f)
{
}

float PinkNoiseGen::next() noexcept
{
    counter = (counter + 1) % counterModulus;

    if (counter == 0)
        return 0.0f;

    int k = 0;

    for (auto c = counter; (c & 1u) == 0; c >>= 1)
        ++k;

    const float u = uniform();
    total = (u - rows[(size_t) k]) + total;
    rows[(size_t) k] = u;

    const float w = gaussian();
    return (w + total) / 17.0f;
}

void PinkNoiseGen::reset() noexcept
{
    total = 0.0f;
    counter = 0;
    std::fill (rows.begin(), rows.end(), 0.0f);
}
