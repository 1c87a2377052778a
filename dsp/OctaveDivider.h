#pragma once

#include "dsp/HilbertTransformer.h"

#include <cmath>
#include <cstdint>
#include <cstring>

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
    // The fields above, in locals while a block runs: the flags as 0 or 1 and the
    // offset as its bits, so that each step below is arithmetic, not a branch.
    struct State
    {
        std::uint32_t previousComparator, comparator, toggle, previousToggle;
        std::uint32_t offset;
        std::uint32_t offsetAge;
    };

    static std::uint32_t bitsOf (float x) noexcept
    {
        std::uint32_t b;
        std::memcpy (&b, &x, sizeof b);
        return b;
    }

    static float floatOf (std::uint32_t b) noexcept
    {
        float x;
        std::memcpy (&x, &b, sizeof x);
        return x;
    }

    State save() const noexcept
    {
        return { previousComparator, comparator, toggle, previousToggle, bitsOf (offset), offsetAge };
    }

    void restore (const State& s) noexcept
    {
        previousComparator = s.previousComparator != 0;
        comparator = s.comparator != 0;
        toggle = s.toggle != 0;
        previousToggle = s.previousToggle != 0;
        offset = floatOf (s.offset);
        offsetAge = s.offsetAge;
    }

    // The comparator, toggle and offset for input x with Hilbert output outB. The
    // comparator follows the signal: a branch on it would be mispredicted about as
    // often as noise changes sign, so each choice is made with masks.
    static float follow (State& s, float x, float outB, int offsetLifetime) noexcept
    {
        // One threshold for both directions (about 0.0625); a level that truncates to
        // 1024 keeps the state. Compared in float: the truncating cast to int that this
        // equals is undefined for the levels of very loud signals.
        const float level = outB * 16384.0f;
        const std::uint32_t above = level >= 1025.0f;
        const std::uint32_t below = level < 1024.0f;
        s.comparator = above | (s.comparator & (below ^ 1u));

        // The toggle flips where the comparator falls.
        s.toggle ^= (s.comparator ^ 1u) & s.previousComparator;
        s.previousComparator = s.comparator;

        // A rising toggle captures the input, a falling one its magnitude (the sign bit cleared).
        const std::uint32_t rising = s.toggle & (s.previousToggle ^ 1u);
        const std::uint32_t changed = s.toggle ^ s.previousToggle;
        const std::uint32_t captured = bitsOf (x) & (0x7fffffffu | (rising << 31));
        s.offset ^= (s.offset ^ captured) & (0u - changed);
        s.offsetAge &= changed - 1u;

        // The captured offset is dropped (to +0) once the toggle has rested for its lifetime.
        const std::uint32_t expired = (std::int64_t) s.offsetAge + 1 > offsetLifetime;
        s.offset &= expired - 1u;
        s.offsetAge += expired ^ 1u;

        s.previousToggle = s.toggle;

        // The input with its sign flipped while the toggle is set, as -x would.
        const float signedX = floatOf (bitsOf (x) ^ (s.toggle << 31));
        return 0.5f * (signedX + floatOf (s.offset));
    }
};
