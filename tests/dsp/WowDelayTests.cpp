#include "dsp/WowDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (WowDelay, LineSizesFollowTheRate)
{
    struct Case { float rate; int length1, base1; float depth1; int length2, base2; };
    const Case cases[] { { 48000.0f, 638, 319, 384.0f, 1278, 517 }, { 44100.0f, 586, 293, 352.8f, 1174, 475 } };

    for (const auto& c : cases)
    {
        WowDelay wow (2, c.rate);
        ASSERT_EQ (wow.lines.size(), 2u);

        for (const auto& channel : wow.lines)
        {
            ASSERT_EQ (channel.size(), 2u);
            EXPECT_EQ (channel[0]->length, c.length1);
            EXPECT_EQ (channel[0]->baseDelay, c.base1);
            EXPECT_NEAR (channel[0]->depth, c.depth1, 0.01f);
            EXPECT_EQ (channel[1]->length, c.length2);
            EXPECT_EQ (channel[1]->baseDelay, c.base2);
            EXPECT_EQ (channel[1]->depth, 0.0f);
        }
    }
}

TEST (WowDelay, ImpulseAtTheStartOfTheSweep)
{
    // Half dry, a quarter from each line: line 2 at its 517-sample base, line 1 near
    // its 319-sample base (the sweep has hardly moved).
    WowDelay wow (1, 48000.0f);
    std::vector<float> out;

    for (int i = 0; i < 1000; ++i)
        out.push_back (wow.process (i == 0 ? 1.0f : 0.0f, 0));

    EXPECT_EQ (out[0], 0.5f);
    EXPECT_EQ (out[517], 0.25f);
    // The sweep moves the read by a fraction of a sample per step: the taps sum to
    // a quarter only to within that motion.
    EXPECT_NEAR (out[319] + out[320], 0.25f, 1.0e-4f);
    EXPECT_GT (out[319], 0.24f);

    for (int i = 1; i < 1000; ++i)
    {
        if (i != 319 && i != 320 && i != 517)
        {
            EXPECT_EQ (out[(size_t) i], 0.0f) << i;
        }
    }
}

TEST (WowDelay, SweptDelayBeyondTheBufferWrapsToAShortDelay)
{
    // Half-way through the sweep line 1 asks for base + depth = 703 samples of a
    // 638-sample buffer: it reads 65 samples back.
    const float rate = 48000.0f;
    WowDelay wow (1, rate);
    const int top = (int) std::lround (0.5 / wow.lines[0][0]->phaseIncrement);

    std::vector<float> out;
    for (int i = 0; i < top + 1000; ++i)
        out.push_back (wow.process (i == top ? 1.0f : 0.0f, 0));

    EXPECT_EQ (out[(size_t) top], 0.5f);
    EXPECT_NEAR (out[(size_t) top + 64] + out[(size_t) top + 65] + out[(size_t) top + 66], 0.25f, 1.0e-4f);
    EXPECT_EQ (out[(size_t) top + 517], 0.25f);
}

TEST (WowDelay, FiniteOverAWholeSweepAtEveryRate)
{
    for (float rate : { 22050.0f, 44100.0f, 96000.0f, 192000.0f })
    {
        WowDelay wow (1, rate);
        float peak = 0.0f;

        // Longer than one sweep period (about 4.94 s); full-scale alternating input.
        for (int i = 0; i < (int) (rate * 5.0f); ++i)
        {
            const float y = wow.process ((i & 1) ? 1.0f : -1.0f, 0);
            ASSERT_TRUE (std::isfinite (y));
            peak = std::max (peak, std::abs (y));
        }

        EXPECT_LE (peak, 1.0f) << rate;
    }
}
