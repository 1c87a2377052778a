#include "carts/BitBoy.h"
#include "CartMeasure.h"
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

namespace
{
    // The soft clip y(u) = sign (u) |u| N (|u|) / M (|u|) with the curve's own coefficients.
    double softClip (double u)
    {
        const double v = std::abs (u);
        const double n = 1.0019832965021991 - 1.3833119578177586 * v + 1.1618347886407245 * v * v
                       - 1.3261159232251056 * v * v * v + 0.91688459640646436 * v * v * v * v;
        const double m = 1.0 - 1.2971652673587155 * v + 0.50956744352379957 * v * v + 0.48247631001995372 * v * v * v
                       - 1.1884567077852513 * v * v * v * v + 0.87465827036465793 * v * v * v * v * v;
        return (u >= 0.0 ? 1.0 : -1.0) * v * n / m;
    }

    double stepsFor (double a) { return 0.5 * std::pow (2.0, 4.8 * a + 2.7); }
    double driveFor (double c) { return 1.0 + 2.725 * c; }

    double holdFor (double fs, double b)
    {
        const double shortest = fs / 12000.0;
        return shortest + (64.0 - shortest) * b * fs / 48000.0;
    }

    // Rises by more than one quantiser step (1 / 90.5 at A = 1) per sample, so every
    // capture takes a value different from the one held before it.
    std::vector<float> sawtooth (size_t n)
    {
        std::vector<float> s (n);
        for (size_t i = 0; i < n; ++i)
            s[i] = -0.9f + 0.012f * (float) (i % 150);
        return s;
    }

    std::vector<int> changes (const std::vector<float>& out)
    {
        std::vector<int> at;
        for (size_t i = 1; i < out.size(); ++i)
            if (out[i] != out[i - 1])
                at.push_back ((int) i);
        return at;
    }
}

TEST (BitBoy, SoftClipCurvePassesItsWorkedPoints)
{
    EXPECT_NEAR (softClip (0.5), 0.50016, 1.0e-5);
    EXPECT_NEAR (softClip (1.0), 0.97427, 1.0e-5);
    EXPECT_NEAR (softClip (1.0e6), 1.0483, 1.0e-4);
    EXPECT_NEAR (softClip (3.7234), 1.0473, 1.0e-4);
}

TEST (BitBoy, MacroMappingsReachTheQuantiserClipAndLevel)
{
    // B = 0 at 48 kHz: the first capture is sample 5. Its value is
    // 2.5 / D * y (trunc (x D L) / L) with L = 0.5 * 2^(4.8 A + 2.7), D = 1 + 2.725 C.
    int checked = 0;

    for (const float a : { 0.0f, 0.5f, 1.0f })
        for (const float c : { 0.0f, 0.5f, 1.0f })
            for (const float x : { 0.93f, -0.47f, 0.61f, 1.0f, -0.21f })
            {
                const double steps = stepsFor (a), drive = driveFor (c);
                const double scaled = (double) x * drive * steps;

                // Too close to a quantiser step to tell single from double precision.
                if (std::abs (scaled - std::round (scaled)) < 1.0e-3)
                    continue;

                const double expected = 2.5 / drive * softClip (std::trunc (scaled) / steps);
                auto cart = makePrepared<BitBoy> (48000.0f, { a, 0.0f, c });
                const auto out = run (*cart, constant (16, x));

                EXPECT_EQ (out[4], 0.0f);
                EXPECT_NEAR (out[5], expected, 2.0e-6 * std::max (1.0, std::abs (expected)))
                    << "A " << a << ", C " << c << ", x " << x;
                ++checked;
            }

    EXPECT_GT (checked, 40);
}

