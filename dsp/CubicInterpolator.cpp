#include "dsp/CubicInterpolator.h"

#include "dsp/Interpolation.h"

float CubicInterpolator::read (unsigned size, double position, const float* data) const noexcept
{
    const int n = static_cast<int> (size);
    const int i = static_cast<int> (position);
    const float t = static_cast<float> (position - i);

    auto at = [n, data] (int index)
    {
        if (index < 0)
            index += n;
        else if (index >= n)
            index -= n;

        return data[index];
    };

    return cubicInterpolate (at (i - 1), at (i), at (i + 1), at (i + 2), t);
}

void CubicInterpolator::readBlock (unsigned size, double start, const float* data, unsigned count, float* out) const noexcept
{
    for (unsigned k = 0; k < count; ++k)
        out[k] = read (size, static_cast<double> (k) + start, data);
}
