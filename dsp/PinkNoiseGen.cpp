#include "dsp/PinkNoiseGen.h"

#include <algorithm>

PinkNoiseGen::PinkNoiseGen (int seed)
    : NoiseGen (seed),
      rows (16, 0.0f)
{
}

float PinkNoiseGen::next() noexcept
{
    // The remainder without a division while the count stays below the modulus.
    const auto c = counter + 1;
    counter = c < counterModulus ? c : c % counterModulus;

    if (counter == 0)
        return 0.0f;

    // The row is the number of trailing zero bits of the (non-zero) counter.
    const int k = __builtin_ctz (counter);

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
