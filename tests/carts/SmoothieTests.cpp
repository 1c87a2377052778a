// The octave-divider waveshaper: how its stages and macros are wired, the
// sub-octave share, and the DC blocker.

#include "carts/Smoothie.h"
#include "carts/SmoothieCurves.h"
#include "dsp/CurveSet.h"
#include "dsp/OctaveDivider.h"
#include "dsp/FreshSmoother.h"
#include "CartProbe.h"
#include "CartTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

using namespace CartTest;
using CartProbe::Settings;

TEST (Smoothie, SufferingAddsTheSubOctave)
{
    // A loud 200 Hz sine: the divider's sub-octave lies at 100 Hz. C mixes it into the
    // shaper's input, so the output's 100 Hz share grows with C.
    const double rate = 48000.0;
    std::vector<float> in (48000);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (float) (0.8 * std::sin (2.0 * M_PI * 200.0 * (double) i / rate));

    const double without = amplitudeAt (run (*makePrepared<Smoothie> (48000.0f, { 0.5f, 0.5f, 0.0f }), in), 9600, 100.0, rate);
    const double with = amplitudeAt (run (*makePrepared<Smoothie> (48000.0f, { 0.5f, 0.5f, 1.0f }), in), 9600, 100.0, rate);

    EXPECT_GT (with, 0.1);
    EXPECT_GT (with, 3.0 * without);
}

TEST (Smoothie, ConstantInputIsBlockedToNearZero)
{
    const auto out = run (*makePrepared<Smoothie> (48000.0f, { 0.7f, 0.2f, 0.4f }), std::vector<float> (48000, 0.5f));
    EXPECT_GT (std::abs (out[0]), 0.1f);
    EXPECT_LT (std::abs (out.back()), 1.0e-5f);
}

namespace
{
    struct Point { float x, y; };

    // The four curves' breakpoints as the cart's design gives them.
    const std::vector<Point> soft1a {
        { -1.0f, -0.493f }, { -0.25f, -0.448f }, { -0.11f, -0.43f }, { -0.01f, -0.39f },
        { 0.08f, -0.29f }, { 0.17f, -0.18f }, { 0.24f, -0.05f }, { 0.33f, 0.15f },
        { 0.54f, 0.56f }, { 0.64f, 0.65f }, { 0.84f, 0.71f }, { 1.0f, 0.73f },
    };

    const std::vector<Point> hard1b {
        { -1.0f, -0.98f }, { -0.97f, -0.98f }, { -0.91f, -0.99f }, { -0.75f, -0.95f },
        { -0.72f, -0.91f }, { -0.66f, -0.83f }, { -0.56f, -0.66f }, { -0.52f, -0.6f },
        { -0.46f, -0.47f }, { -0.42f, -0.34f }, { -0.37f, -0.19f }, { -0.34f, -0.08f },
        { -0.29f, 0.07f }, { -0.25f, 0.16f }, { -0.21f, 0.22f }, { -0.17f, 0.28f },
        { -0.04f, 0.43f }, { 0.03f, 0.51f }, { 0.12f, 0.56f }, { 0.18f, 0.57f },
        { 0.25f, 0.57f }, { 0.62f, 0.59f }, { 0.9f, 0.6f }, { 1.0f, 0.6f },
    };

    const std::vector<Point> second2a {
        { -1.0f, -0.82f }, { -0.91f, -0.81f }, { -0.79f, -0.81f }, { -0.7f, -0.82f },
        { -0.62f, -0.8f }, { -0.52f, -0.79f }, { -0.4f, -0.75f }, { -0.31f, -0.71f },
        { -0.26f, -0.69f }, { -0.22f, -0.66f }, { -0.18f, -0.64f }, { -0.15f, -0.6f },
        { -0.116f, -0.57f }, { -0.08f, -0.51f }, { -0.07f, -0.48f }, { -0.03f, -0.42f },
        { -0.02f, -0.32f }, { 0.0f, -0.06f }, { 0.01f, 0.06f }, { 0.04f, 0.39f },
        { 0.05f, 0.55f }, { 0.07f, 0.71f }, { 0.08f, 0.75f }, { 0.12f, 0.775f },
        { 0.13f, 0.78f }, { 0.15f, 0.79f }, { 0.17f, 0.77f }, { 0.2f, 0.76f },
        { 0.22f, 0.77f }, { 0.24f, 0.78f }, { 0.27f, 0.78f }, { 0.3f, 0.77f },
        { 0.32f, 0.76f }, { 0.35f, 0.77f }, { 0.39f, 0.78f }, { 0.47f, 0.77f },
        { 0.75f, 0.76f }, { 1.0f, 0.77f },
    };

