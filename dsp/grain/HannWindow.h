#pragma once

#include "dsp/SinesCosines.h"
#include "dsp/grain/Window.h"

#include <cmath>

// Raised cosine: 0 at both ends, 1 in the middle; 0 outside 0..1.
class HannWindow final : public Window
{
public:
    float value (float x) const noexcept override
    {
        if (x < 0.0f || x > 1.0f)
            return 0.0f;

        return 0.5f - 0.5f * std::cos (6.2831855f * x);
    }

    // value() of n phases, the cosines a run at a time in vector lanes (with the
    // library's bits). out may not be x.
    void values (int n, const float* x, float* out) const noexcept
    {
        for (int k = 0; k < n; ++k)
            out[k] = 6.2831855f * x[k];

        cosines (n, out, out);

        for (int k = 0; k < n; ++k)
            out[k] = x[k] < 0.0f || x[k] > 1.0f ? 0.0f : 0.5f - 0.5f * out[k];
    }
};
