#pragma once

#include <cmath>

// Two-pole zero-delay-feedback low-pass. Unity gain at DC; resonance 1 gives Q = 3/4.
// The cutoff is not pre-warped, so it sits a little low near Nyquist.
class FilterMS20
{
public:
    // Until prepare() runs the object has no defined state.
    void prepare (float newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        s1 = s2 = 0.0;
        cachedCutoffHz = cachedResonance = std::nan ("");
    }

    float process (float x, double cutoffHz, double resonance) noexcept
    {
        if (cutoffHz != cachedCutoffHz || resonance != cachedResonance)
            updateCoefficients (cutoffHz, resonance);

        constexpr double fourThirds = 4.0 / 3.0;
        const double in = x;

        const double v = (s1 * m * g - fourThirds * s1 * onePlusKG + s2 * m + in * onePlusKG) / denominator;
        const double w = (s1 - k * s2 + g * v) / onePlusKG;
        const double out = g * w + s2;

        s1 = flushTiny (s1 + 2.0 * g * v);
        s2 = flushTiny (s2 + 2.0 * g * w);

        return static_cast<float> (out);
    }

private:
    static double flushTiny (double s) noexcept
    {
        return (s > -1.0e-240 && s < 1.0e-240) ? 0.0 : s;
    }

    void updateCoefficients (double cutoffHz, double resonance) noexcept
    {
        constexpr double pi = 3.141592653589793;
        constexpr double fourThirds = 4.0 / 3.0;

        cachedCutoffHz = cutoffHz;
        cachedResonance = resonance;
        g = pi * cutoffHz / static_cast<double> (sampleRate);
        k = 1.0 - resonance;
        m = (1.0 - 4.0 * resonance) / 3.0;
        onePlusKG = 1.0 + k * g;
        denominator = 1.0 + g * (k + fourThirds + fourThirds * k * g - m * g);
    }

    float sampleRate = 0.0f;
    double s1 = 0.0, s2 = 0.0;

    // Derived from the last cutoff and resonance; the engine changes them rarely.
    double cachedCutoffHz = std::nan (""), cachedResonance = std::nan ("");
    double g = 0.0, k = 0.0, m = 0.0, onePlusKG = 1.0, denominator = 1.0;
};
