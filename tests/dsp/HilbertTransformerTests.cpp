#include "dsp/HilbertTransformer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr double pi = 3.14159265358979323846;

    // Least-squares fit of a cos (wn) + b sin (wn) = amplitude sin (wn + phase).
    struct SineFit
    {
        double cc = 0, ss = 0, cs = 0, yc = 0, ys = 0;

        void add (double w, int n, double y)
        {
            const double c = std::cos (w * n), s = std::sin (w * n);
            cc += c * c; ss += s * s; cs += c * s; yc += y * c; ys += y * s;
        }

        void solve (double& amplitude, double& phaseDegrees) const
        {
            const double det = cc * ss - cs * cs;
            const double a = (yc * ss - ys * cs) / det;
            const double b = (ys * cc - yc * cs) / det;
            amplitude = std::hypot (a, b);
            phaseDegrees = std::atan2 (a, b) * 180.0 / pi;
        }
    };
}

TEST (HilbertTransformer, StoresSquaredDesignCoefficients)
{
    const HilbertTransformer h;
    const float storedA[] { 0.47940087f, 0.87621850f, 0.97659761f, 0.99749923f };
    const float storedB[] { 0.16175850f, 0.73302895f, 0.94534969f, 0.99059916f };

    ASSERT_EQ (h.chainA.size(), 4u);
    ASSERT_EQ (h.chainB.size(), 4u);

    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ (h.chainA[i].coefficient, storedA[i]) << "section " << i + 1;
        EXPECT_FLOAT_EQ (h.chainB[i].coefficient, storedB[i]) << "section " << i + 1;
    }
}

TEST (HilbertTransformer, ImpulseLeavesChainBAtOnceAndChainAOneSampleLate)
{
    // With empty history each section passes c x input.
    HilbertTransformer h;
    const float x = 0.75f;
    float a = 1.0f, b = 0.0f;

    h.process (x, a, b);
    EXPECT_EQ (a, 0.0f);
    EXPECT_FLOAT_EQ (b, 0.16175850f * x * 0.73302895f * 0.94534969f * 0.99059916f);

    h.process (0.0f, a, b);
    EXPECT_FLOAT_EQ (a, 0.47940087f * x * 0.87621850f * 0.97659761f * 0.99749923f);
}

TEST (HilbertTransformer, ConstantInputSettlesToItself)
{
    // Each section has gain -1 at 0 Hz, so each chain of four has +1.
    HilbertTransformer h;
    float a = 0.0f, b = 0.0f;

    for (int i = 0; i < 200000; ++i)
        h.process (0.3f, a, b);

    EXPECT_NEAR (a, 0.3f, 1.0e-5f);
    EXPECT_NEAR (b, 0.3f, 1.0e-5f);
}

TEST (HilbertTransformer, QuadratureAndUnitMagnitudeAcrossTheBand)
{
    // The design's equiripple phase error is 0.7033 degrees from about 22 Hz to
    // about 20 Hz below Nyquist (float-rounded coefficients included); 0.72 leaves
    // room for the fit. Below 20 Hz the difference shrinks.
    struct Case { double rate, hz, degrees, tolerance; };
    const Case cases[] {
        { 44100.0, 30.0, 90.0, 0.72 },
        { 44100.0, 100.0, 90.0, 0.72 },
        { 44100.0, 1000.0, 90.0, 0.72 },
        { 44100.0, 5000.0, 90.0, 0.72 },
        { 44100.0, 10000.0, 90.0, 0.72 },
        { 44100.0, 15000.0, 90.0, 0.72 },
        { 44100.0, 20000.0, 90.0, 0.72 },
        { 44100.0, 22000.0, 90.0, 0.72 },
        { 48000.0, 30.0, 90.0, 0.72 },
        { 48000.0, 440.0, 90.0, 0.72 },
        { 48000.0, 3000.0, 90.0, 0.72 },
        { 48000.0, 12000.0, 90.0, 0.72 },
        { 48000.0, 20000.0, 90.0, 0.72 },
        { 48000.0, 23900.0, 90.0, 0.72 },
        { 44100.0, 10.0, 73.46, 0.3 },
    };

    for (const auto& c : cases)
    {
        HilbertTransformer h;
        const double w = 2.0 * pi * c.hz / c.rate;
        const int settle = (int) c.rate, length = (int) c.rate;
        SineFit fitA, fitB;

        for (int n = 0; n < settle + length; ++n)
        {
            float a = 0.0f, b = 0.0f;
            h.process ((float) std::sin (w * n), a, b);

            if (n >= settle)
            {
                fitA.add (w, n, a);
                fitB.add (w, n, b);
            }
        }

        double magA = 0, phaseA = 0, magB = 0, phaseB = 0;
        fitA.solve (magA, phaseA);
        fitB.solve (magB, phaseB);

        double lead = phaseB - phaseA;
        lead -= 360.0 * std::floor ((lead + 180.0) / 360.0);

        EXPECT_NEAR (lead, c.degrees, c.tolerance) << c.hz << " Hz at " << c.rate;
        EXPECT_NEAR (magA, 1.0, 1.0e-4) << c.hz << " Hz at " << c.rate;
        EXPECT_NEAR (magB, 1.0, 1.0e-4) << c.hz << " Hz at " << c.rate;
    }
}
