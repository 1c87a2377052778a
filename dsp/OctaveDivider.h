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
        auto state = save();
        const float y = follow (state, x, outB, offsetLifetime);
        restore (state);
        return y;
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
    // The fields above, in locals while a block runs.
    struct State
    {
        bool previousComparator, comparator, toggle, previousToggle;
        float offset;
        std::uint32_t offsetAge;
    };

    State save() const noexcept
    {
        return { previousComparator, comparator, toggle, previousToggle, offset, offsetAge };
    }

    void restore (const State& s) noexcept
    {
        previousComparator = s.previousComparator;
        comparator = s.comparator;
        toggle = s.toggle;
        previousToggle = s.previousToggle;
        offset = s.offset;
        offsetAge = s.offsetAge;
    }

    // The comparator, toggle and offset for input x with Hilbert output outB.
    static float follow (State& s, float x, float outB, int offsetLifetime) noexcept
    {
        // One threshold for both directions (about 0.0625); a level that truncates to
        // 1024 keeps the state. Compared in float: the truncating cast to int that this
        // equals is undefined for the levels of very loud signals.
        const float level = outB * 16384.0f;

        if (level >= 1025.0f)
            s.comparator = true;
        else if (level < 1024.0f)
            s.comparator = false;

        if (! s.comparator && s.previousComparator)
            s.toggle = ! s.toggle;

        s.previousComparator = s.comparator;

        if (s.toggle && ! s.previousToggle)
        {
            s.offset = x;
            s.offsetAge = 0;
        }
        else if (! s.toggle && s.previousToggle)
        {
            s.offset = std::abs (x);
            s.offsetAge = 0;
        }

        // The captured offset is dropped once the toggle has rested for its lifetime.
        if ((std::int64_t) s.offsetAge + 1 > offsetLifetime)
            s.offset = 0.0f;
        else
            ++s.offsetAge;

        s.previousToggle = s.toggle;
        return 0.5f * ((s.toggle ? -x : x) + s.offset);
    }
};
