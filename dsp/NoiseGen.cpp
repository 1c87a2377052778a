/*
 * Gaussian values by the polar method: each accepted point yields two normals, the first returned
 * scaled and the second cached unscaled for the next call.
 */
#include "dsp/NoiseGen.h"

#include <cmath>

float NoiseGen::gaussian() noexcept
{
    float value;

    if (hasCachedNormal)
    {
        hasCachedNormal = false;
        value = cachedNormal;
    }
    else
    {
        float p, q, s;

        do
        {
            p = 2.0f * RandomGen::canonical (engine) - 1.0f;
            q = 2.0f * RandomGen::canonical (engine) - 1.0f;
            s = p * p + q * q;
        }
        while (! (s < 1.0f && p != 0.0f && q != 0.0f));

        const float f = std::sqrt (-2.0f * std::log (s) / s);
        cachedNormal = f * q;
        hasCachedNormal = true;
        value = f * p;
    }

    return value * standardDeviation + mean;
}
