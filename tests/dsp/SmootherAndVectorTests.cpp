/*
 * Pins down how OnePoleSmoother works and what the VectorOps helpers compute, with exact float
 * comparisons throughout. A smoother's reset sets the value, derives the coefficient from trunc
 * (rate × seconds) and marks it fresh. While it is fresh, the first target is taken at once; after
 * a getNext or a nonzero skip, targets glide, flush subnormals and snap to the target when a step
 * no longer moves the value. Some tests write current, target, coefficient and fresh directly to
 * reach a state without reset. The VectorOps tests check each operation on its first n elements,
 * and that counts of zero or below, or null buffers, change nothing.
 */
#include "dsp/OnePoleSmoother.h"
#include "dsp/VectorOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

TEST (OnePoleSmoother, CoefficientFollowsTruncatedStepCount)
{
    // Fewer than one step, as at 1 Hz × 0.5 s or at 0 s, gives coefficient 1.
    struct Case { double rate, seconds; int steps; };
    const Case cases[] {
        { 44100.0, 0.01f, 440 },   // the engine's single-precision 0.01
        { 48000.0, 0.01f, 479 },
        { 44100.0, 0.5, 22050 },
        { 44100.0, 0.002f, 88 },
        { 1.0, 0.5, 0 },
        { 48000.0, 0.0, 0 },
    };

    for (const auto& c : cases)
    {
        OnePoleSmoother s;
        s.reset (0.0, c.rate, c.seconds);
        // The exponent -1/steps is formed in float before widening, so that EXPECT_EQ can compare
        // the coefficient exactly.
        const float expected = c.steps < 1 ? 1.0f : (float) (1.0 - std::exp ((double) (-1.0f / (float) c.steps)));
        EXPECT_EQ (s.coefficient, expected) << c.rate << " Hz, " << c.seconds << " s";
        EXPECT_TRUE (s.fresh);
    }
}

TEST (OnePoleSmoother, CoefficientOneReachesTargetInOneStep)
{
    OnePoleSmoother s;
    // 1 Hz × 0.5 s truncates to 0 steps, so the coefficient is 1; the getNext clears fresh, so the
    // 0.75 is reached by a one-step glide rather than a jump.
    s.reset (0.0, 1.0, 0.5);
    (void) s.getNext();
    s.setTarget (0.75f);
    EXPECT_EQ (s.getNext(), 0.75f);
}

TEST (OnePoleSmoother, FreshTargetJumpsThenLaterTargetsGlide)
{
    OnePoleSmoother s;
    s.reset (0.0, 1000.0, 0.01);   // 10 steps
    s.setTarget (1.0f);
    EXPECT_EQ (s.current, 1.0f);
    EXPECT_EQ (s.getNext(), 1.0f);

    s.setTarget (0.0f);
    // Once the smoother is no longer fresh, a target only sets where the glide heads; current
    // moves only when stepped.
    EXPECT_EQ (s.current, 1.0f);

    // After n steps about 63 % of the jump is covered.
    float v = 1.0f;
    for (int i = 0; i < 10; ++i)
        v = s.getNext();
    // Each step keeps (1 - c) of the distance, and (1 - (1 - e^-0.1))^10 = e^-1 ≈ 0.368.
    EXPECT_NEAR (v, std::exp (-1.0), 0.01);

    // Step by step: ten steps give the coefficient 1 - e^-0.1.
    const float before = s.current;
    const float coefficient = (float) (1.0 - std::exp (-0.1));
    EXPECT_EQ (s.getNext(), (0.0f - before) * coefficient + before);
}

TEST (OnePoleSmoother, NeverHoldsSubnormals)
{
    OnePoleSmoother s;
    // From 1e-30 toward 0, repeated steps would fall below the smallest normal float (about
    // 1.18e-38) unless the smoother flushes; the loop bound stops a stalled glide.
    s.reset (1.0e-30, 48000.0, 0.01);
    (void) s.getNext();
    s.setTarget (0.0f);

    for (int i = 0; i < 100000 && s.current != 0.0f; ++i)
    {
        const float v = s.getNext();
        ASSERT_NE (std::fpclassify (v), FP_SUBNORMAL);
        ASSERT_NE (std::fpclassify (s.current), FP_SUBNORMAL);
    }

    EXPECT_EQ (s.current, 0.0f);
}

TEST (OnePoleSmoother, SnapsWhenTheStepNoLongerChangesTheValue)
{
    OnePoleSmoother s;
    // Setting the fields directly makes a state that is not fresh and has a tiny coefficient,
    // without going through reset.
    s.current = 1.0f;
    s.target = 1.0f;
    s.coefficient = 1.0e-9f;
    s.fresh = false;
    EXPECT_EQ (s.getNext(), 1.0f);

    s.current = 0.5f;
    // 0.5 + 0.5 × 1e-9 rounds back to 0.5 in float, so the step changes nothing and current snaps
    // to the target.
    EXPECT_EQ (s.getNext(), 1.0f);
    EXPECT_EQ (s.current, 1.0f);
}

TEST (OnePoleSmoother, GlideArrivesExactlyInFiniteSteps)
{
    OnePoleSmoother s;
    s.reset (0.0, 44100.0, 0.01f);
    (void) s.getNext();
    s.setTarget (0.7f);

    int steps = 0;
    // Without the snap, a float glide could stop a few ulps short of 0.7; the step bound turns
    // such a stall into a failure.
    while (s.getNext() != 0.7f)
        ASSERT_LT (++steps, 100000);

    EXPECT_EQ (s.current, 0.7f);
}