TEST (BitBoy, HoldLengthFollowsPathogenAndTheRate)
{
    // h = fs / 12000 + (64 - fs / 12000) * B * fs / 48000; capture k comes at floor ((k + 1) h) + 1.
    for (const double fs : { 44100.0, 48000.0, 96000.0 })
        for (const float b : { 0.0f, 0.5f, 1.0f })
        {
            const double h = holdFor (fs, b);
            auto cart = makePrepared<BitBoy> ((float) fs, { 1.0f, b, 0.0f });
            const auto captures = changes (run (*cart, sawtooth (2000)));
            const int count = (int) std::min<size_t> (12, (size_t) (1900.0 / h));

            ASSERT_GE ((int) captures.size(), count) << fs << " Hz, B " << b;

            for (int k = 0; k < count; ++k)
                EXPECT_NEAR (captures[(size_t) k], std::floor ((k + 1) * h) + 1.0, 1.0)
                    << fs << " Hz, B " << b << ", capture " << k;

            const double spacing = (double) (captures[(size_t) count - 1] - captures[0]) / (count - 1);
            EXPECT_NEAR (spacing, h, 0.15) << fs << " Hz, B " << b;
        }

    // The worked ends: 4 to 64 samples at 48 kHz, 3.675 to 59.10 at 44.1 kHz, 8 to 120 at 96 kHz.
    EXPECT_DOUBLE_EQ (holdFor (48000.0, 1.0), 64.0);
    EXPECT_NEAR (holdFor (44100.0, 1.0), 59.10, 0.005);
    EXPECT_DOUBLE_EQ (holdFor (96000.0, 1.0), 120.0);
}

TEST (BitBoy, MacroStepsGlideWithTheirOwnTimes)
{
    using namespace CartMeasure;
    const float fs = 48000.0f;

    // A quantiser step L and a drive D glide toward a new target; the gate opens
    // (the first non-zero output, at the next capture, every 4 samples with B = 0)
    // once x D L reaches 1. x is chosen so that happens at 1 - 1/e of the step.
    {
        const int n = stepsInFloat (fs, 1.5f);   // NUTRITION
        const double level = stepsFor (0.0) + (stepsFor (1.0) - stepsFor (0.0)) * settledShare;
        auto cart = std::make_unique<BitBoy>();
        cart->prepare (fs, 16);
        const auto out = runStep (*cart, constant (2000, (float) (1.0 / level)), { 0, 0, 0 }, { 1, 0, 0 });
        const int opened = firstIndex (0, (int) out.size(), [&] (int i) { return out[(size_t) i] != 0.0f; });
        EXPECT_GE (opened - 16 + 1, n - 1);
        EXPECT_LE (opened - 16 + 1, n + 5);
    }

    {
        const int n = stepsInFloat (fs, 25.0f);   // PURGE
        const double drive = 1.0 + 2.725 * settledShare;
        auto cart = std::make_unique<BitBoy>();
        cart->prepare (fs, 16);
        const auto out = runStep (*cart, constant (4000, (float) (1.0 / (stepsFor (0.0) * drive))), { 0, 0, 0 }, { 0, 0, 1 });
        const int opened = firstIndex (0, (int) out.size(), [&] (int i) { return out[(size_t) i] != 0.0f; });
        EXPECT_GE (opened - 16 + 1, n - 1);
        EXPECT_LE (opened - 16 + 1, n + 5);
    }

    {
        // PATHOGEN: h glides from 4 to 64; capture spacings pass 4 + 60 (1 - 1/e) = 41.9
        // about one time constant after the step (to within one spacing).
        const int n = stepsInFloat (fs, 55.5f);
        auto cart = std::make_unique<BitBoy>();
        cart->prepare (fs, 16);
        const auto captures = changes (runStep (*cart, sawtooth (12000), { 1, 0, 0 }, { 1, 1, 0 }));

        int reached = -1;
        for (size_t k = 1; k < captures.size() && reached < 0; ++k)
            if (captures[k] - captures[k - 1] >= 4.0 + 60.0 * settledShare)
                reached = captures[k] - 16 + 1;

        EXPECT_GE (reached, n - 50);
        EXPECT_LE (reached, n + 100);
    }
}