    const std::vector<Point> second2b {
        { -1.0f, -0.737f }, { -0.499f, -0.737f }, { -0.242f, -0.733f }, { -0.203f, -0.734f },
        { -0.186f, -0.734f }, { -0.168f, -0.717f }, { -0.156f, -0.696f }, { -0.145f, -0.693f },
        { -0.129f, -0.704f }, { -0.118f, -0.696f }, { -0.104f, -0.704f }, { -0.095f, -0.721f },
        { -0.086f, -0.72f }, { -0.077f, -0.713f }, { -0.069f, -0.735f }, { -0.065f, -0.755f },
        { -0.059f, -0.756f }, { -0.053f, -0.731f }, { -0.047f, -0.72f }, { -0.03f, -0.768f },
        { -0.028f, -0.777f }, { -0.025f, -0.757f }, { -0.021f, -0.661f }, { -0.013f, -0.371f },
        { -0.01f, -0.257f }, { -0.007f, -0.136f }, { -0.002f, 0.0582f }, { 0.002f, 0.217f },
        { 0.004f, 0.331f }, { 0.011f, 0.532f }, { 0.013f, 0.538f }, { 0.017f, 0.525f },
        { 0.02f, 0.524f }, { 0.029f, 0.54f }, { 0.032f, 0.554f }, { 0.037f, 0.59f },
        { 0.043f, 0.644f }, { 0.047f, 0.654f }, { 0.054f, 0.643f }, { 0.059f, 0.644f },
        { 0.069f, 0.668f }, { 0.075f, 0.701f }, { 0.083f, 0.714f }, { 0.087f, 0.706f },
        { 0.092f, 0.703f }, { 0.103f, 0.727f }, { 0.117f, 0.744f }, { 0.124f, 0.736f },
        { 0.131f, 0.736f }, { 0.152f, 0.745f }, { 0.165f, 0.728f }, { 0.185f, 0.703f },
        { 0.194f, 0.707f }, { 0.207f, 0.709f }, { 0.257f, 0.709f }, { 0.303f, 0.71f },
        { 0.368f, 0.71f }, { 0.526f, 0.71f }, { 1.0f, 0.7f },
    };

    // One curve as the cart builds it (4096 entries, cubic, zero search), read alone.
    struct SingleCurve
    {
        explicit SingleCurve (const std::vector<Point>& points) : set (48000.0f)
        {
            set.addCurve (&points[0].x, (unsigned) (2 * points.size()), 4096, true, true);
        }

        template <size_t n>
        explicit SingleCurve (const float (&points)[n]) : set (48000.0f)
        {
            set.addCurve (points, (unsigned) n, 4096, true, true);
        }

        float operator() (float x) { return set.process (0.0f, x); }
        CurveSet set;
    };

    struct MacroCase { float a, b, c, input; };

    // Long enough for the divider's captured offset to expire (200 ms) and for the
    // 50 ms positions to settle many times over.
    constexpr size_t settleLength = 72000;
}

TEST (Smoothie, EachCurveMatchesItsBreakpointsAtEveryBreakpoint)
{
    struct Curve { const char* name; const std::vector<Point>& points; SingleCurve cart; float centre; };
    Curve curves[] {
        { "1a", soft1a, SingleCurve (SmoothieCurves::curve1a), 2428.0f },
        { "1b", hard1b, SingleCurve (SmoothieCurves::curve1b), 1352.0f },
        { "2a", second2a, SingleCurve (SmoothieCurves::curve2a), 2034.0f },
        { "2b", second2b, SingleCurve (SmoothieCurves::curve2b), 2036.0f },
    };

    for (auto& curve : curves)
    {
        SingleCurve designed (curve.points);
        EXPECT_EQ (curve.cart.set.getCurves()[0].centre, curve.centre) << curve.name;
        EXPECT_EQ (curve.cart (-1.0f), curve.points.front().y) << curve.name;
        EXPECT_EQ (curve.cart (1.0f), curve.points.back().y) << curve.name;
        EXPECT_EQ (curve.cart (0.0f), 0.0f) << curve.name;

        // A lookup at each breakpoint and halfway to the next one.
        for (size_t i = 0; i < curve.points.size(); ++i)
        {
            const float x = curve.points[i].x;
            EXPECT_EQ (curve.cart (x), designed (x)) << curve.name << " at " << x;

            if (i + 1 < curve.points.size())
            {
                const float between = 0.5f * (x + curve.points[i + 1].x);
                EXPECT_EQ (curve.cart (between), designed (between)) << curve.name << " at " << between;
            }
        }
    }
}

