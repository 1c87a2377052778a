#pragma once

#include "dsp/Interpolator.h"

// Four-point cubic reads. Each index is wrapped by one size at most: the caller
// keeps the four samples read within [-size, 2 x size).
class CubicInterpolator : public Interpolator
{
public:
    float read (unsigned size, double position, const float* data) const noexcept override;
    void readBlock (unsigned size, double start, const float* data, unsigned count, float* out) const noexcept override;
    int getSamplesNeededAfter() const noexcept override { return 2; }
};
