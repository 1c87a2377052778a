// The slew-dependent waveshaper: which curve set a sample takes, how the sets
// morph, and the DC blocker at the end.

#include "carts/DESCart.h"
#include "dsp/CurveSet.h"
#include "CartProbe.h"
#include "CartTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace CartTest;
using CartProbe::Settings;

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

namespace
{
    struct Point { float x, y; };

    const std::vector<Point> lineR {
        { -1.0f, -0.93827444f }, { -0.6582399f, -0.8960279f }, { -0.49005136f, -0.8778334f }, { -0.40695858f, -0.85340095f },
        { -0.34206918f, -0.8240334f }, { -0.2589784f, -0.834304f }, { -0.17857291f, -0.81703794f }, { -0.14298394f, -0.83068895f },
        { -0.13046324f, -0.81339544f }, { -0.11917181f, -0.7995592f }, { -0.10419735f, -0.7248263f }, { -0.09352649f, -0.6706392f },
        { -0.08085143f, -0.5869464f }, { -0.06367455f, -0.4800588f }, { -0.048443504f, -0.35371655f }, { -0.034642562f, -0.27799278f },
        { -0.018722255f, -0.15710229f }, { 0.014938981f, 0.11797659f }, { 0.0781497f, 0.56948787f }, { 0.08702059f, 0.66158384f },
        { 0.101345874f, 0.7196165f }, { 0.11298078f, 0.742854f }, { 0.12407226f, 0.7544721f }, { 0.13859478f, 0.7616269f },
        { 0.15486282f, 0.78891003f }, { 0.17858438f, 0.80475336f }, { 0.24231865f, 0.8026046f }, { 0.2777779f, 0.8049143f },
        { 0.34477168f, 0.82055986f }, { 0.42816442f, 0.8182268f }, { 0.7138468f, 0.80018216f }, { 0.85812366f, 0.81063074f },
        { 1.0f, 0.8067191f },
    };

    const std::vector<Point> lineF {
        { -1.0f, -0.99739045f }, { -0.8131278f, -0.97515476f }, { -0.64333385f, -0.98323417f }, { -0.38619813f, -0.9229966f },
        { -0.21302718f, -0.8186157f }, { -0.15638013f, -0.75192475f }, { -0.10194619f, -0.7187788f }, { -0.06755069f, -0.59200525f },
        { -0.055085927f, -0.5553985f }, { -0.031417266f, -0.39337793f }, { -0.024821993f, -0.27905428f }, { -0.01682495f, -0.17721175f },
        { -0.012205396f, -0.12990588f }, { -0.009392363f, -0.10349304f }, { -0.0012429531f, -0.015674869f }, { 0.0063196197f, 0.046053853f },
        { 0.0076293196f, 0.07750046f }, { 0.008675624f, 0.07856489f }, { 0.00934688f, 0.09419369f }, { 0.011243622f, 0.13945436f },
        { 0.014050272f, 0.1878917f }, { 0.020308014f, 0.22187611f }, { 0.024463339f, 0.26996332f }, { 0.027898358f, 0.32752138f },
        { 0.03412028f, 0.3986772f }, { 0.04965636f, 0.49189335f }, { 0.071951754f, 0.5913724f }, { 0.086786024f, 0.6370208f },
        { 0.108058356f, 0.6016346f }, { 0.12896432f, 0.61936593f }, { 0.16935676f, 0.6266463f }, { 0.25383687f, 0.6383577f },
        { 0.28924882f, 0.63741624f }, { 0.33348322f, 0.6228127f }, { 0.38615415f, 0.6244917f }, { 0.46322235f, 0.62708825f },
        { 0.5304937f, 0.6083375f }, { 0.6479687f, 0.6091913f }, { 0.8244036f, 0.6544609f }, { 1.0f, 0.6592698f },
    };

