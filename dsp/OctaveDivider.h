#pragma once

#include "dsp/HilbertTransformer.h"

#include <cmath>
#include <cstdint>

// Sub-octave generator: a comparator on one Hilbert output drives a toggle that
// flips the input's polarity on every other cycle.
class OctaveDivider
{
public:
    explicit OctaveDivider (float sampleRate);

    float process (float x) noexcept
    {
        float unusedA, outB;
        hilbert.process (x, unusedA, outB);
        return follow (x, outB);
    }

    // n calls of process, in place or not. The Hilbert output the divider never
    // reads is not worked out.
    void processBlock (int n, const float* input, float* output) noexcept;

    bool previousComparator = true;
    bool comparator = false;
    bool toggle = false;
    bool previousToggle = false;
    float offset = 0.0f;
    std::uint32_t offsetAge = 0;
    HilbertTransformer hilbert;
    int offsetLifetime;   // 200 ms

private:
    // The comparator, toggle and offset for input x with Hilbert output outB.
    float follow (float x, float outB) noexcept
    {
        // One threshold for both directions (about 0.0625); a level that truncates to
        // 1024 keeps the state. Compared in float: the truncating cast to int that this
        // equals is undefined for the levels of very loud signals.
        const float level = outB * 16384.0f;

        if (level >= 1025.0f)
            comparator = true;
        else if (level < 1024.0f)
            comparator = false;

        if (! comparator && previousComparator)
            toggle = ! toggle;

        previousComparator = comparator;

        if (toggle && ! previousToggle)
        {
            offset = x;
            offsetAge = 0;
        }
        else if (! toggle && previousToggle)
        {
            offset = std::abs (x);
            offsetAge = 0;
        }

        // The captured offset is dropped once the toggle has rested for its lifetime.
        if ((std::int64_t) offsetAge + 1 > offsetLifetime)
            offset = 0.0f;
        else
            ++offsetAge;

        previousToggle = toggle;
        return 0.5f * ((toggle ? -x : x) + offset);
    }
};
