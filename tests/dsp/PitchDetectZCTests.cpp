#include "dsp/PitchDetectZC.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // A square wave whose sign changes every halfPeriod samples.
    float square (int i, int halfPeriod) { return (i / halfPeriod) % 2 == 0 ? 0.5f : -0.5f; }

    float feedSquare (PitchDetectZC& detector, int halfPeriod, int samples)
    {
        float period = 0.0f;
        for (int i = 0; i < samples; ++i)
            period = detector.processSample (square (i, halfPeriod));
        return period;
    }

    struct CountProbe : PitchDetectZC
    {
        using PitchDetectZC::PitchDetectZC;
        int getCount() const { return count; }
    };
}

TEST (PitchDetectZC, SineReportsTheCrossingSpacing)
{
    // 1 kHz at 48 kHz crosses zero every 24 samples: period 24, frequency 2 * 48000 / 24.
    PitchDetectZC detector (48000.0f, 20.0f, 10000.0f);

    for (int i = 0; i < 4800; ++i)
        detector.processSample ((float) std::sin (2.0 * M_PI * 1000.0 * (i + 0.3) / 48000.0));

    EXPECT_EQ (detector.getPeriod(), 24.0f);
    EXPECT_EQ (detector.getFrequency(), 4000.0f);
    EXPECT_TRUE (detector.hasPitch());
}

TEST (PitchDetectZC, BeforeAnySampleReportsTheLongestPeriod)
{
    PitchDetectZC detector (48000.0f, 20.0f, 10000.0f);
    EXPECT_EQ (detector.getPeriod(), 2400.0f);
    EXPECT_TRUE (detector.hasPitch());
    EXPECT_EQ (detector.getFrequency(), 40.0f);
}

TEST (PitchDetectZC, SpacingLimits)
{
    // At 48 kHz with 20 Hz .. 10 kHz: minimum period 4, maximum 2400.
    struct Case { int halfPeriod; float period; };
    const Case cases[] {
        { 4, 4.0f },        // exactly the minimum is accepted
        { 3, 6.0f },        // each second crossing is too soon; the next one is 6 samples on
        { 2, 4.0f },
        { 100, 100.0f },
        { 2399, 2399.0f },
        { 2400, 2400.0f },
        { 3000, 2400.0f },  // longer spacings report the maximum
    };

    for (const auto& c : cases)
    {
        PitchDetectZC detector (48000.0f, 20.0f, 10000.0f);
        EXPECT_EQ (feedSquare (detector, c.halfPeriod, 10 * c.halfPeriod + 20000), c.period) << c.halfPeriod;
    }
}

TEST (PitchDetectZC, ProcessFeedsEverySample)
{
    PitchDetectZC bySample (44100.0f, 10.0f, 3000.0f);
    PitchDetectZC byBlock (44100.0f, 10.0f, 3000.0f);

    float block[37];
    for (int start = 0; start < 3700; start += 37)
    {
        for (int i = 0; i < 37; ++i)
            block[i] = square (start + i, 57);

        byBlock.process (block, 37);
        for (float x : block)
            bySample.processSample (x);

        ASSERT_EQ (byBlock.getPeriod(), bySample.getPeriod());
    }

    EXPECT_EQ (byBlock.getPeriod(), 57.0f);
}

TEST (PitchDetectZC, CountStopsJustAboveTheLongestPeriodUnderDC)
{
    // Without a cap the count would overflow after 2^31 samples (about 12 hours at 48 kHz).
    CountProbe detector (48000.0f, 20.0f, 10000.0f);

    for (int i = 0; i < 100000; ++i)
        detector.processSample (1.0f);

    EXPECT_EQ (detector.getCount(), 2401);

    // The next crossing still reports the longest period.
    EXPECT_EQ (detector.processSample (-1.0f), 2400.0f);
    EXPECT_EQ (detector.getCount(), 0);
}

TEST (PitchDetectZC, MinimumPeriodIsTheRateOverTheHighestFrequency)
{
    // (int) (96000 / 10000) = 9: a spacing of 9 is accepted, one of 8 only every second
    // time (16). At 44.1 kHz with 10 Hz .. 3000 Hz: 14 and 4410.
    struct Case { float rate, low, high; int halfPeriod; float period; };
    const Case cases[] {
        { 96000.0f, 20.0f, 10000.0f, 9, 9.0f },   { 96000.0f, 20.0f, 10000.0f, 8, 16.0f },
        { 44100.0f, 10.0f, 3000.0f, 14, 14.0f },  { 44100.0f, 10.0f, 3000.0f, 13, 26.0f },
        { 44100.0f, 10.0f, 3000.0f, 5000, 4410.0f },
    };

    for (const auto& c : cases)
    {
        PitchDetectZC detector (c.rate, c.low, c.high);
        EXPECT_EQ (feedSquare (detector, c.halfPeriod, 10 * c.halfPeriod + 20000), c.period) << c.rate << ", " << c.halfPeriod;
    }

    PitchDetectZC detector (44100.0f, 10.0f, 3000.0f);
    EXPECT_EQ (detector.getPeriod(), 4410.0f);
    EXPECT_EQ (detector.getFrequency(), 20.0f);
}

TEST (PitchDetectZC, ZeroCountsAsNonNegative)
{
    // Cycles of 10 x 0.5, 30 x 0, 10 x -0.5: the sign changes 40 samples after the
    // positive run starts (into the negative run) and 10 samples after that. Ending on
    // a negative run leaves the 40-sample spacing; were zero negative it would be 10.
    PitchDetectZC detector (48000.0f, 20.0f, 10000.0f);
    float period = 0.0f;

    for (int i = 0; i < 50 * 20; ++i)
    {
        const int phase = i % 50;
        period = detector.processSample (phase < 10 ? 0.5f : (phase < 40 ? 0.0f : -0.5f));
    }

    EXPECT_EQ (period, 40.0f);
}

TEST (PitchDetectZC, NoPeriodMeansNoPitchAndTheLowestFrequency)
{
    // Built for a rate of 0 the detector's period out starts (and stays) at 0.
    PitchDetectZC detector (0.0f, 20.0f, 10000.0f);
    EXPECT_FALSE (detector.hasPitch());
    EXPECT_EQ (detector.getFrequency(), 20.0f);
}
