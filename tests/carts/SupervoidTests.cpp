#include "carts/Supervoid.h"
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