TEST (Smoothie, FirstSampleTakesEveryMacroAcrossItsRange)
{
    // Every smoother and both set positions take their first targets at once, and the
    // DC blocker passes a first sample unchanged: the first output shows the whole
    // chain. The divider gives s, which places curve set 1 and, scaled by 0.75 and
    // C, joins the shaped input; A places set 2 between 0.01 and 0.95, B weighs the
    // second stage between 0.25 and 0.75.
    const MacroCase table[] {
        { 0.0f, 0.0f, 0.0f, 0.3f }, { 1.0f, 1.0f, 1.0f, 0.8f }, { 0.5f, 0.5f, 0.5f, 0.9f },
        { 1.0f, 0.0f, 0.5f, -0.6f }, { 0.0f, 1.0f, 1.0f, -0.6f }, { 0.5f, 1.0f, 0.0f, 0.8f },
        { 0.25f, 0.75f, 1.0f, -0.2f }, { 0.0f, 0.5f, 1.0f, 0.05f }, { 0.25f, 0.75f, 1.0f, 0.75f }, { 1.0f, 0.5f, 0.0f, -0.03f },
        { 0.5f, 0.0f, 1.0f, 0.9f }, { 0.5f, 0.5f, 0.0f, -1.0f }, { 0.0f, 0.0f, 0.0f, 1.0f },
        { 1.0f, 1.0f, 0.0f, 1.0f }, { 0.3f, 0.6f, 0.0f, 1.0f }, { 0.7f, 0.2f, 1.0f, 1.0f },
    };

    SingleCurve curve1a (soft1a), curve1b (hard1b), curve2a (second2a), curve2b (second2b);
    int withSub = 0;

    for (const auto& t : table)
    {
        const auto out = run (*makePrepared<Smoothie> (48000.0f, { t.a, t.b, t.c }), { t.input });

        OctaveDivider divider (48000.0f);
        const double s = divider.process (t.input);
        withSub += s != 0.0 && t.c != 0.0f ? 1 : 0;

        const double p1 = std::clamp ((s + 1.0) * 0.5, 0.0, 1.0);
        const auto u = (float) ((double) t.input + 0.75 * (double) t.c * s);
        const double v = (1.0 - p1) * curve1a (u) + p1 * curve1b (u);
        const double q2 = 0.01 + 0.94 * (double) t.a;
        const auto vf = (float) v;
        const double w2 = (1.0 - q2) * curve2a (vf) + q2 * curve2b (vf);
        const double m = 0.25 + 0.5 * (double) t.b;

        EXPECT_NEAR (out[0], (1.0 - m) * v + m * w2, 2.0e-6)
            << "A " << t.a << " B " << t.b << " C " << t.c << ", x " << t.input;
    }

    // A first sample that the divider flips (negative or quiet ones) has no sub-octave.
    EXPECT_GE (withSub, 3);
}

