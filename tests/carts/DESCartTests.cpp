// The slew-dependent waveshaper: which curve set a sample takes, how the sets
// morph, and the DC blocker at the end.

#include "carts/DESCart.h"
#include "CartTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace CartTest;

namespace
{
    // Undoes the DC blocker (y = 0.98 y1 + v - v1) to see the shaped value of each sample.
    std::vector<double> shaped (const std::vector<float>& y)
    {
        std::vector<double> v (y.size());
        double previousY = 0.0, previousV = 0.0;

        for (size_t i = 0; i < y.size(); ++i)
        {
            v[i] = y[i] - 0.98 * previousY + previousV;
            previousY = y[i];
            previousV = v[i];
        }

        return v;
    }

    std::vector<float> ramp (float from, float step, int count)
    {
        std::vector<float> s ((size_t) count);

        for (int i = 0; i < count; ++i)
            s[(size_t) i] = from + step * (float) i;

        return s;
    }
}

TEST (DESCart, SilenceStaysSilentAndConstantInputDecaysToZero)
{
    for (float b : { 0.0f, 0.5f, 1.0f })
    {
        auto cart = makePrepared<DESCart> (48000.0f, { 1.0f, b, 0.5f });
        for (float y : run (*cart, std::vector<float> (4000, 0.0f)))
            ASSERT_EQ (y, 0.0f);

        // A flat input never counts as rising; the blocker takes its level away, down to
        // the few float steps of the input's size where (0.98 y + v) - v stops shrinking.
        const auto out = run (*cart, std::vector<float> (20000, 0.6f));
        EXPECT_GT (std::abs (out[0]), 0.3f);
        EXPECT_LT (std::abs (out.back()), 26.0f * 6.0e-8f);
    }
}

TEST (DESCart, SteepRisesTakeTheRisingSet)
{
    // A = 1: the rising set is almost all curve R, which sits near 0.8 for inputs 0.3 .. 0.6.
    // B = 0: the other set is almost the straight line.
    auto cart = makePrepared<DESCart> (48000.0f, { 1.0f, 0.0f, 1.0f });   // threshold 0.00666

    std::vector<float> in = ramp (0.3f, 0.01f, 30);         // steeper than the threshold
    const auto slow = ramp (0.6f, -0.005f, 60);             // falling
    const auto gentle = ramp (0.3f, 0.005f, 60);            // rising, below the threshold
    in.insert (in.end(), slow.begin(), slow.end());
    in.insert (in.end(), gentle.begin(), gentle.end());

    const auto v = shaped (run (*cart, in));

    for (size_t i = 1; i < 30; ++i)
        EXPECT_NEAR (v[i], 0.8, 0.03) << i;

    for (size_t i = 31; i < in.size(); ++i)
        EXPECT_NEAR (v[i], in[i], 0.02) << i;
}

TEST (DESCart, WithoutThresholdEveryRiseCountsButSubnormalStepsDoNot)
{
    auto cart = makePrepared<DESCart> (48000.0f, { 1.0f, 0.0f, 0.0f });
    const float tiny = 1.0e-39f;   // a subnormal step
    const std::vector<float> in { 0.3f, 0.3001f, 0.3001f, 0.3001f + tiny, 0.4f };
    const auto v = shaped (run (*cart, in));

    EXPECT_NEAR (v[1], 0.8, 0.03);
    EXPECT_NEAR (v[2], 0.3001, 0.02);
    EXPECT_NEAR (v[3], 0.3001, 0.02);
    EXPECT_NEAR (v[4], 0.8, 0.03);
}

TEST (DESCart, OtherSetJumpsWhereItsPositionCrossesTheMiddle)
{
    // Positions 0.499 and 0.501: line and F against F and Q, on a falling input.
    const auto in = ramp (0.0f, -0.002f, 400);
    const auto below = shaped (run (*makePrepared<DESCart> (48000.0f, { 0.0f, (0.499f - 0.01f) / 0.98f, 0.0f }), in));
    const auto above = shaped (run (*makePrepared<DESCart> (48000.0f, { 0.0f, (0.501f - 0.01f) / 0.98f, 0.0f }), in));

    // At x = -0.5 the straight line gives -0.5 and curve Q about -0.75: half a weight of that.
    EXPECT_GT (below[250] - above[250], 0.08);
    EXPECT_EQ (below[0], 0.0);   // every curve maps 0 to 0
}

TEST (DESCart, AnUnusedSetKeepsItsPosition)
{
    // The rising set settles at A = 0 (the straight line) ...
    auto cart = makePrepared<DESCart> (48000.0f, { 0.0f, 0.0f, 0.0f });
    (void) run (*cart, ramp (0.0f, 0.01f, 40));

    // ... then A goes to 1 during a long fall, which only the other set hears.
    cart->setParameter (0, 1.0f);
    (void) run (*cart, ramp (0.4f, -0.00001f, 48000));

    const auto v = shaped (run (*cart, { 0.45f, 0.5f }));
    const auto fresh = shaped (run (*makePrepared<DESCart> (48000.0f, { 1.0f, 0.0f, 0.0f }), { 0.45f, 0.5f }));

    // The first rising sample of the old cart still sounds like the line; a fresh cart's is curve R.
    // (The shaped values here include the blocker's state from before, so compare the step sizes.)
    EXPECT_NEAR (v[1] - v[0], 0.05, 0.01);
    EXPECT_NEAR (fresh[1], 0.8, 0.03);
}
