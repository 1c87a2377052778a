#include "carts/BitBoy.h"
#include "CartTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace CartTest;

namespace
{
    // Samples at which the hold takes a new value: the counter starts at 0, grows by
    // one per sample and must exceed h, so capture k comes at floor ((k + 1) h) + 1.
    std::set<int> expectedCaptures (double h, int count)
    {
        std::set<int> captures;

        for (int k = 0; k < count; ++k)
            captures.insert ((int) std::floor ((k + 1) * h) + 1);

        return captures;
    }
}

TEST (BitBoy, HoldCapturesEveryHSamplesFromTheFirstCounterOverflow)
{
    struct Case { float rate; double h; };

    // B = 0: h = fs / 12000.
    for (const auto& c : { Case { 48000.0f, 4.0 }, Case { 44100.0f, 3.675 }, Case { 96000.0f, 8.0 } })
    {
        const int length = 120;
        const auto captures = expectedCaptures (c.h, 30);

        // One impulse at sample j is heard exactly when j is a capture sample, and then
        // until the next capture replaces it.
        for (int j = 0; j < 100; ++j)
        {
            auto cart = makePrepared<BitBoy> (c.rate, { 1.0f, 0.0f, 0.0f });
            auto input = constant ((size_t) length, 0.0f);
            input[(size_t) j] = 1.0f;
            const auto out = run (*cart, input);

            const auto next = captures.upper_bound (j);
            const bool captured = captures.count (j) != 0;

            for (int i = 0; i < length; ++i)
            {
                const bool audible = captured && i >= j && i < *next;
                EXPECT_EQ (out[(size_t) i] != 0.0f, audible) << c.rate << " Hz, impulse at " << j << ", sample " << i;
            }
        }
    }
}

TEST (BitBoy, FullScaleInputWithFullNutritionAndPurge)
{
    // L = 90.51, D = 3.725: q = 337, u = 3.7234, y = 1.0473, held output 2.5 / 3.725 * 1.0473.
    auto cart = makePrepared<BitBoy> (48000.0f, { 1.0f, 0.0f, 1.0f });
    const auto out = run (*cart, constant (64, 1.0f));

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (out[(size_t) i], 0.0f);

    for (size_t i = 5; i < out.size(); ++i)
        EXPECT_NEAR (out[i], 0.7029, 5.0e-5) << i;

    // The negative side is the mirror image.
    auto negative = makePrepared<BitBoy> (48000.0f, { 1.0f, 0.0f, 1.0f });
    EXPECT_EQ (run (*negative, constant (64, -1.0f))[20], -out[20]);
}

TEST (BitBoy, QuietInputIsGatedBelowOneQuantiserStep)
{
    // A = 0, C = 0: L = 0.5 * 2^2.7 = 3.2490, so |x| < 1 / L = 0.3078 rounds to 0.
    auto gated = makePrepared<BitBoy> (44100.0f, { 0.0f, 0.3f, 0.0f });
    for (float x : run (*gated, noise (4096, 7, 0.3077f)))
        ASSERT_EQ (x, 0.0f);

    auto open = makePrepared<BitBoy> (44100.0f, { 0.0f, 0.3f, 0.0f });
    const auto out = run (*open, constant (64, 0.31f));
    EXPECT_GT (out.back(), 0.0f);
}
