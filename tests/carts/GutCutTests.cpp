#include "carts/GutCut.h"
#include "CartMeasure.h"
#include "CartTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace CartTest;

namespace
{
    constexpr double upperThreshold = 0.031622776601683794;    // 10^-1.5
    constexpr double lowerThreshold = -0.035481338923357546;   // -10^-1.45

    double mirrorStep (double r)
    {
        if (r > upperThreshold) return 2.0 * upperThreshold - r;
        if (r < lowerThreshold) return 2.0 * lowerThreshold - r;
        return r;
    }

    // Fold amount c: floor (c) mirror steps, crossfaded with one more, times 10^(c / 20).
    double mirror (double v, double c)
    {
        const int steps = (int) std::floor (c);
        const double frac = c - steps;
        double r = v;

        for (int i = 0; i < steps; ++i)
            r = mirrorStep (r);

        return (mirrorStep (r) * frac + (1.0 - frac) * r) * std::pow (10.0, c / 20.0);
    }

    // With B = 0 and no fold the cart is -10 x + 11 gain x through both DC blockers.
    double neutralMagnitude (double frequency, double sampleRate, double gain)
    {
        const auto zInv = std::exp (std::complex<double> (0.0, -2.0 * M_PI * frequency / sampleRate));
        const auto blocker = (1.0 - zInv) / (1.0 - 0.995 * zInv);
        return std::abs (-10.0 + 11.0 * gain * blocker * blocker);
    }
}

TEST (GutCut, NeutralMacrosSettleToMinusTenAtDC)
{
    // A = B = C = 0: output = -10 x + 11 x through both blockers, and DC does not pass them.
    auto cart = makePrepared<GutCut> (48000.0f, { 0.0f, 0.0f, 0.0f });
    const auto out = run (*cart, constant (48000, 1.0f));

    EXPECT_EQ (out[0], 1.0f);   // the blockers pass the step's first sample
    EXPECT_NEAR (out.back(), -10.0f, 1.0e-4f);
}

TEST (GutCut, NeutralMacrosMagnitudeResponse)
{
    const double fs = 48000.0;

    struct Case { double frequency, partValue, partTolerance; };
    const Case cases[] { { 20.0, 11.5, 0.05 }, { 100.0, 7.0, 0.05 }, { 1000.0, 1.31, 0.005 }, { 10000.0, 1.06, 0.005 } };

    for (const auto& c : cases)
    {
        auto cart = makePrepared<GutCut> ((float) fs, { 0.0f, 0.0f, 0.0f });
        const auto out = run (*cart, sine (96000, c.frequency, fs, 0.01));

        const double expected = neutralMagnitude (c.frequency, fs, 1.0);

        const double measured = amplitudeAt (out, 48000, c.frequency, fs) / 0.01;
        EXPECT_NEAR (measured, expected, expected * 1.0e-3) << c.frequency << " Hz";
        EXPECT_NEAR (measured, c.partValue, c.partTolerance) << c.frequency << " Hz";
    }
}

TEST (GutCut, FoldAmountMirrorsAboutTheThresholds)
{
    // A fresh cart takes its fold target at once. B = 0, C = 0: the first processed sample
    // of a step is the step itself, so output[0] = -10 x + 11 mirror (x).
    struct Case { float a; double c; };
    const Case cases[] { { 0.0f, 0.0 }, { 0.25f, 1.5 }, { 0.5f, 3.0 }, { 1.0f, 6.0 }, { 0.1f, 0.6 }, { 0.7f, 4.2 } };

    for (const auto& c : cases)
    {
        for (const float x : { 0.5f, -0.3f, 0.02f })
        {
            auto cart = makePrepared<GutCut> (48000.0f, { c.a, 0.0f, 0.0f });
            const auto out = run (*cart, constant (1, x));
            EXPECT_NEAR (out[0], -10.0 * x + 11.0 * mirror (x, c.c), 2.0e-5) << "A " << c.a << ", x " << x;
        }
    }

    // Six steps bring 0.5 down to about 0.0974 and 6 dB of gain doubles it.
    EXPECT_NEAR (mirror (0.5, 6.0), 0.0974 * 1.9953, 1.0e-3);
}

TEST (GutCut, SamplesInsideTheBandOnlyTakeTheGain)
{
    // A = 1: six steps, gain 10^0.3. A 10 kHz sine of 0.02 stays within the band
    // after the blockers (their gain there is about 1.003).
    const double fs = 48000.0, f = 10000.0;
    auto cart = makePrepared<GutCut> ((float) fs, { 1.0f, 0.0f, 0.0f });
    const auto out = run (*cart, sine (48000, f, fs, 0.02));

    const double expected = neutralMagnitude (f, fs, std::pow (10.0, 0.3));

    EXPECT_NEAR (amplitudeAt (out, 24000, f, fs) / 0.02, expected, expected * 1.0e-3);
}

namespace
{
    // The rectifier blend: the arctangent of twice the magnitude, weighted a.
    double rectify (double v, double a) { return std::atan (2.0 * std::abs (v)) * a + (1.0 - a) * v; }

