#include "dsp/Limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    const float postCeiling = 0.84139514f;   // -1.5 dB
}

TEST (Limiter, LookaheadAndRingFollowTheSampleRate)
{
    // The engine asks for a ring of sr / 750 samples.
    struct Case { double rate; int ringLength; int lookahead; int ringSize; };
    const Case cases[] {
        { 44100.0, 58, 44, 64 },
        { 48000.0, 64, 48, 64 },
        { 96000.0, 128, 96, 128 },
        { 192000.0, 256, 192, 256 },
        { 22050.0, 29, 22, 32 },
        { 800.0, 1, 0, 1 },
    };

    for (const auto& c : cases)
    {
        const Limiter l (c.rate, c.ringLength);
        EXPECT_EQ (l.lookahead, c.lookahead) << c.rate;
        EXPECT_EQ (l.ringSize, c.ringSize) << c.rate;
        EXPECT_EQ ((int) l.ring.size(), c.ringSize) << c.rate;
        EXPECT_EQ ((float) l.ceiling, postCeiling);
        EXPECT_EQ (l.envelope, postCeiling);

        // 1 - exp in single precision is exact to about one step of a float near 1.
        EXPECT_NEAR (l.attack, 1.0 - std::exp (-1000.0 / (c.rate * 0.5)), 1.2e-7) << c.rate;
        EXPECT_NEAR (l.release, 1.0 - std::exp (-66.666664 / (c.rate * 0.5)), 1.2e-7) << c.rate;
    }
}

TEST (Limiter, TooSmallRingStillDelaysByTheLookahead)
{
    Limiter l (48000.0, 0);
    EXPECT_GE (l.ringSize, 49);

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (l.process (0.25f), i < 48 ? 0.0f : 0.25f) << i;
}

TEST (Limiter, SignalBelowTheCeilingOnlyGetsDelayed)
{
    // The engine's feedback-loop limiter starts with its envelope (0.84) below its
    // ceiling (2.0): the gain is still 1, never more.
    struct Case { double rate; int lookahead; double ceiling; };
    const Case cases[] { { 44100.0, 44, postCeiling }, { 48000.0, 48, postCeiling }, { 48000.0, 48, 1.9952623f } };

    for (const auto& c : cases)
    {
        Limiter l (c.rate, (int) (c.rate / 750));
        l.ceiling = c.ceiling;

        for (int i = 0; i < 500; ++i)
        {
            const float x = 0.5f * (float) std::sin (0.05 * i) + (i % 7 == 0 ? 0.3f : 0.0f);
            const float earlier = i < c.lookahead ? 0.0f : 0.5f * (float) std::sin (0.05 * (i - c.lookahead))
                                                             + ((i - c.lookahead) % 7 == 0 ? 0.3f : 0.0f);
            ASSERT_EQ (l.process (x), earlier) << c.rate << " Hz, sample " << i;
        }
    }
}

TEST (Limiter, ShortPeakIsPulledDownByTheAttackWithinTheLookahead)
{
    // The worked example: 2.0 among zeros at 48 kHz leaves 48 samples later as about
    // 0.9098, the gain being ceiling / envelope after 49 attack steps toward 2.
    Limiter l (48000.0, 64);
    const double a = 1.0 - std::exp (-1000.0 / 24000.0);
    const double envelope = 2.0 - (2.0 - postCeiling) * std::pow (1.0 - a, 49);
    const double expected = 2.0 * postCeiling / envelope;

    for (int i = 0; i < 60; ++i)
    {
        const float y = l.process (i == 0 ? 2.0f : 0.0f);

        if (i == 48)
        {
            EXPECT_NEAR (y, expected, 1.0e-5);
            EXPECT_NEAR (y, 0.9098, 5.0e-4);
        }
        else
        {
            EXPECT_EQ (y, 0.0f) << i;
        }
    }
}

TEST (Limiter, SustainedLevelSettlesExactlyAtTheCeiling)
{
    const double ceilings[] { postCeiling, 1.9952623f };

    for (const double ceiling : ceilings)
    {
        Limiter l (44100.0, 58);
        l.ceiling = ceiling;
        float y = 0.0f;

        for (int i = 0; i < 20000; ++i)
            y = l.process (-4.0f);

        EXPECT_EQ (y, (float) -ceiling);
    }
}

TEST (Limiter, PeakIsHeldForTheLookaheadThenReleased)
{
    // 4.0 once, then a quiet probe: the envelope attacks toward 4 for lookahead + 1
    // samples, then falls back toward the ceiling by the release coefficient.
    // Post limiter and the engine's feedback-loop variant (higher ceiling, faster release).
    struct Case { double ceiling; float releaseRate; };
    const Case cases[] { { postCeiling, 66.666664f }, { 1.9952623f, 20.0f } };
    const double rate = 44100.0;
    const int lookahead = 44;

    for (const auto& c : cases)
    {
        Limiter l (rate, 58);
        l.ceiling = c.ceiling;
        l.release = 1.0f - std::exp (-c.releaseRate / (float) (rate * 0.5));   // as the engine sets it
        const double attack = 1.0 - std::exp (-1000.0 / (rate * 0.5));
        const double release = 1.0 - std::exp (-(double) c.releaseRate / (rate * 0.5));

        double envelope = postCeiling;   // where the engine leaves it, whatever the ceiling

        for (int i = 0; i < 2000; ++i)
        {
            const double target = i <= lookahead ? 4.0 : c.ceiling;

            if (std::abs (target - envelope) < 0.01)   // close enough: arrive
                envelope = target;

            envelope += (target - envelope) * (target > envelope ? attack : release);

            const float y = l.process (i == 0 ? 4.0f : 0.01f);
            const double delayed = i < lookahead ? 0.0 : (i == lookahead ? 4.0 : 0.01);
            ASSERT_NEAR (y, delayed * std::min (1.0, c.ceiling / envelope), 1.0e-5 * delayed)
                << "ceiling " << c.ceiling << ", sample " << i;
        }
    }
}

