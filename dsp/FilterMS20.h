#pragma once

#include "dsp/Lanes.h"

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

    // Silent memories, as prepare leaves them (no allocation).
    void reset() noexcept { s1 = s2 = 0.0; }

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

    // Two filters (the two channels) side by side in the lanes of one vector, each
    // with its own cutoff and resonance per sample: the same results as process on
    // each. The memories live in the vectors until the pair is destroyed.
    class Pair
    {
    public:
        Pair (FilterMS20& first, FilterMS20& second) noexcept
            : a (first), b (second),
              s1 { a.s1, b.s1 }, s2 { a.s2, b.s2 }, g { a.g, b.g }, k { a.k, b.k }, m { a.m, b.m },
              onePlusKG { a.onePlusKG, b.onePlusKG }, denominator { a.denominator, b.denominator }
        {
        }

        ~Pair()
        {
            a.s1 = s1[0];
            a.s2 = s2[0];
            b.s1 = s1[1];
            b.s2 = s2[1];
        }

        Lanes::Float2 process (float xA, float xB, double cutoffA, double cutoffB, double resonanceA, double resonanceB) noexcept
        {
            follow (cutoffA, cutoffB, resonanceA, resonanceB);
            return Lanes::toFloat (step (Lanes::Double2 { (double) xA, (double) xB }));
        }

        void follow (double cutoffA, double cutoffB, double resonanceA, double resonanceB) noexcept
        {
            follow (a, 0, cutoffA, resonanceA);
            follow (b, 1, cutoffB, resonanceB);
        }

        // One sample of both lanes with the coefficients as they stand.
        LANES_INLINE Lanes::Double2 step (Lanes::Double2 in) noexcept
        {
            using Lanes::Double2;
            constexpr double fourThirds = 4.0 / 3.0;

            const Double2 v = (s1 * m * g - fourThirds * s1 * onePlusKG + s2 * m + in * onePlusKG) / denominator;
            const Double2 w = (s1 - k * s2 + g * v) / onePlusKG;
            const Double2 out = g * w + s2;

            const Double2 nextS1 = s1 + 2.0 * g * v;
            const Double2 nextS2 = s2 + 2.0 * g * w;

            // Memories this close to 0 come only as a signal dies away, and then stay
            // at 0: a branch, predicted, keeps the test beside the chain from one
            // sample to the next instead of in it.
            if (anyTiny (nextS1, nextS2))
            {
                s1 = Lanes::flushTiny (nextS1);
                s2 = Lanes::flushTiny (nextS2);
            }
            else
            {
                s1 = nextS1;
                s2 = nextS2;
            }

            return out;
        }

    private:
        // Whether Lanes::flushTiny would change a lane of either.
        LANES_INLINE static bool anyTiny (Lanes::Double2 x, Lanes::Double2 y) noexcept
        {
            const auto tiny = ((x > -1.0e-240) & (x < 1.0e-240)) | ((y > -1.0e-240) & (y < 1.0e-240));
            return (tiny[0] | tiny[1]) != 0;
        }

        void follow (FilterMS20& f, int lane, double cutoffHz, double resonance) noexcept
        {
            if (cutoffHz != f.cachedCutoffHz || resonance != f.cachedResonance)
            {
                f.updateCoefficients (cutoffHz, resonance);
                g[lane] = f.g;
                k[lane] = f.k;
                m[lane] = f.m;
                onePlusKG[lane] = f.onePlusKG;
                denominator[lane] = f.denominator;
            }
        }

        FilterMS20& a;
        FilterMS20& b;
        Lanes::Double2 s1, s2, g, k, m, onePlusKG, denominator;
    };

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
