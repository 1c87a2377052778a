#pragma once

#include "dsp/Lanes.h"

#include <algorithm>
#include <cmath>

// Trapezoidal state-variable high-pass; damping is 1/Q. Cutoffs at or above 0.49
// times the sample rate are held there: the tangent approximation has a pole at
// Nyquist, and the main filter asks for up to 20 kHz at any rate.
class HighPassSVF
{
public:
    explicit HighPassSVF (float newSampleRate) noexcept
        : piOverSampleRate (static_cast<float> (3.141592653589793 / static_cast<double> (newSampleRate)))
    {
    }

    // Silent memories, as a new filter has them (no allocation).
    void reset() noexcept { s1 = s2 = 0.0; }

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

    // Two filters (the two channels) side by side in the lanes of one vector, each
    // with its own cutoff and damping per sample: the same results as process on
    // each. The memories live in the vectors until the pair is destroyed.
    class Pair
    {
    public:
        Pair (HighPassSVF& first, HighPassSVF& second) noexcept
            : a (first), b (second), s1 { a.s1, b.s1 }, s2 { a.s2, b.s2 }, g { a.g, b.g },
              gPlusDamping { a.gPlusDamping, b.gPlusDamping }, denominator { a.denominator, b.denominator }
        {
        }

        ~Pair()
        {
            a.s1 = s1[0];
            a.s2 = s2[0];
            b.s1 = s1[1];
            b.s2 = s2[1];
        }

        Lanes::Float2 process (float xA, float xB, double cutoffA, double cutoffB, double dampingA, double dampingB) noexcept
        {
            follow (cutoffA, cutoffB, dampingA, dampingB);
            return Lanes::toFloat (step (Lanes::Double2 { (double) xA, (double) xB }));
        }

        void follow (double cutoffA, double cutoffB, double dampingA, double dampingB) noexcept
        {
            follow (a, 0, cutoffA, dampingA);
            follow (b, 1, cutoffB, dampingB);
        }

        // One sample of both lanes with the coefficients as they stand; a NaN input counts as 0.
        LANES_INLINE Lanes::Double2 step (Lanes::Double2 x) noexcept
        {
            using Lanes::Double2;

            const Double2 in = x != x ? Double2 {} : x;
            const Double2 hp = (in - gPlusDamping * s1 - s2) / denominator;
            const Double2 bp = g * hp + s1;
            s1 = s1 + 2.0 * g * hp;
            s2 = s2 + 2.0 * g * bp;

            // Once either state is NaN both must go, lane by lane.
            const auto broken = (s1 != s1) | (s2 != s2);
            s1 = broken ? Double2 {} : s1;
            s2 = broken ? Double2 {} : s2;
            return hp;
        }

    private:
        void follow (HighPassSVF& f, int lane, double cutoffHz, double damping) noexcept
        {
            if (cutoffHz != f.cachedCutoffHz || damping != f.cachedDamping)
            {
                f.updateCoefficients (cutoffHz, damping);
                g[lane] = f.g;
                gPlusDamping[lane] = f.gPlusDamping;
                denominator[lane] = f.denominator;
            }
        }

        HighPassSVF& a;
        HighPassSVF& b;
        Lanes::Double2 s1, s2, g, gPlusDamping, denominator;
    };

    // The coefficients process uses at this cutoff and damping, for kernels that run
    // the filter in vector lanes of their own.
    struct Coefficients
    {
        double g, gPlusDamping, denominator;
    };

    Coefficients coefficientsFor (double cutoffHz, double damping) noexcept
    {
        updateCoefficients (cutoffHz, damping);
        return { g, gPlusDamping, denominator };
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

    float piOverSampleRate;
    double s1 = 0.0, s2 = 0.0;

    double cachedCutoffHz = std::nan (""), cachedDamping = std::nan ("");
    double g = 0.0, gPlusDamping = 0.0, denominator = 1.0;
};
