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

TEST (CurveTable, GridIsAsFineAsTheClosestDistinctPairUpToItsCap)
{
    // d = (int) (1 / b) + 1 grid points, b the closest spacing below 0.1; pairs at one
    // x (a vertical step) do not count; at most 100000 points.
    struct Case { const char* what; std::vector<std::pair<double, double>> points; size_t gridPoints; };
    const Case cases[] {
        { "wider than 0.1", { { -1.0, 0.0 }, { -0.75, 1.0 }, { 1.0, 0.5 } }, 11 },
        { "0.05 apart", { { -1.0, 0.0 }, { 0.3, 1.0 }, { 0.35, 0.5 }, { 1.0, 0.5 } }, 21 },
        { "0.004 apart", { { -1.0, 0.0 }, { 0.0, 1.0 }, { 0.004, 0.5 }, { 1.0, 0.5 } }, 250 },   // 1 / 0.004f rounds below 250
        { "0.003 apart", { { -1.0, 0.0 }, { 0.0, 1.0 }, { 0.003, 0.5 }, { 1.0, 0.5 } }, 334 },
        { "a step at one x", { { -1.0, 0.0 }, { 0.0, -1.0 }, { 0.0, 1.0 }, { 1.0, 0.5 } }, 11 },
        { "0.000001 apart: capped", { { -1.0, 0.0 }, { 0.0, 1.0 }, { 0.000001, 0.5 }, { 1.0, 0.5 } }, 100000 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (curveGrid (c.points).size(), c.gridPoints + 1) << c.what;

    // A step on a grid point (x = 0 is grid point 5 of 11): the grid takes the last of
    // the sorted pairs at that x, the higher one, and joins from there.
    const auto step = curveGrid ({ { -1.0, 0.0 }, { 0.0, -1.0 }, { 0.0, 1.0 }, { 1.0, 0.5 } });
    EXPECT_FLOAT_EQ (step[4], -0.8f);
    EXPECT_EQ (step[5], 1.0f);
    EXPECT_FLOAT_EQ (step[6], 0.9f);
}

TEST (CurveTable, SizeZeroResamplesToThePointCount)
{
    // Eight floats, four pairs on the line y = x / 2: eight entries plus the copy of the
    // last. Linear resampling spreads them over the grid's 10 steps and stays on the
    // line between grid points: entry i is -0.5 + i / 7.
    const float points[] { -1.0f, -0.5f, -0.5f, -0.25f, 0.5f, 0.25f, 1.0f, 0.5f };
    CurveTable table;
    table.build (points, 8, 0, false);

    EXPECT_EQ (table.count, 8u);
    ASSERT_EQ (table.samples.size(), 9u);
    EXPECT_EQ (table.centre, 3.5f);

    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR (table.samples[i], -0.5 + (double) i / 7.0, 1.0e-6) << "entry " << i;

    EXPECT_EQ (table.samples[8], table.samples[7]);
}

TEST (CurveSet, ZeroSearchTakesTheFirstEntryAtOrAboveZeroAfterANegativeOne)
{
    // Breakpoints 0.0625 apart give a grid of 17 points at x = -1, -0.875, ... 1; read
    // linearly at 17 entries the table is that grid itself.
    struct Case
    {
        const char* what;
        std::vector<float> points;
        float centre;                                // and negative scale; positive scale = 17 - centre
        std::vector<std::pair<float, float>> looks;  // lookup (x) = y
    };

    const Case cases[] {
        { "rises at entry 1", { -1.0f, -1.0f, -0.9375f, 1.0f, 1.0f, 1.0f }, 1.0f,
          { { -1.0f, -1.0f }, { -0.5f, -0.5f }, { 0.0f, 0.0f }, { 1.0f / 32.0f, 0.5f }, { 0.0625f, 1.0f }, { 1.0f, 1.0f } } },
        // Entries -1, -0.5, exactly 0, 1/14, ...: the crossing is the zero itself.
        { "meets zero at entry 2", { -1.0f, -1.0f, -0.9375f, -0.75f, -0.75f, 0.0f, 1.0f, 1.0f }, 2.0f,
          { { -1.0f, -1.0f }, { -0.5f, -0.5f }, { 0.0f, 0.0f }, { 1.0f / 15.0f, 1.0f / 14.0f } } },
        // Never below zero: no crossing, the middle of the table.
        { "starts at zero", { -1.0f, 0.0f, -0.9375f, 0.5f, 1.0f, 0.5f }, 8.0f,
          { { -1.0f, 0.0f }, { 0.0f, 0.0f }, { 1.0f, 0.5f } } },
    };

    for (const auto& c : cases)
    {
        CurveSet set (48000.0f);
        set.addCurve (c.points.data(), (unsigned) c.points.size(), 17, false, true);
        const auto& curve = set.getCurves().front();

        ASSERT_EQ (curve.count, 17u) << c.what;
        EXPECT_EQ (curve.centre, c.centre) << c.what;
        EXPECT_EQ (curve.negativeScale, c.centre) << c.what;
        EXPECT_EQ (curve.positiveScale, 17.0f - c.centre) << c.what;
        EXPECT_EQ (curve.samples[(size_t) c.centre], 0.0f) << c.what;

        for (const auto& [x, y] : c.looks)
            EXPECT_NEAR (curve.lookup (x), y, 1.0e-6) << c.what << ", lookup at " << x;
    }

    // Without the search the table keeps its middle and its values.
    CurveSet plain (48000.0f);
    const float rising[] { -1.0f, -1.0f, -0.9375f, 1.0f, 1.0f, 1.0f };
    plain.addCurve (rising, 6, 17, false, false);
    EXPECT_EQ (plain.getCurves().front().centre, 8.0f);
    EXPECT_EQ (plain.getCurves().front().samples[1], 1.0f);
}

TEST (CurveSet, PositionGlidesWithAFiftyMillisecondTimeConstant)
{
    // Curves at levels 0 and 1: the output is the glided position itself. After the
    // first position (taken at once), a step to 1 reaches 1 - 1/e after
    // (int) (fs x 0.05) samples.
    const float level0[] { -1.0f, 0.0f, 1.0f, 0.0f };
    const float level1[] { -1.0f, 1.0f, 1.0f, 1.0f };
    struct Case { float rate; int steps; };

    for (const auto& c : { Case { 48000.0f, 2400 }, Case { 44100.0f, 2205 }, Case { 96000.0f, 4800 }, Case { 22050.0f, 1102 } })
    {
        CurveSet set (c.rate);
        set.addCurve (level0, 4, 64, false, false);
        set.addCurve (level1, 4, 64, false, false);
        ASSERT_EQ (set.process (0.0f, 0.5f), 0.0f);

        int reached = 0;

        while (reached < 100000 && set.process (1.0f, 0.5f) < 1.0f - std::exp (-1.0f))
            ++reached;

        EXPECT_NEAR (reached + 1, c.steps, 1) << c.rate << " Hz";
    }
}

TEST (CurveSet, PositionsOutsideZeroToOneAreClampedToTheEndCurves)
{
    const float level0[] { -1.0f, 0.5f, 1.0f, 0.5f };
    const float level1[] { -1.0f, 1.0f, 1.0f, 1.0f };
    const float level2[] { -1.0f, 4.0f, 1.0f, 4.0f };

    struct Case { float position; int curves; float expected; };
    const Case cases[] {
        // With three curves q is clamped to 2, and K = 2 q runs past the last curve.
        { -0.4f, 2, 0.5f }, { 1.6f, 2, 1.0f }, { 2.5f, 2, 1.0f }, { -3.0f, 3, 0.5f }, { 1.2f, 3, 4.0f }, { 1.6f, 3, 4.0f }, { 7.0f, 3, 4.0f },
        { 1.0f, 3, 4.0f }, { 0.0f, 3, 0.5f },
        { 0.5f, 3, 4.0f * 0.5f + 1.0f * 0.5f },   // K = 1: curves 1 and 2, curve 2 weighs q
    };

    for (const auto& c : cases)
    {
        for (bool block : { false, true })
        {
            CurveSet set (48000.0f);
            set.addCurve (level0, 4, 64, false, false);
            set.addCurve (level1, 4, 64, false, false);

            if (c.curves == 3)
                set.addCurve (level2, 4, 64, false, false);

            const float x = 0.3f;
            float out = 0.0f;

            if (block)
                set.processBlock (1, &c.position, &x, &out);
            else
                out = set.process (c.position, x);

            EXPECT_FLOAT_EQ (out, c.expected) << "position " << c.position << ", " << c.curves << " curves" << (block ? ", block" : "");
        }
    }
}
