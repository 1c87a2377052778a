#pragma once

#include "dsp/IntegerDelayLine.h"

#include <cmath>

// The feedback gain of the all-pass delay; g + g^2 = 1.
inline const float inverseGoldenRatio = (std::sqrt (5.0f) - 1.0f) * 0.5f;

// A fixed delay of L samples in comb all-pass form:
// H(z) = ((1 + g) z^-L - 1) / (1 - g z^-L), flat at a gain of 1 / g.
class AllpassDelay
{
public:
    AllpassDelay (double sampleRate, double milliseconds);

    float process (float x) noexcept
    {
        const float a = delay.read();   // written L calls ago
        delay.write (x + inverseGoldenRatio * a);
        return a - x;
    }

    IntegerDelayLine delay;
};
