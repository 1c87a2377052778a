#include "dsp/AllpassDelay.h"
#include "dsp/CubicInterpolator.h"
#include "dsp/Interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

TEST (Interpolation, LerpAndCubicFollowTheirPolynomials)
{
    // cubic: p t^3 + (y0 - y1 - p) t^2 + (y2 - y0) t + y1 with p = y3 - y2 - y0 + y1.
    // On the ramp 0, 1, 2, 3 that is 1 + 2t - 3t^2 + 2t^3: straight only at 0, 0.5, 1.
    struct Case { float y0, y1, y2, y3, t, expected; };
    const Case cubic[] {
        { 0, 1, 2, 3, 0.5f, 1.5f },
        { 1, 0, 0, 1, 0.5f, -0.25f },
        { 0, 1, 2, 3, 0.0f, 1.0f },
        { 0, 1, 2, 3, 1.0f, 2.0f },
        { 0, 1, 2, 3, 0.25f, 1.34375f },
        { 0, 1, 2, 3, 0.75f, 1.65625f },
        { 0, 1, 2, 3, -0.5f, -1.0f },
        { -3, 7, -2, 5, 0.0f, 7.0f },
        { -3, 7, -2, 5, 1.0f, -2.0f },
        { -3, 7, -2, 5, 0.5f, 2.875f },   // p = 17: -27/4 + 17/8 + 1/2 + 7
        { 4, 4, 4, 4, 0.3f, 4.0f },
    };

    for (const auto& c : cubic)
        EXPECT_FLOAT_EQ (cubicInterpolate (c.y0, c.y1, c.y2, c.y3, c.t), c.expected)
            << c.y0 << ", " << c.y1 << ", " << c.y2 << ", " << c.y3 << " at " << c.t;

    EXPECT_EQ (lerp (2.0f, 6.0f, 0.0f), 2.0f);
    EXPECT_EQ (lerp (2.0f, 6.0f, 1.0f), 6.0f);
    EXPECT_EQ (lerp (2.0f, 6.0f, 0.25f), 3.0f);
    EXPECT_EQ (lerp (-1.0f, 1.0f, 0.75f), 0.5f);
}

TEST (CubicInterpolator, ReadsFourNeighboursWrappedOnce)
{
    // Distinct powers of two show which samples were read: each expected value is the
    // cubic of the four named samples, worked out by hand.
    const float data[8] { 1, 2, 4, 8, 16, 32, 64, 128 };
    struct Case { double position; const char* reads; float expected; };
    const Case cases[] {
        { 3.5, "2 3 4 5 at 0.5", 10.5f },
        { 7.25, "6 7 0 1 at 0.25", 105.203125f },
        { 0.5, "7 0 1 2 at 0.5", -14.625f },
        { 6.0, "5 6 7 0 at 0", 64.0f },
        { 9.75, "0 1 2 3 at 0.75 (beyond the end: one wrap)", 2.984375f },
        { -0.5, "7 0 1 2 at -0.5 (truncation toward zero)", 142.625f },
        { -3.25, "4 5 6 7 at -0.25 (i = -3)", 12.75f },
    };

    const auto interpolator = std::make_shared<CubicInterpolator>();
    const Interpolator& reader = *interpolator;

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (reader.read (8, c.position, data), c.expected) << "position " << c.position << ": " << c.reads;

    EXPECT_EQ (reader.getSamplesNeededAfter(), 2);

    // Inside the buffer the read without wrapping gives the same.
    struct Inside { double position; float expected; };

    for (const auto& c : { Inside { 3.5, 10.5f }, Inside { 1.25, 157.0f / 64.0f }, Inside { 5.75, 191.0f / 4.0f }, Inside { 2.0, 4.0f } })
        EXPECT_FLOAT_EQ (CubicInterpolator::readInside (c.position, data), c.expected) << "position " << c.position;
}

TEST (CubicInterpolator, BlockReadsStepOneSampleFromTheStart)
{
    std::vector<float> data (16);

    for (size_t i = 0; i < data.size(); ++i)
        data[i] = std::sin (0.7f * (float) i);

    const CubicInterpolator reader;
    float out[20];
    reader.readBlock (16, 3.375, data.data(), 20, out);

    for (unsigned k = 0; k < 20; ++k)
        EXPECT_EQ (out[k], reader.read (16, 3.375 + k, data.data())) << k;
}

TEST (AllpassDelay, ImpulseResponseIsMinusOneThenPowersOfTheGain)
{
    // v[k] = x[k] + g v[k - L], y[k] = v[k - L] - x[k] with g = (sqrt 5 - 1) / 2: for an
    // impulse, y[0] = -1, y[mL] = g^(m - 1), zero elsewhere.
    const double g = 0.6180339887;
    EXPECT_NEAR (inverseGoldenRatio, g, 1.0e-7);

    // L = sampleRate x milliseconds / 1000, truncated.
    struct Case { double rate, milliseconds; int length; };
    const Case cases[] {
        { 1000.0, 4.0, 4 },
        { 44100.0, 1.5, 66 },      // 66.15
        { 48000.0, 0.79, 37 },     // 37.92
        { 44100.0, 0.0227, 1 },    // 1.001
        { 48000.0, 2.0833, 99 },   // 99.998
    };

    for (const auto& c : cases)
    {
        AllpassDelay ap (c.rate, c.milliseconds);
        ASSERT_EQ (ap.delay.length, c.length) << c.rate << " Hz, " << c.milliseconds << " ms";

        for (int k = 0; k < 12 * c.length; ++k)
        {
            double expected = 0.0;

            if (k == 0)
                expected = -1.0;
            else if (k % c.length == 0)
                expected = std::pow (g, k / c.length - 1);

            ASSERT_NEAR (ap.process (k == 0 ? 1.0f : 0.0f), expected, 2.0e-6) << "length " << c.length << ", call " << k;
        }
    }
}

TEST (AllpassDelay, GainIsOnePointSixOneEightAtZeroAndHalfTheDelayRate)
{
    // At z^-L = 1 the response is g / (1 - g) = 1 / g; at z^-L = -1 it is
    // -(2 + g) / (1 + g) = -1 / g. A constant and, for odd L, an alternating
    // input show both extremes of the flat response.
    const double gain = 1.6180339887;
    AllpassDelay dc (1000.0, 5.0), alternating (1000.0, 5.0);
    float y = 0.0f, z = 0.0f;

    for (int k = 0; k < 400; ++k)
    {
        y = dc.process (0.5f);
        z = alternating.process (k % 2 == 0 ? 0.5f : -0.5f);
    }

    EXPECT_NEAR (y, 0.5 * gain, 1.0e-5);
    EXPECT_NEAR (z, -gain * -0.5, 1.0e-5);   // the last input was -0.5
}
