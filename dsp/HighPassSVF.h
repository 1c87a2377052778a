#pragma once

#include <algorithm>
#include <cmath>

// Trapezoidal state-variable high-pass; damping is 1/Q. Cutoffs at or above 0.49
// times the sample rate are held there: the tangent approximation has a pole at
// Nyquist, and the main filter asks for up to 20 kHz at any rate.
class HighPassSVF
{
public:
    explicit HighPassSVF (float newSampleRate) noexcept
        : sampleRate (newSampleRate),
          piOverSampleRate (static_cast<float> (3.141592653589793 / static_cast<double> (newSampleRate)))
    {
    }

    float process (float x, double cutoffHz, double damping) noexcept
    {
        if (cutoffHz != cachedCutoffHz || damping != cachedDamping)
            updateCoefficients (cutoffHz, damping);

        const double in = std::isnan (x) ? 0.0 : static_cast<double> (x);

        const double hp = (in - gPlusDamping * s1 - s2) / denominator;
        const double bp = g * hp + s1;
        s1 = s1 + 2.0 * g * hp;
        s2 = s2 + 2.0 * g * bp;

        // Once either state is NaN both must go, or the other keeps the output NaN.
        if (std::isnan (s1) || std::isnan (s2))
            s1 = s2 = 0.0;

        return static_cast<float> (hp);
    }

    // tan (w) for 0 <= w < pi / 2, cheaper than the library call.
    static double approximateTan (double w) noexcept
    {
        return (-1.570761257796212 * w + 0.26028726871465285 * (w * w) + 0.06984410699721913 * (w * w * w))
             / (-1.5707963267948966 + 0.26140984646484844 * w + 0.5874359341671258 * (w * w)
                - 0.07463401635898298 * (w * w * w));
    }

private:
    void updateCoefficients (double cutoffHz, double damping) noexcept
    {
        cachedCutoffHz = cutoffHz;
        cachedDamping = damping;
        constexpr double maxW = 0.49 * 3.141592653589793;
        g = approximateTan (std::min (static_cast<double> (piOverSampleRate) * cutoffHz, maxW));
        gPlusDamping = g + damping;
        denominator = 1.0 + g * damping + g * g;
    }

    float sampleRate;
    float piOverSampleRate;
    double s1 = 0.0, s2 = 0.0;

    double cachedCutoffHz = std::nan (""), cachedDamping = std::nan ("");
    double g = 0.0, gPlusDamping = 0.0, denominator = 1.0;
};