    const std::vector<Point> straight { { -1.0f, -1.0f }, { -0.5f, -0.5f }, { 0.0f, 0.0f }, { 0.5f, 0.5f }, { 1.0f, 1.0f } };

    // y = 0.9969 (x^2 + 2x) below zero, 0.63175 x^2 above, at x = -1 + k / 32.
    std::vector<Point> lineQ()
    {
        std::vector<Point> q;
        for (int k = 0; k <= 64; ++k)
        {
            const double x = -1.0 + k / 32.0;
            q.push_back ({ (float) x, (float) (x <= 0.0 ? 0.9969 * (x * x + 2.0 * x) : 0.63175 * x * x) });
        }
        return q;
    }

    void add (CurveSet& set, const std::vector<Point>& points, bool cubic)
    {
        set.addCurve (&points[0].x, (unsigned) (2 * points.size()), 4096, cubic, true);
    }

    // The two curve sets built from the designed breakpoints, and the choice between
    // them: a rise of at least the threshold (a normal number) takes the rising set.
    struct DesignedSets
    {
        DesignedSets() : rising (48000.0f), other (48000.0f)
        {
            add (rising, straight, false);
            add (rising, lineR, true);
            add (other, straight, false);
            add (other, lineF, true);
            add (other, lineQ(), true);
        }

        std::vector<double> shape (const std::vector<float>& in, Macros m)
        {
            const auto risingAt = (float) (0.01 + 0.98 * (double) m.a);
            const auto otherAt = (float) (0.01 + 0.98 * (double) m.b);
            const double threshold = 0.00666 * (double) m.c;
            std::vector<double> v;
            float previous = 0.0f;

            for (float x : in)
            {
                const float slew = x - previous;
                v.push_back (std::isnormal (slew) && slew >= threshold ? rising.process (risingAt, x) : other.process (otherAt, x));
                previous = x;
            }

            return v;
        }

        CurveSet rising, other;
    };

    // Every breakpoint and the points halfway between, in the given direction.
    std::vector<float> staircase (const std::vector<Point>& points, bool upward)
    {
        std::vector<float> s;
        for (size_t i = 0; i < points.size(); ++i)
        {
            s.push_back (points[i].x);
            if (i + 1 < points.size())
                s.push_back (0.5f * (points[i].x + points[i + 1].x));
        }
        if (! upward)
            std::reverse (s.begin(), s.end());
        return s;
    }
}

TEST (DESCart, EveryCurveIsMetAtItsBreakpointsAndTheMacrosPlaceTheSets)
{
    // Rising staircases reach curve R through the rising set, falling ones curves F
    // and Q through the other set; A and B at both ends and the middle place each set
    // (0.01 + 0.98 x macro). The signal before the 0.98 DC blocker is compared.
    struct Case { const char* curve; std::vector<float> input; Macros m; };
    const Case table[] {
        { "R", staircase (lineR, true), { 1.0f, 0.0f, 0.0f } },
        { "R", staircase (lineR, true), { 0.5f, 1.0f, 0.0f } },
        { "R", staircase (lineR, true), { 0.0f, 0.5f, 0.0f } },
        { "F", staircase (lineF, false), { 0.3f, 0.48f / 0.98f, 0.0f } },
        { "F", staircase (lineF, false), { 1.0f, 0.0f, 1.0f } },
        { "Q", staircase (lineQ(), false), { 0.0f, 1.0f, 0.5f } },
        { "Q", staircase (lineQ(), false), { 0.7f, 0.5f, 1.0f } },
    };

    for (const auto& t : table)
    {
        DesignedSets designed;
        const auto expected = designed.shape (t.input, t.m);
        const auto got = CartProbe::undoDCBlocker (run (*makePrepared<DESCart> (48000.0f, t.m), t.input), 0.98);

        for (size_t i = 0; i < t.input.size(); ++i)
            EXPECT_NEAR (got[i], expected[i], 2.0e-5)
                << "curve " << t.curve << ", A " << t.m.a << " B " << t.m.b << ", x " << t.input[i];
    }
}

