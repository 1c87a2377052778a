#pragma once

#include <cmath>

// A value that glides toward its target by a fixed fraction per step, reaches it
// exactly in finitely many steps and never holds a subnormal value.
struct OnePoleSmoother
{
    float current = 0.0f;
    float coefficient = 1.0f;
    float target = 0.0f;
    bool fresh = true;   // until the next getNext(), a new target is taken at once

    // The time constant is trunc(sampleRate * seconds) steps.
    void reset (double value, double sampleRate, double seconds) noexcept
    {
        fresh = true;
        target = current = static_cast<float> (value);
        coefficient = coefficientFor (static_cast<int> (sampleRate * seconds));
    }

    static float coefficientFor (int steps) noexcept
    {
        if (steps < 1)
            return 1.0f;

        const float exponent = -1.0f / static_cast<float> (steps);
        return static_cast<float> (1.0 - std::exp (static_cast<double> (exponent)));
    }

    void setTarget (float value) noexcept
    {
        target = value;

        if (fresh)
            current = value;
    }

    float getNext() noexcept
    {
        fresh = false;

        if (current == target)
            return current;

        const float previous = current;
        float next = (target - current) * coefficient + current;
        current = next;

        if (std::fpclassify (next) == FP_SUBNORMAL)
            current = next = 0.0f;

        // The step no longer changes the float: arrive.
        if (next == previous)
        {
            current = target;
            return target;
        }

        return next;
    }

    // n steps of getNext() without their values; once at the target, the rest change nothing.
    void skip (unsigned n) noexcept
    {
        for (unsigned i = 0; i < n; ++i)
        {
            getNext();

            if (current == target)
                break;
        }
    }
};
