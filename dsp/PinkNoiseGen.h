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
    void reset() noexcept override;

    std::vector<float> rows;
    float total = 0.0f;
    std::uint32_t counter = 0;
    std::uint32_t counterModulus = 65536;
};
