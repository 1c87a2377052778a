#include "dsp/EllipticalBrickwall.h"
#include "EveryBuild.h"
#include "ToneResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <complex>
#include <vector>
#include <random>

// A tenth-order elliptic high-pass with 0.5 dB ripple and 85 dB stop band, without
// gain normalisation: the pass band lies between 0 and +0.5 dB (0 dB at the edge and
// towards Nyquist), the stop band at or below -84.5 dB (reached at DC, an even order's
// stop-band peak), and the selectivity k = 0.8683 puts the stop-band edge where
// tan (pi f / fs) = k tan (pi edge / fs).
namespace
{
    double responseDecibels (EllipticalBrickwall& filter, double rate, float edgeHz, double hz)
    {
        const int settle = (int) (rate * (80.0 / edgeHz + 0.05));   // the slowest poles sit near the edge
        const int measure = (int) std::max ({ rate / 10.0, 4.0 * rate / edgeHz, hz > 0.0 ? 4.0 * rate / hz : 0.0 });
        return toDecibels (std::abs (measureToneResponse ([&] (float x) { return filter.process (x, edgeHz); },
                                                          rate, hz, settle, measure)));
    }
}

TEST (EllipticalBrickwall, HighPassResponse)
{
    constexpr double passLow = -0.02, passHigh = 0.52, stop = -84.4;

    struct Case { double rate; float edgeHz; double hz, lowestDb, highestDb; };
    const Case cases[] {
        { 48000.0, 2.0f, 0.0, -84.6, -84.4 },       // the feedback path's constant bias
        { 48000.0, 2.0f, 0.5, -200.0, stop },
        { 48000.0, 2.0f, 1.0, -200.0, stop },
        { 48000.0, 2.0f, 1.6, -200.0, stop },       // stop-band edge 1.74 Hz
        { 48000.0, 2.0f, 2.0, -0.2, passHigh },
        { 48000.0, 2.0f, 2.1, passLow, passHigh },
        { 48000.0, 2.0f, 4.0, passLow, passHigh },
        { 48000.0, 2.0f, 10.0, passLow, passHigh },
        { 48000.0, 2.0f, 1000.0, passLow, passHigh },
        { 48000.0, 1000.0f, 0.0, -84.6, -84.4 },
        { 48000.0, 1000.0f, 100.0, -200.0, stop },
        { 48000.0, 1000.0f, 800.0, -200.0, stop },  // stop-band edge 869 Hz
        { 48000.0, 1000.0f, 1000.0, -0.2, passHigh },
        { 48000.0, 1000.0f, 1100.0, passLow, passHigh },
        { 48000.0, 1000.0f, 5000.0, passLow, passHigh },
        { 48000.0, 1000.0f, 20000.0, passLow, passHigh },
        { 44100.0, 15000.0f, 12000.0, -200.0, stop },   // an edge above fs / 4: stop-band edge 14055 Hz
        { 44100.0, 15000.0f, 13500.0, -200.0, stop },
        { 44100.0, 15000.0f, 16000.0, passLow, passHigh },
        { 44100.0, 15000.0f, 21000.0, passLow, passHigh },
        { 96000.0, 20.0f, 10.0, -200.0, stop },
        { 96000.0, 20.0f, 25.0, passLow, passHigh },
    };

    for (const auto& c : cases)
    {
        EllipticalBrickwall filter (c.rate, 1);
        const double db = responseDecibels (filter, c.rate, c.edgeHz, c.hz);
        EXPECT_GE (db, c.lowestDb) << c.rate << " Hz rate, edge " << c.edgeHz << ", at " << c.hz;
        EXPECT_LE (db, c.highestDb) << c.rate << " Hz rate, edge " << c.edgeHz << ", at " << c.hz;
    }
}

// The edge is a per-call argument: a running filter follows a new edge.
TEST (EllipticalBrickwall, EdgeMovesWhileRunning)
{
    EllipticalBrickwall filter (48000.0, 1);
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (int i = 0; i < 48000; ++i)
        (void) filter.process (noise (random), 2.0f);

    EXPECT_LE (responseDecibels (filter, 48000.0, 1000.0f, 700.0), -84.4);

    // A slow sweep back down to 100 Hz.
    for (int i = 0; i < 48000; ++i)
        (void) filter.process (noise (random), 1000.0f - 900.0f * (float) i / 48000.0f);

    const double db = responseDecibels (filter, 48000.0, 100.0f, 700.0);
    EXPECT_GE (db, -0.02);
    EXPECT_LE (db, 0.52);
}

namespace
{
    // The selectivity k of a tenth-order elliptic filter with 0.5 dB ripple and 85 dB
    // stop band, from the degree equation 10 = K (k) K (k1') / (K (k') K (k1)), with
    // k1 = epsP / epsS (std::comp_ellint_1 takes the modulus).
    double selectivity()
    {
        const double epsP = std::sqrt (std::pow (10.0, 0.05) - 1.0), epsS = std::sqrt (std::pow (10.0, 8.5) - 1.0);
        const double k1 = epsP / epsS;
        const double wanted = 10.0 * std::comp_ellint_1 (k1) / std::comp_ellint_1 (std::sqrt (1.0 - k1 * k1));
        double low = 0.01, high = 0.9999999;

        // K (k) / K (k') grows with k.
        for (int i = 0; i < 200; ++i)
        {
            const double k = 0.5 * (low + high);
            (std::comp_ellint_1 (k) / std::comp_ellint_1 (std::sqrt (1.0 - k * k)) < wanted ? low : high) = k;
        }

        return 0.5 * (low + high);
    }