//==============================================================================
TEST (OnePoleSmoother, SkipMovesLikeThatManySteps)
{
    OnePoleSmoother stepped, skipped;
    stepped.reset (0.0, 48000.0, 0.01);
    skipped.reset (0.0, 48000.0, 0.01);
    stepped.setTarget (0.25f);
    skipped.setTarget (0.25f);
    // Both leave fresh at 0.25, so the 1.0 target glides from the same start in each.
    stepped.getNext();
    skipped.getNext();
    stepped.setTarget (1.0f);
    skipped.setTarget (1.0f);

    for (int i = 0; i < 37; ++i)
        stepped.getNext();

    skipped.skip (37);
    // Exact equality: skip must round the same way as 37 single steps.
    EXPECT_EQ (skipped.current, stepped.current);

    // Skipping 0 steps leaves even the fresh flag alone; any other count clears it.
    OnePoleSmoother fresh;
    fresh.reset (0.0, 48000.0, 0.01);
    fresh.skip (0);
    EXPECT_TRUE (fresh.fresh);
    fresh.skip (1);
    EXPECT_FALSE (fresh.fresh);
    fresh.setTarget (1.0f);
    // skip (1) cleared fresh, so this target does not jump and current stays 0.
    EXPECT_EQ (fresh.current, 0.0f);
}

TEST (VectorOps, EachOperation)
{
    const std::vector<float> a { 1.0f, -2.0f, 3.5f, 0.25f, 8.0f };
    std::vector<float> b { 0.5f, 0.5f, -1.0f, 2.0f, 1.0f };

    auto x = b;
    vectorAdd (5, a.data(), x.data());
    EXPECT_EQ (x, (std::vector<float> { 1.5f, -1.5f, 2.5f, 2.25f, 9.0f }));

    // Only the first 3 elements are copied; 2.25 and 9.0 remain.
    vectorCopy (3, a.data(), x.data());
    EXPECT_EQ (x, (std::vector<float> { 1.0f, -2.0f, 3.5f, 2.25f, 9.0f }));

    vectorMultiplyTo (5, a.data(), 2.0f, x.data());
    EXPECT_EQ (x, (std::vector<float> { 2.0f, -4.0f, 7.0f, 0.5f, 16.0f }));

    vectorMultiply (4, x.data(), -0.5f);
    EXPECT_EQ (x, (std::vector<float> { -1.0f, 2.0f, -3.5f, -0.25f, 16.0f }));

    vectorClear (2, x.data());
    EXPECT_EQ (x, (std::vector<float> { 0.0f, 0.0f, -3.5f, -0.25f, 16.0f }));
}

TEST (VectorOps, NonPositiveCountsAndNullBuffersDoNothing)
{
    const std::vector<float> a { 1.0f, 2.0f };
    std::vector<float> x { 3.0f, 4.0f };
    const auto original = x;

    // Negative counts must act like zero.
    for (int n : { 0, -1, -100 })
    {
        vectorAdd (n, a.data(), x.data());
        vectorCopy (n, a.data(), x.data());
        vectorMultiplyTo (n, a.data(), 5.0f, x.data());
        vectorMultiply (n, x.data(), 5.0f);
        vectorClear (n, x.data());
        EXPECT_EQ (x, original) << n;
    }

    // A null source or destination with a positive count must leave x as it was.
    vectorAdd (2, nullptr, x.data());
    vectorCopy (2, nullptr, x.data());
    vectorMultiplyTo (2, nullptr, 5.0f, x.data());
    vectorAdd (2, a.data(), nullptr);
    vectorMultiply (2, nullptr, 5.0f);
    vectorClear (2, nullptr);
    EXPECT_EQ (x, original);
}

// The glide's time constant: after trunc (rate x seconds) steps a jump is covered
// to 1 - 1/e, whichever way it goes, and the steps before cover their share of it.
TEST (OnePoleSmoother, StepCoversOneMinusOneOverEInItsTimeConstant)
{
    struct Case { double rate, seconds; int steps; float from, to; };
    const Case cases[] {
        { 44100.0, 0.01f, 440, 0.0f, 1.0f },     // 0.01f is a little below 0.01: 440.99 truncated
        { 48000.0, 0.01f, 479, 1.0f, 0.0f },
        { 48000.0, 0.01, 480, 0.0f, 1.0f },
        { 44100.0, 0.5, 22050, -1.0f, 1.0f },
        { 96000.0, 0.002, 192, 0.25f, 0.5f },
        { 1000.0, 0.0105, 10, 0.0f, 1.0f },
        { 10.0, 0.25, 2, 0.0f, 1.0f },
        { 3.0, 1.0, 3, 0.0f, 1.0f },
        { 2.0, 0.75, 1, 0.0f, 1.0f },          // one step: 1 - 1/e of the way, not all of it
    };

    for (const auto& c : cases)
    {
        OnePoleSmoother s;
        s.reset (c.from, c.rate, c.seconds);
        (void) s.getNext();   // no longer fresh: the next target glides
        s.setTarget (c.to);

        // span may be negative, as in the 1 → 0 case, so covered runs from 0 to 1 either way.
        const double span = (double) c.to - (double) c.from;
        // Float steps of the glide lose a few ulps each; n steps away the fraction
        // left differs by about e^-1 / n, which this tolerance still tells apart.
        const double tolerance = std::min (2.0e-4, 0.2 * std::exp (-1.0) / c.steps);

        for (int k = 1; k <= c.steps + 1; ++k)
        {
            const double covered = ((double) s.getNext() - c.from) / span;

            // Checks are made at half the time constant, at it and one past; for 480 steps, step
            // 240 expects 1 - e^-0.5 ≈ 0.393.
            if (k == c.steps / 2 || k == c.steps || k == c.steps + 1)
            {
                EXPECT_NEAR (covered, 1.0 - std::exp (-(double) k / c.steps), tolerance)
                    << c.rate << " Hz, " << c.seconds << " s, step " << k;
            }
        }
    }
}
