#pragma once

#include "dsp/OnePoleSmoother.h"

// Smoothers built fresh, so the first target written after a rebuild is taken
// at once and only later changes glide. Their owners count the time constants
// in different precisions, so each passes its own step count.
inline OnePoleSmoother makeFreshSmoother (float value, int steps) noexcept
{
    OnePoleSmoother s;
    s.current = value;
    s.target = value;
    s.coefficient = OnePoleSmoother::coefficientFor (steps);
    s.fresh = true;
    return s;
}

// (int) (sampleRate * milliseconds / 1000), counted in single precision.
inline int smootherStepsInFloat (float sampleRate, float milliseconds) noexcept
{
    return static_cast<int> (sampleRate * milliseconds / 1000.0f);
}