// Blocks take the same steps as single samples: quiet stretches (where the ring
// is copied a run at a time) and peaks, at rates whose lookahead is shorter than,
// equal to or longer than a block, a ring just longer than the lookahead among them.
TEST (Limiter, BlocksGiveWhatSingleSamplesGive)
{
    struct Case { double rate; int ringLength; };
    const Case cases[] { { 48000.0, 64 }, { 22050.0, 29 }, { 8000.0, 10 }, { 48000.0, 0 }, { 800.0, 1 } };

    for (const auto& c : cases)
    {
        for (int blockSize : { 1, 5, 16, 64, 200 })
        {
            Limiter single (c.rate, c.ringLength), block (c.rate, c.ringLength);
            std::vector<float> x (3000);

            for (size_t i = 0; i < x.size(); ++i)
                x[i] = 0.5f * (float) std::sin (0.07 * (double) i) * (i % 1000 < 40 ? 3.0f : 1.0f);

            std::vector<float> expected (x.size()), actual (x.size());

            for (size_t i = 0; i < x.size(); ++i)
                expected[i] = single.process (x[i]);

            for (size_t start = 0; start < x.size(); start += (size_t) blockSize)
            {
                const int n = (int) std::min (x.size() - start, (size_t) blockSize);
                block.processBlock (n, x.data() + start, actual.data() + start);
            }

            for (size_t i = 0; i < x.size(); ++i)
                ASSERT_EQ (std::memcmp (&expected[i], &actual[i], sizeof (float)), 0)
                    << c.rate << " Hz, ring " << c.ringLength << ", blocks of " << blockSize << ", sample " << i;

            EXPECT_EQ (single.holdCount, block.holdCount);
            EXPECT_EQ (single.ringPos, block.ringPos);
        }
    }
}

// The envelope's time constants as a musician hears them: after a peak the gain
// falls within about 0.5 ms (1000 / half the rate per sample) and recovers within
// about 7.5 ms (66.67 / half the rate), or 20 / half the rate in the feedback loop.
// Read from a quiet probe: the output is probe x ceiling / envelope.
TEST (Limiter, AttackAndReleaseTimeConstants)
{
    struct Case { double rate; double ceiling; float releaseRate; };
    const Case cases[] { { 44100.0, postCeiling, 0.0f }, { 48000.0, postCeiling, 0.0f },
                         { 44100.0, 1.9952623f, 20.0f }, { 96000.0, 1.9952623f, 20.0f } };

    for (const auto& c : cases)
    {
        Limiter l (c.rate, (int) (c.rate / 750));
        const int lookahead = (int) (c.rate * 0.001f);

        if (c.releaseRate > 0.0f)
        {
            l.ceiling = c.ceiling;
            l.release = 1.0f - std::exp (-c.releaseRate / (float) (c.rate * 0.5));
        }

        const double releaseRate = c.releaseRate > 0.0f ? c.releaseRate : 66.666664;
        const float probe = 0.01f, peak = 8.0f;
        const int peakAt = 2 * lookahead;
        std::vector<double> envelope;

        // The envelope starts at 0.84139514 whatever the ceiling: give it time to settle first.
        for (int i = 0; i < peakAt + 20 * (int) (c.rate * 0.5 / releaseRate); ++i)
        {
            const float y = l.process (i == peakAt ? peak : probe);

            const double delayed = i < lookahead ? 0.0 : (i == peakAt + lookahead ? peak : probe);
            envelope.push_back (i < lookahead ? c.ceiling : delayed * c.ceiling / (double) y);
        }

        const auto where = ::testing::Message() << c.rate << " Hz, ceiling " << c.ceiling;
        const double start = envelope[(size_t) peakAt - 1];
        ASSERT_NEAR (start, c.ceiling, 1.0e-6) << where;

        // Attack toward the peak: 1 - 1/e of the way after rate / 2000 samples.
        const double attackSamples = c.rate * 0.5 / 1000.0;
        const auto covered = [&] (int n) { return (envelope[(size_t) (peakAt + n)] - start) / (peak - start); };
        EXPECT_LT (covered ((int) std::floor (attackSamples) - 1), 1.0 - std::exp (-1.0)) << where;
        EXPECT_GT (covered ((int) std::ceil (attackSamples)), 1.0 - std::exp (-1.0)) << where;

        // Held for lookahead + 1 samples, then released toward the ceiling.
        const int releaseFrom = peakAt + lookahead;
        const double top = envelope[(size_t) releaseFrom];
        const double releaseSamples = c.rate * 0.5 / releaseRate;
        const auto left = [&] (int n) { return (envelope[(size_t) (releaseFrom + n)] - c.ceiling) / (top - c.ceiling); };
        EXPECT_GT (top, envelope[(size_t) releaseFrom - 1]) << where;
        EXPECT_GT (left ((int) std::floor (releaseSamples) - 1), std::exp (-1.0)) << where;
        EXPECT_LT (left ((int) std::ceil (releaseSamples) + 1), std::exp (-1.0)) << where;
    }
}