TEST (Smoothie, MacroChangesGlideAfterTheFirstBlock)
{
    // After settling, one macro steps. B's mix glides over (int) (48000 x 0.02) = 959
    // samples, and the output follows it in proportion. C's sub share glides the
    // same, but reaches the output through the curves, which bend its course a
    // little. A's shape (479) feeds set 2's own 50 ms (2400) position glide: the two
    // in series, whose single-precision steps run out (and snap) a little early.
    struct GlideCase { const char* name; Settings from, to; double steps; double tolerance; };
    const GlideCase cases[] {
        { "B", { 0.3f, 0.0f, 0.5f }, { 0.3f, 1.0f, 0.5f }, 959.0, 2.0 },
        { "C", { 0.3f, 0.5f, 0.5f }, { 0.3f, 0.5f, 0.6f }, 959.0, 40.0 },
        { "A", { 0.0f, 0.8f, 0.0f }, { 1.0f, 0.8f, 0.0f }, CartProbe::seriesTimeToOneOverE (479.0, 2400.0), 30.0 },
    };

    for (const auto& g : cases)
    {
        const size_t stepBlock = settleLength / 16;
        const std::vector<float> in (settleLength + 40000, 0.4f);
        auto cart = makePrepared<Smoothie> (48000.0f, { g.from.a, g.from.b, g.from.c });
        const auto out = CartProbe::runWithSchedule (*cart, in, [&] (size_t block) { return block < stepBlock ? g.from : g.to; });
        const size_t step = stepBlock * 16;

        // The signal before the blocker (R = 0.99), twelve time constants on.
        const auto before = CartProbe::undoFloatDCBlocker (out, 0.99f);
        const double from = before[step - 1];
        const double target = before[step + (size_t) (12.0 * g.steps)];

        ASSERT_GT (std::abs (target - from), 0.001) << g.name;
        EXPECT_NEAR (CartProbe::timeToOneOverE (before, step, from, target), g.steps, g.tolerance) << g.name;
    }
}

TEST (Smoothie, LoudSquareWaveFollowsTheChainSampleBySample)
{
    // A full-scale square wave drives the divider's sub-octave signal to its ends, so
    // curve set 1's position reaches 0 and 1. The chain worked out from
    // its description (the divider, the two curve sets built from the breakpoints,
    // glides of 479, 959 and 959 steps, a DC blocker with R = 0.99) gives every sample,
    // macros stepping now and then.
    const float rate = 48000.0f;
    std::vector<float> in (30000);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = ((i / 300) % 2 == 0 ? 1.0f : -1.0f) * (i < 15000 ? 1.0f : 0.7f);

    const auto settingsFor = [] (size_t block)
    {
        const Settings steps[] { { 0.2f, 0.9f, 1.0f }, { 1.0f, 0.0f, 0.3f }, { 0.0f, 1.0f, 0.0f }, { 0.6f, 0.5f, 0.8f } };
        return steps[(block / 250) % 4];
    };

    auto cart = makePrepared<Smoothie> (rate, { 0.2f, 0.9f, 1.0f });
    const auto out = CartProbe::runWithSchedule (*cart, in, settingsFor);

    OctaveDivider divider (rate);
    CurveSet first (rate), second (rate);
    first.addCurve (&soft1a[0].x, (unsigned) (2 * soft1a.size()), 4096, true, true);
    first.addCurve (&hard1b[0].x, (unsigned) (2 * hard1b.size()), 4096, true, true);
    second.addCurve (&second2a[0].x, (unsigned) (2 * second2a.size()), 4096, true, true);
    second.addCurve (&second2b[0].x, (unsigned) (2 * second2b.size()), 4096, true, true);

    auto shape = makeFreshSmoother (0.01f, 479);
    auto mix = makeFreshSmoother (0.0f, 959);
    auto sub = makeFreshSmoother (0.0f, 959);
    float previousIn = 0.0f, previousOut = 0.0f;
    int nearLowEnd = 0;

    for (size_t i = 0; i < in.size(); ++i)
    {
        if (i % 16 == 0)
        {
            const auto s = settingsFor (i / 16);
            shape.setTarget ((float) (0.01 + 0.94 * (double) s.a));
            mix.setTarget ((float) (0.25 + 0.5 * (double) s.b));
            sub.setTarget (s.c);
        }

        const float s = divider.process (in[i]);
        const float p1 = std::min (1.0f, std::max (0.0f, (s + 1.0f) * 0.5f));
        nearLowEnd += s < -0.8f ? 1 : 0;
        const auto u = (float) ((double) (sub.getNext() * s) * 0.75 + (double) in[i]);
        const float v = first.process (p1, u);
        const float w = second.process (shape.getNext(), v);
        const float m = mix.getNext();
        const float before = (1.0f - m) * v + m * w;

        float y = (0.99f * previousOut + before) - previousIn;
        if (std::fpclassify (y) == FP_SUBNORMAL)
            y = 0.0f;
        previousIn = before;
        previousOut = y;

        ASSERT_NEAR (out[i], y, 1.0e-5) << "sample " << i;
    }

    EXPECT_GT (nearLowEnd, 10);
}