    // Where the response of an edge lies: rho = tan (pi f / fs) / tan (pi edge / fs),
    // the ratio that the bilinear design and the all-pass edge shift both keep.
    double hzAt (double rate, double edgeHz, double rho)
    {
        return rate / 3.141592653589793 * std::atan (rho * std::tan (3.141592653589793 * edgeHz / rate));
    }
}

// Without gain normalisation the pass band ripples between exactly 0 dB (the edge,
// and towards Nyquist) and +0.5 dB; the stop band peaks at 0.5 - 85 dB, at DC and at
// its own edge rho = k.
TEST (EllipticalBrickwall, EquirippleBandsAndBothEdgesWhereTheDesignPutsThem)
{
    const double k = selectivity();
    EXPECT_NEAR (k, 0.8683, 1.0e-4);
    const double stopPeak = 0.5 - 85.0;

    struct Case { double rate; float edgeHz; };
    const Case cases[] { { 48000.0, 700.0f }, { 48000.0, 12000.0f }, { 48000.0, 19000.0f }, { 44100.0, 15000.0f } };

    inEveryBuild ([&]
    {
        for (const auto& c : cases)
        {
            const auto where = ::testing::Message() << c.rate << " Hz rate, edge " << c.edgeHz;
            const auto at = [&] (double rho)
            {
                EllipticalBrickwall filter (c.rate, 1);
                return responseDecibels (filter, c.rate, c.edgeHz, hzAt (c.rate, c.edgeHz, rho));
            };

            EXPECT_NEAR (at (1.0), 0.0, 0.02) << where << " at the pass-band edge";
            EXPECT_NEAR (at (k), stopPeak, 0.05) << where << " at the stop-band edge";
            EXPECT_NEAR (at (0.0), stopPeak, 0.02) << where << " at DC";

            // The pass band from the impulse response (its ripples are narrow near the
            // edge; the response there is large enough that float rounding does not matter),
            // the stop band by tones.
            EllipticalBrickwall filter (c.rate, 1);
            std::vector<double> impulse (c.edgeHz < 1000.0f ? 65536 : 16384);

            for (size_t n = 0; n < impulse.size(); ++n)
                impulse[n] = filter.process (n == 0 ? 1.0f : 0.0f, c.edgeHz);

            double passHighest = -1000.0, passLowest = 1000.0, stopHighest = -1000.0;

            for (int i = 0; i <= 600; ++i)
            {
                const double rho = std::exp (std::log (40.0) * i / 600.0);   // 1 .. well towards Nyquist
                const double w = 2.0 * 3.141592653589793 * hzAt (c.rate, c.edgeHz, rho) / c.rate;
                const std::complex<double> turn = std::polar (1.0, -w);
                std::complex<double> sum, phasor = 1.0;

                for (const double h : impulse)
                {
                    sum += h * phasor;
                    phasor *= turn;
                }

                passHighest = std::max (passHighest, toDecibels (std::abs (sum)));
                passLowest = std::min (passLowest, toDecibels (std::abs (sum)));
            }

            for (int i = 0; i <= 30; ++i)
                stopHighest = std::max (stopHighest, at (0.05 + (k - 0.05) * i / 30.0));

            EXPECT_NEAR (passHighest, 0.5, 0.02) << where;
            EXPECT_GE (passLowest, -0.02) << where;
            EXPECT_NEAR (stopHighest, stopPeak, 0.1) << where;
        }
    });
}

// An output that would be subnormal comes out as 0, in every build.
// At a rate of a few hertz an edge of 2 Hz lies at or past Nyquist, where the
// transformation has no stable filter: the filter stays a high-pass below Nyquist,
// finite on noise and blocking a constant.
TEST (EllipticalBrickwall, EdgeAtOrPastNyquistStaysAStableHighPass)
{
    inEveryBuild ([]
    {
        for (const double rate : { 1.0, 2.0, 3.0, 4.0 })
        {
            EllipticalBrickwall noiseFilter (rate, 1), constantFilter (rate, 1);
            std::uint32_t state = 1;

            for (int i = 0; i < 8000; ++i)
            {
                state = state * 1664525u + 1013904223u;
                const float x = (float) (state >> 8) / 8388608.0f - 1.0f;
                const float y = noiseFilter.process (x, 2.0f);
                ASSERT_TRUE (std::isfinite (y)) << rate << " Hz, sample " << i;
                ASSERT_LT (std::abs (y), 10.0f) << rate << " Hz, sample " << i;

                const float dc = constantFilter.process (1.0f, 2.0f);

                if (i >= 7000)
                    ASSERT_LT (std::abs (dc), 1.0e-3f) << rate << " Hz, sample " << i;
            }
        }
    });
}

TEST (EllipticalBrickwall, SubnormalOutputsBecomeZero)
{
    inEveryBuild ([]
    {
        for (const float edge : { 2.0f, 1000.0f })
        {
            EllipticalBrickwall filter (48000.0, 1);
            int zeros = 0;

            // A tone at Nyquist of subnormal size passes the high-pass at its own size.
            for (int i = 0; i < 2000; ++i)
            {
                const float y = filter.process (i % 2 == 0 ? 3.0e-39f : -3.0e-39f, edge);
                ASSERT_NE (std::fpclassify (y), FP_SUBNORMAL) << "edge " << edge << ", sample " << i;
                ASSERT_LT (std::abs (y), 1.0e-30f) << "edge " << edge << ", sample " << i;
                zeros += y == 0.0f ? 1 : 0;
            }

            EXPECT_EQ (zeros, 2000) << "edge " << edge;
        }
    });
}