TEST (DESCart, SlewThresholdFollowsC)
{
    // At 0.3, curve R (A = 1) gives about 0.8, the line (B = 0) 0.3: a step just above
    // 0.00666 C takes the rising set, one just below the other set.
    for (float c : { 0.0f, 0.5f, 1.0f })
    {
        const double threshold = 0.00666 * (double) c;

        for (double factor : { 1.02, 0.98 })
        {
            const float step = c == 0.0f ? (factor > 1.0 ? 1.0e-4f : 0.0f) : (float) (threshold * factor);
            const std::vector<float> in { 0.3f, 0.3f, 0.3f + step };
            const auto v = CartProbe::undoDCBlocker (run (*makePrepared<DESCart> (48000.0f, { 1.0f, 0.0f, c }), in), 0.98);
            const bool rising = factor > 1.0;
            EXPECT_NEAR (v[2], rising ? 0.8 : 0.3, 0.03) << "C " << c << ", step " << step;
        }
    }
}

TEST (DESCart, TheFirstSampleRisesFromZero)
{
    // Before the first sample the previous input is 0: a small positive first sample is
    // a rise (curve R at A = 1, about 0.35 at 0.05), a negative one is not (the line).
    const auto up = run (*makePrepared<DESCart> (48000.0f, { 1.0f, 0.0f, 0.0f }), { 0.05f });
    const auto down = run (*makePrepared<DESCart> (48000.0f, { 1.0f, 0.0f, 0.0f }), { -0.05f });
    DesignedSets designed;
    EXPECT_NEAR (up[0], designed.rising.process ((float) (0.01 + 0.98), 0.05f), 1.0e-6);
    EXPECT_NEAR (down[0], designed.other.process (0.01f, -0.05f), 1.0e-6);
    EXPECT_GT (up[0], 0.2f);
}

TEST (DESCart, EachSetGlidesOverFiftyMillisecondsOfItsOwnSamples)
{
    // A sawtooth between 0.15 and 0.6 keeps one set busy: every sample but the
    // wrap moves that set's position, which steps after the first block. The
    // share of the far curve, read back from each shaped sample, reaches 1 - 1/e
    // after (int) (48000 x 0.05) = 2400 of the set's own steps.
    for (bool upward : { true, false })
    {
        std::vector<float> in (20000);
        for (size_t i = 0; i < in.size(); ++i)
        {
            const float f = 0.15f + 0.45f * (float) (i % 500) / 500.0f;
            in[i] = upward ? f : 0.75f - f;
        }

        const Settings from { 0.0f, 0.0f, 0.0f };
        const Settings to = upward ? Settings { 1.0f, 0.0f, 0.0f } : Settings { 0.0f, 0.48f / 0.98f, 0.0f };
        const double start = 0.01, end = upward ? 0.99 : 0.49;

        auto cart = makePrepared<DESCart> (48000.0f, { 0.0f, 0.0f, 0.0f });
        const auto v = CartProbe::undoDCBlocker (CartProbe::runWithSchedule (*cart, in, [&] (size_t block) { return block == 0 ? from : to; }), 0.98);

        DesignedSets designed;
        std::vector<double> share;
        for (size_t i = 16; i < in.size(); ++i)
        {
            const bool rises = in[i] > in[i - 1];
            if (rises != upward)
                continue;
            const double line = designed.other.getCurves()[0].lookup (in[i]);
            const double far = upward ? designed.rising.getCurves()[1].lookup (in[i]) : designed.other.getCurves()[1].lookup (in[i]);
            share.push_back ((v[i] - line) / (far - line));
        }

        EXPECT_NEAR (share.front(), start + (end - start) * (1.0 - std::exp (-1.0 / 2400.0)), 1.0e-3) << upward;
        EXPECT_NEAR (CartProbe::timeToOneOverE (share, 0, start, end), 2400.0, 3.0) << upward;
    }
}
