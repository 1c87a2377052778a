#pragma once

#include "CartTestSupport.h"

#include <cmath>
#include <functional>
#include <vector>

// Measurements of a cart's behaviour from outside: macro steps after the first
// block, the moment an effect crosses a level, monotonic curves run backwards.
namespace CartMeasure
{
    using CartTest::Macros;

    // A one-pole glide covers 1 - 1/e of a step after as many steps as its time
    // constant counts samples.
    inline constexpr double settledShare = 0.63212055882855767;

    // Samples in a time constant of `ms` at rate fs, counted in single precision.
    inline int stepsInFloat (float fs, float ms) { return (int) (fs * ms / 1000.0f); }

    // The cart takes `first` (its first block taken at once, the cart being fresh) up to
    // sample `stepAt`, a multiple of 16, then `then` for the rest, in 16-sample blocks.
    inline std::vector<float> runStep (HardCart& cart, std::vector<float> signal, Macros first, Macros then,
                                       int stepAt = 16)
    {
        for (int start = 0; start < (int) signal.size(); start += 16)
        {
            CartTest::setMacros (cart, start < stepAt ? first : then);
            float* block = signal.data() + start;
            cart.process (std::min (16, (int) signal.size() - start), block, block);
        }

        return signal;
    }

    // First index in [from, to) at which the predicate holds, or -1.
    inline int firstIndex (int from, int to, const std::function<bool (int)>& holds)
    {
        for (int i = from; i < to; ++i)
            if (holds (i))
                return i;

        return -1;
    }

    // Samples from the step to the first output sample that lies at or beyond `level`
    // in the direction of the step (1 for the step's first sample).
    inline int samplesToReach (const std::vector<float>& out, int stepAt, double level, bool rising)
    {
        const int i = firstIndex (stepAt, (int) out.size(), [&] (int n) {
            return rising ? out[(size_t) n] >= level : out[(size_t) n] <= level;
        });
        return i < 0 ? -1 : i - stepAt + 1;
    }

    // Root of an increasing function on [low, high] by bisection.
    inline double invertIncreasing (const std::function<double (double)>& f, double value, double low, double high)
    {
        for (int i = 0; i < 200; ++i)
        {
            const double mid = 0.5 * (low + high);
            (f (mid) < value ? low : high) = mid;
        }

        return 0.5 * (low + high);
    }
}
