// Transfer-curve tables and curve sets, checked against the Smoothie curves'
// known grids and zero crossings.

#include "carts/SmoothieCurves.h"
#include "dsp/CurveSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
    std::vector<std::pair<double, double>> pairsOf (const float* points, size_t count)
    {
        std::vector<std::pair<double, double>> pairs;

        for (size_t k = 0; k + 1 < count; k += 2)
            pairs.emplace_back (points[k], points[k + 1]);

        return pairs;
    }

    struct KnownCurve
    {
        const char* name;
        const float* points;
        unsigned count;
        size_t gridSize;
        float centre;
    };

    const KnownCurve smoothieCurves[] {
        { "1a", SmoothieCurves::curve1a, (unsigned) std::size (SmoothieCurves::curve1a), 15, 2428.0f },
        { "1b", SmoothieCurves::curve1b, (unsigned) std::size (SmoothieCurves::curve1b), 34, 1352.0f },
        { "2a", SmoothieCurves::curve2a, (unsigned) std::size (SmoothieCurves::curve2a), 101, 2034.0f },
        { "2b", SmoothieCurves::curve2b, (unsigned) std::size (SmoothieCurves::curve2b), 501, 2036.0f },
    };
}

TEST (CurveTable, SmoothieCurvesHaveTheirGridsAndCentres)
{
    for (const auto& known : smoothieCurves)
    {
        auto pairs = pairsOf (known.points, known.count);
        std::sort (pairs.begin(), pairs.end());
        EXPECT_EQ (curveGrid (pairs).size(), known.gridSize + 1) << known.name;

        CurveSet set (48000.0f);
        set.addCurve (known.points, known.count, 4096, true, true);
        const auto& curve = set.getCurves().front();

        ASSERT_EQ (curve.count, 4096u);
        ASSERT_EQ (curve.samples.size(), 4097u);
        EXPECT_EQ (curve.centre, known.centre) << known.name;
        EXPECT_EQ (curve.negativeScale, known.centre);
        EXPECT_EQ (curve.positiveScale, 4096.0f - known.centre);

        // The ends are the end breakpoints; input 0 is exactly the zero crossing.
        EXPECT_EQ (curve.lookup (-1.0f), known.points[1]) << known.name;
        EXPECT_EQ (curve.lookup (1.0f), known.points[known.count - 1]) << known.name;
        EXPECT_EQ (curve.lookup (0.0f), 0.0f) << known.name;
        EXPECT_EQ (curve.lookup (-7.0f), curve.lookup (-1.0f));
        EXPECT_EQ (curve.lookup (3.0f), curve.lookup (1.0f));
        EXPECT_EQ (curve.lookup (std::nanf ("")), curve.samples[0]);
    }
}

TEST (CurveTable, GridJoinsBreakpointsWithStraightLines)
{
    // Unsorted on purpose; the closest pair (0.5 apart) is wider than 0.1, so the grid has 11 points.
    const std::vector<std::pair<double, double>> points { { -0.5, 0.0 }, { -1.0, -1.0 }, { 0.5, 1.0 } };
    auto sorted = points;
    std::sort (sorted.begin(), sorted.end());
    const auto grid = curveGrid (sorted);

    ASSERT_EQ (grid.size(), 12u);
    EXPECT_EQ (grid[0], -1.0f);                  // l = -1
    EXPECT_FLOAT_EQ (grid[2], -0.2f);            // l = -0.6, between -1 and -0.5
    EXPECT_FLOAT_EQ (grid[5], 0.5f);             // l = 0, between -0.5 and 0.5
    EXPECT_FLOAT_EQ (grid[9], 1.0f);             // l = 0.8, right of the last breakpoint: held
    EXPECT_EQ (grid[11], grid[10]);

    // Linear resampling of a straight line stays on it; the cubic one is spread over one step more.
    const auto linear = resampleCurvePoints (points, 101, false);
    const auto cubic = resampleCurvePoints (points, 101, true);
    ASSERT_EQ (linear.size(), 102u);
    ASSERT_EQ (cubic.size(), 102u);
    EXPECT_EQ (linear[0], -1.0f);
    EXPECT_FLOAT_EQ (linear[10], -0.6f);
    EXPECT_EQ (linear[101], linear[100]);
    // 11 / 100 * 11 = 1.21 grid steps: the cubic through -1, -0.6, -0.2, 0.1 at t = 0.21.
    EXPECT_NEAR (cubic[11], -0.474027, 1.0e-6);
    EXPECT_EQ (cubic[100], 1.0f);
}

TEST (CurveTable, CurveWithoutRisingZeroKeepsTheMiddle)
{
    const float alwaysPositive[] { -1.0f, 0.2f, 1.0f, 0.9f };
    CurveSet set (44100.0f);
    set.addCurve (alwaysPositive, 4, 4096, true, true);
    const auto& curve = set.getCurves().front();

    EXPECT_EQ (curve.centre, 2047.5f);
    EXPECT_EQ (curve.samples[2047], 0.0f);
    EXPECT_EQ (curve.negativeScale, 2047.5f);
    EXPECT_EQ (curve.positiveScale, 2048.5f);
}

