/*
 * Fills out with count cubic reads at positions start, start + 1 and onward, each through read().
 */
#include "dsp/CubicInterpolator.h"

void CubicInterpolator::readBlock (unsigned size, double start, const float* data, unsigned count, float* out) const noexcept
{
    for (unsigned k = 0; k < count; ++k)
        out[k] = read (size, static_cast<double> (k) + start, data);
}
