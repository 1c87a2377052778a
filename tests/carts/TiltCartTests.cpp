#include "carts/TiltCart.h"
#include "CartMeasure.h"
#include "CartTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace CartTest;

namespace
{
    // A ramp x[i] = i: a read at a fractional position r of the current pass returns
    // the pass's start plus r.
    std::vector<float> ramp (size_t n)
    {
        std::vector<float> s (n);
        for (size_t i = 0; i < n; ++i)
            s[i] = (float) i;
        return s;
    }

    // A read position of 0 returns the sample just written: the start of every pass.
    std::vector<int> passStarts (const std::vector<float>& out, const std::vector<float>& in)
    {
        std::vector<int> starts;
        for (size_t i = 0; i < out.size(); ++i)
            if (out[i] == in[i])
                starts.push_back ((int) i);
        return starts;
    }
}

TEST (TiltCart, FirstPassReadsThroughTheDefaultWarp)
{
    // The first pass has 100 ms (4800 samples) and warp 0.75 whatever the macros say:
    // knee 3600, half 2400; r = p / 3600 * 2400 up to the knee, then
    // (p - 3600) / 1200 * 2400 + 2400.
    for (const Macros m : { Macros { 0.0f, 0.0f, 0.0f }, Macros { 1.0f, 1.0f, 1.0f } })
    {
        auto cart = makePrepared<TiltCart> (48000.0f, m);
        const auto out = run (*cart, ramp (4800));

        struct Point { int p; float r; };
        for (const auto& point : { Point { 0, 0.0f }, Point { 900, 600.0f }, Point { 1800, 1200.0f },
                                   Point { 3600, 2400.0f }, Point { 3900, 3000.0f }, Point { 4200, 3600.0f },
                                   Point { 4799, 4798.0f } })
            EXPECT_NEAR (out[(size_t) point.p], point.r, 2.0e-3f) << "p " << point.p;

        // Slower than the writer up to the knee, faster after it, never ahead of it.
        for (size_t p = 1; p < out.size(); ++p)
        {
            const float speed = out[p] - out[p - 1];
            EXPECT_NEAR (speed, p <= 3600 ? 2.0f / 3.0f : 2.0f, 2.0e-3f) << p;
            EXPECT_LE (out[p], (float) p);
        }
    }
}

TEST (TiltCart, NewLengthAndWarpTakeEffectAtTheEndOfAPass)
{
    // A = 1 (w = 0.98), B = 0.5 (150.5 ms), C = 0 at 48 kHz: 7224-sample passes after the first.
    auto cart = makePrepared<TiltCart> (48000.0f, { 1.0f, 0.5f, 0.0f });
    const auto in = ramp (4800 + 2 * 7224 + 10);
    const auto out = run (*cart, in);

    EXPECT_EQ (passStarts (out, in), (std::vector<int> { 0, 4800, 4800 + 7224, 4800 + 2 * 7224 }));

    // Second pass: knee = 7224 * 0.98 = 7079.52, half 3612.
    const float knee = 7224.0f * 0.98000003f;
    EXPECT_NEAR (out[4800 + 3540] - 4800.0f, 3540.0f / knee * 3612.0f, 4.0e-3f);
    EXPECT_NEAR (out[4800 + 7200] - 4800.0f, (7200.0f - knee) / (7224.0f - knee) * 3612.0f + 3612.0f, 4.0e-3f);
}

TEST (TiltCart, LengthChangeInsideABlockWaitsForThePassEnd)
{
    // B = 0: 48-sample passes after the first. B jumps to 1 inside the pass that starts
    // at 4944; that pass still ends at 4992 and the 14400-sample pass follows.
    auto cart = makePrepared<TiltCart> (48000.0f, { 0.3f, 0.0f, 0.0f });
    const auto in = ramp (4992 + 14400 + 10);
    auto out = in;

    for (size_t start = 0; start < out.size(); start += 16)
    {
        if (start == 4960)
            cart->setParameter (1, 1.0f);

        const int n = (int) std::min<size_t> (16, out.size() - start);
        cart->process (n, out.data() + start, out.data() + start);
    }

    EXPECT_EQ (passStarts (out, in), (std::vector<int> { 0, 4800, 4848, 4896, 4944, 4992, 4992 + 14400 }));
}

TEST (TiltCart, LoopIsNeverShorterThanFourSamples)
{
    // B = 0, C = 1 at 44.1 kHz: (int) 2.75625 = 2, raised to 4.
    auto cart = makePrepared<TiltCart> (44100.0f, { 0.5f, 0.0f, 1.0f });
    const auto in = ramp (4410 + 40);
    const auto starts = passStarts (run (*cart, in), in);

    std::vector<int> expected { 0 };
    for (int start = 4410; start < (int) in.size(); start += 4)
        expected.push_back (start);

    EXPECT_EQ (starts, expected);
}

TEST (TiltCart, LoopLengthAndWarpFollowTheMacros)
{
    // From the second pass on: N = (int) ((1 + 299 B) / 1000 * fs / (1 + 15 C)), at
    // least 4, and warp w = 0.51 + 0.47 A. Before the knee the read runs at 1 / (2 w)
    // of the writer's speed, so a ramp read a quarter into the pass gives w.
    struct Case { float rate; Macros m; };
    const Case cases[] {
        { 48000.0f, { 0.0f, 0.0f, 0.0f } },   { 48000.0f, { 0.5f, 1.0f, 0.0f } },
        { 48000.0f, { 1.0f, 1.0f, 1.0f } },   { 48000.0f, { 0.25f, 1.0f, 0.5f } },
        { 44100.0f, { 0.75f, 0.5f, 0.2f } },  { 96000.0f, { 1.0f, 0.3f, 0.0f } },
        { 44100.0f, { 0.1f, 0.05f, 0.1f } },
    };

    for (const auto& c : cases)
    {
        const double time = 1.0 + 299.0 * c.m.b, divisor = 1.0 + 15.0 * c.m.c;
        const int length = std::max (4, (int) (time / 1000.0 * c.rate / divisor));
        const double warp = 0.51 + 0.47 * c.m.a;
        const int first = (int) (c.rate * 0.1f);

        auto cart = makePrepared<TiltCart> (c.rate, c.m);
        const auto in = ramp ((size_t) (first + 2 * length + 10));
        const auto out = run (*cart, in);
        const auto starts = passStarts (out, in);

        ASSERT_GE (starts.size(), 3u);
        EXPECT_EQ (starts[1], first);
        EXPECT_EQ (starts[2] - starts[1], length) << c.rate << " Hz, B " << c.m.b << ", C " << c.m.c;

        const int p = length / 4;
        const double r = out[(size_t) (first + p)] - (double) first;
        EXPECT_NEAR (p / (2.0 * r), warp, 2.0e-3) << c.rate << " Hz, A " << c.m.a;
    }
}
