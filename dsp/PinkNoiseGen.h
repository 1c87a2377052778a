#pragma once

#include "dsp/NoiseGen.h"

#include <vector>

// Pink noise by the Voss-McCartney scheme: 16 rows of uniform values, row k
// refreshed every 2^(k+1) calls, plus one Gaussian term.
class PinkNoiseGen : public NoiseGen
{
public:
    explicit PinkNoiseGen (int seed);

    float next() noexcept override;

    // n calls of next(). The draws, which branch on random bits, come first; the
    // Gaussian pairs' logarithms, square roots and divisions then follow in loops of
    // their own, where they overlap instead of waiting one on another.
    void nextBlock (int n, float* output) noexcept;
    void reset() noexcept override;

    std::vector<float> rows;
    float total = 0.0f;
    std::uint32_t counter = 0;
    std::uint32_t counterModulus = 65536;
};
