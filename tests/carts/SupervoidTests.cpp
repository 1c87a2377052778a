#include "carts/Supervoid.h"
#include "CartMeasure.h"
#include "CartTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace CartTest;

namespace
{
    const double levelFloor = std::pow (10.0, -0.4);

    // Flips come every `spacing` samples, the first at sample spacing - 1; the sign starts at +1.
    int flipsUpTo (int n, int spacing) { return n < spacing - 1 ? 0 : (n - (spacing - 1)) / spacing + 1; }
}

TEST (Supervoid, FlipTimingOnAConstantInput)
{
    // No zero crossings: the detector keeps its initial period fs / 20 (2400 at 48 kHz).
    // Flip length = (2^B - 1) 2400 + 9.6; flips every floor (length) + 2 samples.
    // A = 0.49 gates the input while the sign is +1 and doubles it while it is -1.
    struct Case { float b; int spacing; };

    for (const auto& c : { Case { 0.0f, 11 }, Case { 1.0f, 2411 } })
    {
        const float x = 0.5f;
        auto cart = makePrepared<Supervoid> (48000.0f, { 0.49f, c.b, 0.0f });
        const auto out = run (*cart, constant (10000, x));
        const double level = (levelFloor - 1.0) * 0.49 + 1.0;

        for (int n = 0; n < (int) out.size(); ++n)
        {
            const bool negative = flipsUpTo (n, c.spacing) % 2 == 1;
            ASSERT_NEAR (out[(size_t) n], negative ? level * 2.0 * x : 0.0, 1.0e-6) << "B " << c.b << ", sample " << n;
        }
    }
}

TEST (Supervoid, DepthScalesAlternateIntervals)
{
    // Sign +1 scales the input by 0.98 - 2 A, sign -1 by 1.02 + 2 A; the output level
    // is 1 + (K - 1) A.
    for (const float a : { 0.0f, 0.25f, 1.0f })
    {
        auto cart = makePrepared<Supervoid> (48000.0f, { a, 0.0f, 0.0f });
        const auto out = run (*cart, constant (100, 0.8f));
        const double level = (levelFloor - 1.0) * a + 1.0;

        EXPECT_NEAR (out[5], level * (0.98 - 2.0 * a) * 0.8, 1.0e-6) << a;
        EXPECT_NEAR (out[15], level * (1.02 + 2.0 * a) * 0.8, 1.0e-6) << a;
    }
}

TEST (Supervoid, EnvelopeSquareChangesPolarityEverySecondFlip)
{
    // C = 1 on a constant 0.5: the RMS level settles to 0.5 sqrt 2 and is added with a
    // sign that turns negative at the second flip, back at the fourth, and so on.
    auto cart = makePrepared<Supervoid> (48000.0f, { 0.0f, 0.0f, 1.0f });
    const auto out = run (*cart, constant (30000, 0.5f));
    const double envelope = 0.5 * std::sqrt (2.0);

    for (int n = 20000; n < 20200; ++n)
    {
        const int flips = flipsUpTo (n, 11);
        const double input = 0.5 * (flips % 2 == 1 ? 1.02 : 0.98);
        const double square = (flips / 2) % 2 == 1 ? -envelope : envelope;
        ASSERT_NEAR (out[(size_t) n], input + square, 1.0e-5) << n;
    }
}

TEST (Supervoid, FlipsFollowTheCrossingSpacing)
{
    // A 1 kHz sine at 48 kHz crosses zero every 24 samples. Flip length = scale * 24 + 9.6:
    // B = 1 gives 33.6 (flips every 35 samples), B = 0.5 gives 19.54 (every 21).
    struct Case { float b; int spacing; };

    for (const auto& c : { Case { 1.0f, 35 }, Case { 0.5f, 21 } })
    {
        auto cart = makePrepared<Supervoid> (48000.0f, { 0.49f, c.b, 0.0f });
        // Half a sample off the grid, so no sample sits on a crossing.
        std::vector<float> in (9600);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = (float) std::sin (2.0 * M_PI * 1000.0 * ((double) i + 0.5) / 48000.0);

        const auto out = run (*cart, in);

        // Gated (+1) and doubled (-1) runs alternate; find where the runs change.
        std::vector<int> flips;
        for (size_t n = 4800; n < out.size(); ++n)
            if ((out[n] == 0.0f) != (out[n - 1] == 0.0f))
                flips.push_back ((int) n);

        ASSERT_GT (flips.size(), 50u);
        for (size_t j = 1; j < flips.size(); ++j)
            EXPECT_EQ (flips[j] - flips[j - 1], c.spacing) << "B " << c.b;
    }
}

namespace
{
    // Sample indexes at which the gated (sign +1, A = 0.49) and doubled (sign -1) runs change.
    std::vector<int> flipTimes (const std::vector<float>& out)
    {
        std::vector<int> flips;
        for (size_t n = 1; n < out.size(); ++n)
            if ((out[n] == 0.0f) != (out[n - 1] == 0.0f))
                flips.push_back ((int) n);
        return flips;
    }

    std::vector<float> square (size_t n, int halfPeriod)
    {
        std::vector<float> s (n);
        for (size_t i = 0; i < n; ++i)
            s[i] = ((int) i / halfPeriod) % 2 == 0 ? 0.5f : -0.5f;
        return s;
    }
}

