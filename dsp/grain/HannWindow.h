#pragma once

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
};
