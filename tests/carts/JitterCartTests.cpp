// The modulated delay: its delay follows the seeded noise and the sine exactly,
// and its noise restarts with every prepare.

#include "carts/JitterCart.h"
#include "dsp/Interpolation.h"
#include "dsp/RandomGen.h"
#include "CartProbe.h"
#include "CartTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace CartTest;

namespace
{
    // Distinct values, so every read shows which sample it came from.
    std::vector<float> ramp (size_t n)
    {
        std::vector<float> s (n);

        for (size_t i = 0; i < n; ++i)
            s[i] = (float) (i + 1);

        return s;
    }

    // The sample from k ago as the 32-sample ring holds it: 32 ago is the newest one again.
    float fromRing (const std::vector<float>& in, size_t n, unsigned k)
    {
        k %= 32;
        return n >= k ? in[n - k] : 0.0f;
    }
}

TEST (JitterCart, NoiseDelayFollowsTheSeededDraws)
{
    // B = 0: the modulator is the uniform noise of seed 222 alone.
    for (float a : { 0.0f, 1.0f, 0.4f })
    {
        const auto in = ramp (3000);
        const auto out = run (*makePrepared<JitterCart> (48000.0f, { a, 0.0f, 0.0f }), in);
        RandomGen noise (0.0f, 1.0f, 222);
        const float depth = 1.0f + 31.0f * a;   // taken at once after a prepare

        for (size_t n = 0; n < in.size(); ++n)
        {
            const float delay = depth * noise.next();
            const auto k = (unsigned) delay;
            const float expected = lerp (fromRing (in, n, k), fromRing (in, n, k + 1), delay - (float) k);
            ASSERT_EQ (out[n], expected) << "A " << a << ", sample " << n;
        }
    }
}

TEST (JitterCart, SineDrivesTheDelayAtItsRate)
{
    // B = 1: 98 % sine, 2 % noise. On a ramp the output reveals the delay (below 31 samples).
    const float rate = 48000.0f;

    for (float c : { 0.0f, 1.0f })
    {
        const auto in = ramp (4800);
        const auto out = run (*makePrepared<JitterCart> (rate, { 0.5f, 1.0f, c }), in);
        RandomGen noise (0.0f, 1.0f, 222);
        const double hz = 0.55 + 439.45 * c;
        int compared = 0;

        for (size_t n = 0; n < in.size(); ++n)
        {
            const double u = noise.next();

            if (n < 32)
                continue;

            const double delay = (double) in[n] - (double) out[n];
            const double sine = (std::sin (2.0 * M_PI * hz * (double) n / rate) + 1.0) * 0.5;
            const double expected = 16.5 * (0.02 * u + 0.98 * sine);

            if (expected < 30.0)
            {
                ASSERT_NEAR (delay, expected, 0.01) << "C " << c << ", sample " << n;
                ++compared;
            }
        }

        EXPECT_GT (compared, 4000);
    }
}

TEST (JitterCart, DepthGlidesAfterTheFirstBlock)
{
    auto cart = makePrepared<JitterCart> (48000.0f, { 0.0f, 0.0f, 0.0f });
    (void) run (*cart, std::vector<float> (480, 0.0f));

    // From depth 1 toward 32 with a 10 ms time constant: after 16 samples about 1 + 31 (1 - e^-(16/480)).
    cart->setParameter (0, 1.0f);
    const auto in = ramp (16);
    const auto out = run (*cart, in);
    RandomGen noise (0.0f, 1.0f, 222);

    for (int i = 0; i < 480; ++i)
        noise.next();

    double largest = 0.0;
    for (size_t n = 0; n < 16; ++n)
    {
        const double u = noise.next();
        largest = std::max (largest, ((double) in[n] - (double) out[n]) / u);
    }

    EXPECT_NEAR (largest, 1.0 + 31.0 * (1.0 - std::exp (-16.0 / 480.0)), 0.1);
}

TEST (JitterCart, SilenceAndRestartsAreExact)
{
    auto cart = makePrepared<JitterCart> (48000.0f, { 1.0f, 0.5f, 0.3f });
    for (float y : run (*cart, std::vector<float> (20000, 0.0f)))
        ASSERT_EQ (y, 0.0f);

    // A prepare restarts the noise at seed 222: the same input gives the same output.
    const auto in = ramp (5000);
    auto first = run (*makePrepared<JitterCart> (48000.0f, { 0.8f, 0.3f, 0.6f }), in);
    cart->prepare (48000.0f, 16);
    cart->setParameter (0, 0.8f);
    cart->setParameter (1, 0.3f);
    cart->setParameter (2, 0.6f);
    EXPECT_EQ (run (*cart, in), first);
}

TEST (JitterCart, DepthGlideReachesOneOverEAfterTenMilliseconds)
{
    // On a ramp the output lags by the delay d g exactly (up to 31 samples); with B = 0
    // the modulator g is the seeded noise, so each sample shows the depth d. After a
    // first block at A = 0 the depth aims at 32 and covers 1 - 1/e of the way after
    // (int) (48000 x 0.01) = 480 steps.
    const auto in = ramp (3000);
    auto cart = makePrepared<JitterCart> (48000.0f, { 0.0f, 0.0f, 0.0f });
    const auto out = CartProbe::runWithSchedule (*cart, in, [] (size_t block)
    {
        return CartProbe::Settings { block == 0 ? 0.0f : 1.0f, 0.0f, 0.0f };
    });

    RandomGen noise (0.0f, 1.0f, 222);
    const double goal = 1.0 + 31.0 * (1.0 - std::exp (-1.0));
    long lastBelow = -1, firstAbove = -1;

    for (size_t n = 0; n < in.size(); ++n)
    {
        const double u = noise.next();
        const double delay = (double) in[n] - (double) out[n];

        // Past 31 samples the read wraps to the newest sample.
        if (n < 48 || u < 0.3 || u > 0.9)
            continue;

        const double depth = delay / u;
        const long step = (long) n - 15;   // the first sample of the second block is step 1

        if (depth < goal)
            lastBelow = step;
        else if (firstAbove < 0)
            firstAbove = step;
    }

    EXPECT_NEAR ((double) firstAbove, 480.0, 4.0);
    EXPECT_NEAR ((double) lastBelow, 480.0, 4.0);
}