    // The blockers' gain at half the sample rate: (1 + 1) / (1 + 0.995).
    constexpr double blockerAtNyquist = 2.0 / 1.995;
}

TEST (GutCut, FirstSampleShowsBothRectifiersAndTheOutputWeight)
{
    // A fresh cart takes its targets at once and the blockers pass a first sample
    // unchanged: output[0] = (1 - w) x + w r2 (r1 (x)), with r1 weighted B, r2 weighted
    // B / 3 and w = 11 + 89 C (A = 0: no mirroring, no gain).
    for (const float b : { 0.0f, 0.25f, 0.5f, 1.0f })
        for (const float c : { 0.0f, 0.5f, 1.0f })
            for (const float x : { 0.3f, -0.6f, 0.05f })
            {
                const double w = 11.0 + 89.0 * c;
                const double f = rectify (rectify (x, b), b / 3.0);
                auto cart = makePrepared<GutCut> (48000.0f, { 0.0f, b, c });
                const auto out = run (*cart, constant (1, x));
                EXPECT_NEAR (out[0], (1.0 - w) * x + w * f, 2.0e-6 * w) << "B " << b << ", C " << c << ", x " << x;
            }
}

TEST (GutCut, CorruptionAndTerrorGlideWithTheirOwnTimes)
{
    using namespace CartMeasure;
    const float fs = 48000.0f;

    // CORRUPTION 0 -> 1 on a constant 1 the blockers have long since removed: the
    // output is 1 - w, w gliding from 11 to 100 over 33 ms.
    {
        auto cart = makePrepared<GutCut> (fs, { 0, 0, 0 });
        const auto out = runStep (*cart, constant (32000, 1.0f), { 0, 0, 0 }, { 0, 0, 1 }, 16000);
        EXPECT_NEAR (out[15999], -10.0f, 1.0e-4f);
        EXPECT_NEAR (out.back(), -99.0f, 1.0e-3f);
        EXPECT_NEAR (samplesToReach (out, 16000, 1.0 - (11.0 + 89.0 * settledShare), false), stepsInFloat (fs, 33.0f), 1);
    }

    // TERROR 0 -> 1 on +-0.02 at half the sample rate, inside the mirror band: only
    // the fold's gain 10^(c / 20) acts, c gliding from 0 to 6 over 250 ms. The output
    // is x (-10 + 11 g H^2), H the blockers' gain there.
    {
        std::vector<float> in (128000);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = i % 2 == 0 ? 0.02f : -0.02f;

        auto cart = makePrepared<GutCut> (fs, { 0, 0, 0 });
        const auto out = runStep (*cart, in, { 0, 0, 0 }, { 1, 0, 0 }, 8000);
        std::vector<float> ratio (out.size());
        for (size_t i = 0; i < out.size(); ++i)
            ratio[i] = out[i] / in[i];

        const double h2 = blockerAtNyquist * blockerAtNyquist;
        EXPECT_NEAR (ratio[7999], -10.0 + 11.0 * h2, 1.0e-4);
        EXPECT_NEAR (ratio.back(), -10.0 + 11.0 * h2 * std::pow (10.0, 0.3), 1.0e-3);
        const double level = -10.0 + 11.0 * h2 * std::pow (10.0, 6.0 * settledShare / 20.0);
        EXPECT_NEAR (samplesToReach (ratio, 8000, level, true), stepsInFloat (fs, 250.0f), 2);
    }
}

TEST (GutCut, DescentStepFollowsBothRectifierGlides)
{
    // B 0 -> 1 under a 200 Hz sine, A = 0, C = 0: output = -10 x + 11 z, z being x through
    // the first rectifier (weight gliding to 1 over 30 ms), a blocker, the second
    // (gliding to 1/3 over 50 ms) and a blocker. The reference runs in double.
    const double fs = 48000.0;
    const int step = 4800;
    const auto in = sine (24000, 200.0, fs, 0.4);
    auto cart = makePrepared<GutCut> ((float) fs, { 0, 0, 0 });
    const auto out = CartMeasure::runStep (*cart, in, { 0, 0, 0 }, { 0, 1, 0 }, step);

    const double c1 = 1.0 - std::exp (-1.0 / 1440.0), c2 = 1.0 - std::exp (-1.0 / 2400.0);
    const double r = (double) 0.995f;
    double a1 = 0.0, a2 = 0.0, in1 = 0.0, out1 = 0.0, in2 = 0.0, out2 = 0.0;

    for (int t = 0; t < (int) in.size(); ++t)
    {
        if (t >= step)
        {
            a1 += c1 * (1.0 - a1);
            a2 += c2 * (1.0 / 3.0 - a2);
        }

        const double x = in[(size_t) t];
        const double u1 = rectify (x, a1);
        out1 = r * out1 + u1 - in1;
        in1 = u1;
        const double u2 = rectify (out1, a2);
        out2 = r * out2 + u2 - in2;
        in2 = u2;

        const double expected = -10.0 * x + 11.0 * out2;
        ASSERT_NEAR (out[(size_t) t], expected, 1.0e-3 * std::max (1.0, std::abs (expected))) << t;
    }
}
