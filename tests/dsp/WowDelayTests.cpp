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
    // Half a period of the 0.20225425 Hz sweep after the start, line 1 asks for
    // base + depth = 703 samples of a 638-sample buffer: it reads 65 samples back.
    const float rate = 48000.0f;
    WowDelay wow (1, rate);
    const int top = (int) (0.5 * rate / 0.20225425);

    std::vector<float> out;
    for (int i = 0; i < top + 1000; ++i)
        out.push_back (wow.process (i == top ? 1.0f : 0.0f, 0));

    EXPECT_EQ (out[(size_t) top], 0.5f);
    EXPECT_NEAR (out[(size_t) top + 65], 0.25f, 0.01f);
    EXPECT_NEAR (out[(size_t) top + 64] + out[(size_t) top + 65] + out[(size_t) top + 66], 0.25f, 1.0e-4f);
    EXPECT_EQ (out[(size_t) top + 517], 0.25f);
}

TEST (WowDelay, FiniteOverAWholeSweepAtEveryRate)
{
    // At 150 Hz and below the lines' lengths round to 0 samples; they hold one.
    for (float rate : { 22050.0f, 44100.0f, 96000.0f, 192000.0f, 1.0f, 10.0f, 100.0f, 150.0f })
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

namespace
{
    constexpr double sweepHz = 0.20225425;

    // Line 1's delay at every sample from the start: the sweep base + depth (1 - cos) / 2
    // read through a one-pole glide of (int) (rate * 0.003) samples that starts on it.
    std::vector<double> sweptDelay (double rate, double base, double depth, int samples)
    {
        const double increment = 1.0 / (double) ((float) rate / (float) sweepHz);
        const double c = 1.0 - std::exp (-1.0 / (double) (int) ((float) rate * 0.003f));
        std::vector<double> d ((size_t) samples);
        double phase = 0.0, current = 0.0;

        for (int t = 0; t < samples; ++t)
        {
            const double target = (1.0 - (std::cos (phase * 2.0 * M_PI) + 1.0) * 0.5) * depth + base;
            current = t == 0 ? target : current + c * (target - current);
            d[(size_t) t] = current;
            phase += increment;
            if (phase >= 1.0)
                phase -= 1.0;
        }

        return d;
    }

    std::vector<float> impulseResponse (WowDelay& wow, int at, int samples)
    {
        std::vector<float> out;
        for (int i = 0; i < samples; ++i)
            out.push_back (wow.process (i == at ? 1.0f : 0.0f, 0));
        return out;
    }
}

TEST (WowDelay, SweptLineArrivalFollowsTheSweepAndItsGlide)
{
    // Impulses at several points of the sweep: line 1's quarter arrives split between
    // the two samples around t0 + d, d being its delay there (the glide lags the
    // moving sweep by about 0.73 samples at its steepest); line 2's quarter arrives
    // at its fixed 517 (48 kHz) or 475 (44.1 kHz) samples.
    // Near the top of the sweep the delay exceeds the 638 (586) sample buffer and the
    // read wraps round to a short delay.
    struct Case { float rate; double base, depth; int length, line2; };

    for (const auto& c : { Case { 48000.0f, 319.0, 384.0, 638, 517 }, Case { 44100.0f, 293.0, 352.8, 586, 475 } })
    {
        const double period = c.rate / sweepHz;

        for (const double share : { 0.1, 0.25, 0.4 })
        {
            const int t0 = (int) (share * period);
            const auto d = sweptDelay (c.rate, c.base, c.depth, t0 + 800);
            WowDelay wow (1, c.rate);
            const auto out = impulseResponse (wow, t0, t0 + 800);

            for (int t = t0 + 1; t < t0 + 800; ++t)
            {
                // Line 1 reads position t - d: the impulse's slot is its lower or upper neighbour.
                const double p = t - std::fmod (d[(size_t) t], (double) c.length);
                const double lower = std::floor (p), frac = p - lower;
                double weight = 0.0;
                if (lower == t0) weight += 1.0 - frac;
                if (lower + 1.0 == t0) weight += frac;

                const double expected = 0.25 * weight + (t == t0 + c.line2 ? 0.25 : 0.0);
                // The glide runs in single precision: its delay drifts by about 0.002 samples.
                ASSERT_NEAR (out[(size_t) t], expected, 1.5e-3) << c.rate << " Hz, sweep " << share << ", sample " << t;
            }
        }
    }
}

TEST (WowDelay, BlocksGiveTheSameImpulseResponse)
{
    // The block path (the one the Blaster runs) against the same numbers: half dry, a
    // quarter at line 2's 517 samples, a quarter split around line 1's 319.
    WowDelay wow (1, 48000.0f);
    std::vector<float> signal (1000, 0.0f);
    signal[0] = 1.0f;

    for (size_t start = 0; start < signal.size(); start += 16)
        wow.processBlock ((int) std::min<size_t> (16, signal.size() - start), signal.data() + start, signal.data() + start, 0);

    EXPECT_EQ (signal[0], 0.5f);
    EXPECT_EQ (signal[517], 0.25f);
    EXPECT_NEAR (signal[319] + signal[320], 0.25f, 1.0e-4f);
}
