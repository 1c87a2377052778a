#pragma once

#include "dsp/Interpolation.h"
#include "dsp/Interpolator.h"

// Four-point cubic reads. Each index is wrapped by one size at most: the caller
// keeps the four samples read within [-size, 2 x size).
class CubicInterpolator final : public Interpolator
{
public:
    // Inline, so that callers that know the type read without a call.
    float read (unsigned size, double position, const float* data) const noexcept override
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

    // read() for a position whose four samples all lie inside the buffer
    // (1 <= position < size - 2), where no index needs wrapping.
    static float readInside (double position, const float* data) noexcept
    {
        const int i = static_cast<int> (position);
        const float t = static_cast<float> (position - i);
        return cubicInterpolate (data[i - 1], data[i], data[i + 1], data[i + 2], t);
    }

    void readBlock (unsigned size, double start, const float* data, unsigned count, float* out) const noexcept override;
    int getSamplesNeededAfter() const noexcept override { return 2; }
};
