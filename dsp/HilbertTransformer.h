#pragma once

#include <vector>

// Turns one signal into two of equal magnitude whose phases differ by a quarter
// period: two chains of second-order all-passes, chain A one sample late.
class HilbertTransformer
{
public:
    // H(z) = (c - z^-2) / (1 - c z^-2), with c the square of the design coefficient.
    struct AllpassSection
    {
        float coefficient = 0.0f;
        float y1 = 0.0f;
        float y2 = 0.0f;
        float x1 = 0.0f;
        float x2 = 0.0f;

        float process (float v) noexcept
        {
            const float y = coefficient * (v + y2) - x2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            return y;
        }
    };

    HilbertTransformer();

    // outB leads outA by about 90 degrees from 30 Hz to near Nyquist.
    void process (float x, float& outA, float& outB) noexcept
    {
        float v = x;

        for (auto& section : chainA)
            v = section.process (v);

        outA = delayedA;
        delayedA = v;

        v = x;

        for (auto& section : chainB)
            v = section.process (v);

        outB = v;
    }

    // n calls of process, with the sections' memories in locals meanwhile.
    void processBlock (int n, const float* x, float* outA, float* outB) noexcept;

    // outB of n calls of process, for owners that never read outA: chain A is
    // not run at all, so its memories (and outA) go stale.
    void processBlockB (int n, const float* x, float* outB) noexcept;

    std::vector<AllpassSection> chainA;
    std::vector<AllpassSection> chainB;
    float delayedA = 0.0f;
};