TEST (Supervoid, FlipSpacingFollowsTheRateAndTheDetectorsLimits)
{
    // Flip length = (2^B - 1) P + fs * 0.0002; flips every floor (length) + 2 samples.
    // P is the crossing spacing, limited to fs / 20 (the start value, kept without
    // crossings) and accepted no sooner than (int) (fs / 10000) samples after the last
    // crossing: 9 at 96 kHz, so a square of half period 8 is read as 16, one of 9 as 9.
    struct Case { float rate, b; int halfPeriod; double period; };
    const Case cases[] {
        { 48000.0f, 0.0f, 0, 0.0 },  { 44100.0f, 0.0f, 0, 0.0 },  { 96000.0f, 0.0f, 0, 0.0 },
        { 48000.0f, 1.0f, 0, 2400.0 }, { 44100.0f, 1.0f, 0, 2205.0 },
        { 96000.0f, 1.0f, 9, 9.0 },  { 96000.0f, 1.0f, 8, 16.0 }, { 96000.0f, 0.5f, 20, 20.0 },
        { 50000.0f, 0.0f, 0, 0.0 },  // a whole flip length (10): the counter must exceed it
    };

    for (const auto& c : cases)
    {
        const double length = (std::pow (2.0, c.b) - 1.0) * c.period + c.rate * 0.0002;
        const int spacing = (int) std::floor (length) + 2;
        const size_t n = (size_t) (spacing * 12 + 2000);
        const auto in = c.halfPeriod == 0 ? constant (n, 0.5f) : square (n, c.halfPeriod);

        auto cart = makePrepared<Supervoid> (c.rate, { 0.49f, c.b, 0.0f });
        const auto flips = flipTimes (run (*cart, in));
        ASSERT_GT (flips.size(), 8u);

        for (size_t j = flips.size() - 6; j < flips.size(); ++j)
            EXPECT_EQ (flips[j] - flips[j - 1], spacing) << c.rate << " Hz, B " << c.b << ", half period " << c.halfPeriod;
    }
}

TEST (Supervoid, FlipLengthGlidesOverNineSamplesAt48k)
{
    // B 1 -> 0 just after a flip on a constant input: the flip length falls from 2409.6
    // toward 9.6 with a glide of (int) (fs * 0.0002) = 9 samples, and the next flip
    // comes once it drops below the counter. The flip clock here runs in double.
    const int step = 2416;
    auto cart = makePrepared<Supervoid> (48000.0f, { 0.49f, 1.0f, 0.0f });
    const auto flips = flipTimes (CartMeasure::runStep (*cart, constant (4000, 0.5f), { 0.49f, 1, 0 }, { 0.49f, 0, 0 }, step));

    const double c = 1.0 - std::exp (-1.0 / 9.0);
    double counter = 0.0, length = 0.0;
    std::vector<int> expected;

    for (int t = 0; t < 4000; ++t)
    {
        const double target = (t < step ? 2400.0 : 0.0) + 9.6;
        length = t == 0 ? target : length + c * (target - length);

        if (length - counter < 0.0)
        {
            counter = 0.0;
            expected.push_back (t);
        }
        else
        {
            counter += 1.0;
        }
    }

    ASSERT_GE (expected.size(), 3u);
    ASSERT_EQ (expected[0], 2410);
    ASSERT_GT (expected[1] - step, 30);   // the glide shows: about 43 samples, not 11
    ASSERT_GE (flips.size(), 3u);

    for (size_t j = 0; j < 3; ++j)
        EXPECT_EQ (flips[j], expected[j]) << j;
}

TEST (Supervoid, EnvelopeAndDilationGlides)
{
    using namespace CartMeasure;

    // A constant 0.5, A = 0, B = 0: flips every 11 samples (the first at 10). Output =
    // input scaled by 0.98 or 1.02 plus the RMS level e times the DILATION amount, with
    // the sign of the envelope square; |output - scaled input| is that product.
    const auto added = [] (const std::vector<float>& out) {
        std::vector<float> e (out.size());
        for (int n = 0; n < (int) out.size(); ++n)
            e[(size_t) n] = (float) std::abs (out[(size_t) n] - 0.5 * (flipsUpTo (n, 11) % 2 == 1 ? 1.02 : 0.98));
        return e;
    };

    // C = 1 from the start: the mean square rises toward 0.25 with 2 * 0.01 s * fs = 960
    // samples, so e reaches sqrt (2 * 0.25 (1 - 1/e)) after 960.
    {
        auto cart = makePrepared<Supervoid> (48000.0f, { 0, 0, 1 });
        const auto e = added (run (*cart, constant (4000, 0.5f)));
        EXPECT_NEAR (samplesToReach (e, 0, std::sqrt (0.5 * settledShare), true), 960, 1);
    }

    // Half DILATION adds half the settled level.
    {
        auto cart = makePrepared<Supervoid> (48000.0f, { 0, 0, 0.5f });
        EXPECT_NEAR (added (run (*cart, constant (20000, 0.5f))).back(), 0.5 * std::sqrt (0.5), 1.0e-5);
    }

    // C 0 -> 1 once e has settled at 0.5 sqrt 2: the amount glides over (int) (fs * 0.02) = 960.
    {
        auto cart = makePrepared<Supervoid> (48000.0f, { 0, 0, 0 });
        const auto e = added (runStep (*cart, constant (32000, 0.5f), { 0, 0, 0 }, { 0, 0, 1 }, 20000));
        EXPECT_NEAR (e[19999], 0.0f, 1.0e-6f);
        EXPECT_NEAR (e.back(), std::sqrt (0.5), 1.0e-5);
        EXPECT_NEAR (samplesToReach (e, 20000, std::sqrt (0.5) * settledShare, true), 960, 1);
    }
}
