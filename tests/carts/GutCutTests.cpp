#include "carts/GutCut.h"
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
    const Case cases[] { { 0.0f, 0.0 }, { 0.25f, 1.5 }, { 0.5f, 3.0 }, { 1.0f, 6.0 } };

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
