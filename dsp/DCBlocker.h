#pragma once

#include <cmath>

// One-pole DC blocker run over a block in place: y = (R y1 + x) - x1.
struct DCBlocker
{
    float coefficient;
    float previousInput = 0.0f;
    float previousOutput = 0.0f;

    void run (int numSamples, float* samples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float v = samples[i];
            float y = (coefficient * previousOutput + v) - previousInput;

            if (std::fpclassify (y) == FP_SUBNORMAL)
                y = 0.0f;

            previousInput = v;
            previousOutput = y;
            samples[i] = y;
        }
    }
};