TEST (CurveTable, RawSamplesAreLookedUpLinearly)
{
    const float values[] { -1.0f, 0.0f, 2.0f };
    CurveTable table;
    table.setSamples (values, 3);

    ASSERT_EQ (table.samples, (std::vector<float> { -1.0f, 0.0f, 2.0f, 2.0f }));
    EXPECT_EQ (table.count, 3u);
    EXPECT_EQ (table.centre, 1.0f);
    EXPECT_EQ (table.lookup (0.0f), 0.0f);
    EXPECT_EQ (table.lookup (-0.5f), -0.5f);
    EXPECT_EQ (table.lookup (0.5f), 1.0f);
    EXPECT_EQ (table.lookup (1.0f), 2.0f);
    EXPECT_EQ (table.lookup (-2.0f), -1.0f);
}

TEST (CurveSet, TwoCurvesCrossfadeAndThreeJumpAtTheMiddle)
{
    // Flat curves make every lookup the curve's level.
    const float level0[] { -1.0f, 0.0f, 1.0f, 0.0f };
    const float level1[] { -1.0f, 1.0f, 1.0f, 1.0f };
    const float level2[] { -1.0f, 4.0f, 1.0f, 4.0f };

    CurveSet two (48000.0f);
    two.addCurve (level0, 4, 64, false, false);
    two.addCurve (level1, 4, 64, false, false);
    EXPECT_FLOAT_EQ (two.process (0.3f, 0.5f), 0.3f);   // the first position is taken at once

    CurveSet three (48000.0f);
    three.addCurve (level0, 4, 64, false, false);
    three.addCurve (level1, 4, 64, false, false);
    three.addCurve (level2, 4, 64, false, false);
    EXPECT_FLOAT_EQ (three.process (0.25f, 0.0f), 0.25f);   // curves 0 and 1, curve 1 weighs q

    CurveSet upper (48000.0f);
    upper.addCurve (level0, 4, 64, false, false);
    upper.addCurve (level1, 4, 64, false, false);
    upper.addCurve (level2, 4, 64, false, false);
    EXPECT_FLOAT_EQ (upper.process (0.75f, 0.0f), 0.25f * 1.0f + 0.75f * 4.0f);   // curves 1 and 2

    // Later positions glide with 50 ms: n = 2400 steps at 48 kHz.
    const float next = upper.process (0.0f, 0.0f);
    EXPECT_GT (next, 3.0f);
    EXPECT_LT (next, 3.25f);
}

TEST (CurveSet, PositionJustBelowTheTopBlendsTheLastTwoCurves)
{
    // q + 1 rounds up to 2 here; the upper curve must still be the last one.
    const float level0[] { -1.0f, 0.0f, 1.0f, 0.0f };
    const float level1[] { -1.0f, 1.0f, 1.0f, 1.0f };
    const float q = std::nextafter (1.0f, 0.0f);

    CurveSet two (48000.0f);
    two.addCurve (level0, 4, 64, false, false);
    two.addCurve (level1, 4, 64, false, false);
    EXPECT_EQ (two.process (q, 0.5f), q);

    CurveSet block (48000.0f);
    block.addCurve (level0, 4, 64, false, false);
    block.addCurve (level1, 4, 64, false, false);
    const float x = 0.5f;
    float out = 0.0f;
    block.processBlock (1, &q, &x, &out);
    EXPECT_EQ (out, q);
}

TEST (CurveSet, BlockGivesTheBitsOfOneCallPerSample)
{
    // Positions that jump, glide, rest, leave 0..1 and are NaN; inputs across both halves.
    std::vector<float> positions, inputs;

    for (int i = 0; i < 300; ++i)
    {
        const float rest = i < 100 ? 0.2f : (i < 150 ? 1.7f : (i < 200 ? -0.3f : 0.6f));
        positions.push_back ((i % 37 == 5) ? std::nanf ("") : (i % 3 == 0 ? rest : rest + 0.001f * (float) (i % 11)));
        inputs.push_back (std::sin (0.37f * (float) i) * 1.3f);
    }

    for (bool three : { false, true })
    {
        CurveSet single (44100.0f), block (44100.0f);

        for (auto* set : { &single, &block })
        {
            set->addCurve (SmoothieCurves::curve1a, (unsigned) std::size (SmoothieCurves::curve1a), 4096, true, true);
            set->addCurve (SmoothieCurves::curve2b, (unsigned) std::size (SmoothieCurves::curve2b), 4096, true, true);

            if (three)
                set->addCurve (SmoothieCurves::curve1b, (unsigned) std::size (SmoothieCurves::curve1b), 512, false, true);
        }

        std::vector<float> out (positions.size());

        // Block lengths that cross the internal chunks unevenly.
        for (size_t done = 0, n = 1; done < positions.size(); done += n, n = n * 3 % 41 + 1)
        {
            n = std::min (n, positions.size() - done);
            block.processBlock ((int) n, positions.data() + done, inputs.data() + done, out.data() + done);
        }

        for (size_t i = 0; i < positions.size(); ++i)
        {
            const float expected = single.process (positions[i], inputs[i]);
            ASSERT_EQ (std::memcmp (&expected, &out[i], sizeof (float)), 0) << "sample " << i << (three ? ", three curves" : "");
        }
    }
}
