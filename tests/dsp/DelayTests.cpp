#include "dsp/AllpassDelay.h"
#include "dsp/BasicDelay.h"
#include "dsp/FractionalDelay.h"
#include "dsp/IntegerDelayLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    std::uint32_t bitsOf (float x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }

    // A signal whose signed zeros and infinity show whether a read keeps the
    // zero-weighted term of the next sample.
    std::vector<float> awkwardSignal (size_t n)
    {
        std::vector<float> x (n);

        for (size_t i = 0; i < n; ++i)
        {
            switch (i % 7)
            {
                case 0:  x[i] = -0.0f; break;
                case 1:  x[i] = 0.0f; break;
                case 3:  x[i] = i % 91 == 3 ? std::numeric_limits<float>::infinity() : -0.25f; break;
                default: x[i] = std::sin (0.37f * (float) i); break;
            }
        }

        return x;
    }

    // Runs of every length from 1 up, the line sample by sample beside them.
    template <typename Line>
    void expectRunsMatchSingleCalls (Line single, Line runs)
    {
        const auto x = awkwardSignal (3000);
        size_t done = 0;

        for (int run = 1; done + (size_t) run <= x.size(); ++run)
        {
            std::vector<float> out ((size_t) run);
            runs.processBlock (run, x.data() + done, out.data());

            for (size_t k = 0; k < out.size(); ++k)
                ASSERT_EQ (bitsOf (single.process (x[done + k])), bitsOf (out[k])) << "run of " << run << ", sample " << k;

            done += (size_t) run;
        }
    }
}

TEST (DelayRuns, GiveWhatSingleCallsGive)
{
    // Lines shorter and longer than the runs, so that runs wrap and some are
    // longer than the delay.
    for (int length : { 2, 5, 37, 200 })
    {
        SCOPED_TRACE (length);
        expectRunsMatchSingleCalls (AllpassDelay (1000.0, length), AllpassDelay (1000.0, length));

        for (int delay : { 1, length / 2, length - 1 })
            if (delay >= 1)
                expectRunsMatchSingleCalls (IntegerDelayLine (length, delay), IntegerDelayLine (length, delay));

        // The dry delay at a whole-sample rest, near both ends of its line too.
        for (int delay : { 0, 1, 2, length / 2, length - 2, length - 1 })
        {
            BasicDelay line (length);
            line.setDelay ((float) std::max (0, delay));
            expectRunsMatchSingleCalls (line, line);
        }
    }
}

// At a rate of a few hertz a delay of a few milliseconds rounds to 0 samples; the line
// is then one sample long: ((1 + g) z^-1 - 1) / (1 - g z^-1) gives -1, 1, g, g^2, ...
TEST (AllpassDelay, ShorterThanASampleDelaysByOne)
{
    const double g = 0.6180339887498949;

    for (const double rate : { 1.0, 100.0 })
    {
        AllpassDelay line (rate, 5.0);
        ASSERT_EQ (line.delay.length, 1);

        const double expected[] { -1.0, 1.0, g, g * g, g * g * g };

        for (size_t i = 0; i < std::size (expected); ++i)
            EXPECT_NEAR (line.process (i == 0 ? 1.0f : 0.0f), expected[i], 1.0e-6) << rate << " Hz, sample " << i;

        expectRunsMatchSingleCalls (AllpassDelay (rate, 5.0), AllpassDelay (rate, 5.0));
    }
}

TEST (BasicDelay, ImpulseComesOutAfterTheDelay)
{
    // A fractional delay splits the impulse between its two neighbours.
    struct Case { int length; float delay; std::vector<float> expected; };
    const Case cases[] {
        { 8, 0.0f,  { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 8, 3.0f,  { 0, 0, 0, 1, 0, 0, 0, 0, 0, 0 } },
        { 8, 7.0f,  { 0, 0, 0, 0, 0, 0, 0, 1, 0, 0 } },
        { 8, 2.5f,  { 0, 0, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0 } },
        { 8, 4.25f, { 0, 0, 0, 0, 0.75f, 0.25f, 0, 0, 0, 0 } },
        { 8, 8.0f,  { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },   // not less than the length: stays 0
        { 4, 1.0f,  { 0, 1, 0, 0, 0, 0, 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        BasicDelay d (c.length);
        d.setDelay (c.delay);

        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ (d.process (i == 0 ? 1.0f : 0.0f), c.expected[i])
                << "length " << c.length << ", delay " << c.delay << ", call " << i;
    }
}

TEST (BasicDelay, DelayOfLengthOrMoreIsIgnored)
{
    BasicDelay d (16);
    d.setDelay (5.0f);
    d.setDelay (16.0f);
    d.setDelay (1.0e9f);
    EXPECT_EQ (d.delaySamples, 5);
    EXPECT_EQ (d.delaySmoother.target, 5.0f);
}

TEST (BasicDelay, ClearPendingSilencesTheSamplesStillToBeRead)
{
    // The engine's dry delay: length 2 x la, delay la, glide coefficient 1 - 1/e.
    // The calls before the clear put the write position before and after la,
    // so the zeroed span lies inside the buffer or wraps round its end.
    struct Case { int la; int callsBefore; };
    const Case cases[] { { 44, 0 }, { 44, 132 }, { 44, 131 }, { 48, 60 }, { 48, 101 } };

    for (const auto& c : cases)
    {
        BasicDelay d (2 * c.la);
        d.setSmoothingCoefficient (0.6321205f);
        d.setDelay ((float) c.la);
        d.clearPending();

        for (int i = 0; i < c.callsBefore; ++i)
        {
            const float y = d.process ((float) (i + 1));
            ASSERT_EQ (y, i < c.la ? 0.0f : (float) (i + 1 - c.la)) << "la " << c.la << ", call " << i;
        }

        d.clearPending();

        for (int i = 0; i < 3 * c.la; ++i)
        {
            const float y = d.process (-(float) (i + 1));
            ASSERT_EQ (y, i < c.la ? 0.0f : -(float) (i + 1 - c.la))
                << "la " << c.la << " after " << c.callsBefore << " calls, call " << i;
        }
    }
}

TEST (BasicDelay, ClearPendingEndsAGlide)
{
    BasicDelay d (64);
    d.setDelay (4.0f);
    (void) d.process (0.0f);
    d.setSmoothingCoefficient (0.1f);
    d.setDelay (20.0f);
    d.clearPending();

    EXPECT_EQ (d.delaySmoother.current, 20.0f);
    EXPECT_TRUE (d.delaySmoother.fresh);

    for (int i = 0; i < 40; ++i)
        ASSERT_EQ (d.process (1.0f + (float) i), i < 20 ? 0.0f : (float) (i - 19)) << i;
}

namespace
{
    // A line whose samples equal their indices, with the write position back at 0:
    // a read at smoothed delay d then returns length - d (for 1 < d <= length - 1).
    FractionalDelay makeRampLine (int length)
    {
        FractionalDelay line (length);

        for (int i = 0; i < length; ++i)
            line.write ((float) i);

        return line;
    }
}

TEST (FractionalDelay, DelayGlidesByTheSmoothingCoefficient)
{
    FractionalDelay line = makeRampLine (64);
    line.setDelay (10.0f);
    EXPECT_EQ (line.read(), 54.0f);   // the first delay set is exact

    line.setSmoothingCoefficient (0.5f);
    line.setDelay (20.0f);

    // d[k] = 20 - 10 x 0.5^k, exact in float.
    const float expected[] { 64 - 15.0f, 64 - 17.5f, 64 - 18.75f, 64 - 19.375f, 64 - 19.6875f };

    for (float e : expected)
        EXPECT_EQ (line.read(), e);

    EXPECT_EQ (line.delaySamples, 20);
}

TEST (FractionalDelay, ReadsAtSubBlockOffsetsBeforeTheWrites)
{
    // The engine's feedback line: 16 reads at offsets 0..15, then 16 writes. The
    // read at offset k sees the delay d behind the sample that the k-th write will
    // store: with d = w + f, (1 - f) of the sample w before it and f of w + 1 before.
    const float delays[] { 16.0f, 16.5f, 40.25f, 99.0f };

    for (const float delay : delays)
    {
        const int length = 100, whole = (int) delay;
        const double f = delay - whole;
        FractionalDelay line (length);
        line.setDelay (delay);

        std::vector<float> x;
        auto written = [&x] (int m) { return m < 0 ? 0.0 : (double) x[(size_t) m]; };

        for (int block = 0; block < 30; ++block)
        {
            const int base = (int) x.size();

            for (int k = 0; k < 16; ++k)
            {
                const int n = base + k - whole;
                const double expected = (1.0 - f) * written (n) + f * written (n - 1);
                ASSERT_NEAR (line.read (k), expected, 1.0e-4) << "delay " << delay << ", block " << block << ", offset " << k;
            }

            for (int k = 0; k < 16; ++k)
            {
                x.push_back ((float) (1 + ((base + k) * 37) % 101));
                line.write (x.back());
            }
        }
    }
}

TEST (FractionalDelay, BlockReadsAtRestGiveWhatSingleReadsGive)
{
    // Whole and fractional delays, lines short enough that the reads wrap in a
    // block and long enough that they do not, over signed zeros and infinities.
    for (int length : { 1, 7, 40, 300 })
    {
        for (float delay : { 0.0f, 3.0f, 16.0f, 17.5f, (float) length - 1.0f, 250.0f })
        {
            if (delay >= (float) length)
                continue;

            SCOPED_TRACE (testing::Message() << "length " << length << ", delay " << delay);
            FractionalDelay single (length), block (length);
            single.setDelay (delay);
            block.setDelay (delay);
            const auto x = awkwardSignal (2000);

            for (size_t start = 0; start + 16 <= x.size(); start += 16)
            {
                float out[16];
                block.readBlock (16, out);

                for (int k = 0; k < 16; ++k)
                    ASSERT_EQ (bitsOf (single.read (k)), bitsOf (out[k])) << "sample " << start + (size_t) k;

                single.writeBlock (16, x.data() + start);
                block.writeBlock (16, x.data() + start);
            }
        }
    }
}

// A line starts unsmoothed (coefficient 1): a later delay change takes effect at the
// very next read, so an impulse arrives exactly the new delay later, whole, once.
TEST (DelayLines, UnsmoothedFromConstructionSoANewDelayIsTakenAtOnce)
{
    struct Case { float first, second; };
    const Case cases[] { { 4.0f, 10.0f }, { 20.0f, 3.0f }, { 0.0f, 31.0f } };

    for (const auto& c : cases)
    {
        BasicDelay basic (32);
        FractionalDelay fractional (32);
        basic.setDelay (c.first);
        fractional.setDelay (c.first);

        for (int i = 0; i < 40; ++i)
        {
            (void) basic.process (0.0f);
            (void) fractional.read();
            fractional.write (0.0f);
        }

        basic.setDelay (c.second);
        fractional.setDelay (c.second);

        for (int i = 0; i < 32; ++i)
        {
            const float x = i == 0 ? 1.0f : 0.0f;
            const float expected = i == (int) c.second ? 1.0f : 0.0f;
            ASSERT_EQ (basic.process (x), expected) << c.first << " then " << c.second << ", call " << i;

            fractional.write (x);
            ASSERT_EQ (fractional.read(), i + 1 == (int) c.second ? 1.0f : 0.0f) << c.first << " then " << c.second << ", read " << i;
        }
    }
}

// A fraction near 1 still reads the two samples either side of the position.
TEST (BasicDelay, FractionNearOneReadsBothNeighbours)
{
    for (const float delay : { 2.05f, 5.9f, 0.95f })
    {
        BasicDelay d (8);
        d.setDelay (delay);
        const int whole = (int) delay;
        const double fraction = (double) delay - whole;

        for (int i = 0; i < 10; ++i)
        {
            const double expected = i == whole ? 1.0 - fraction : (i == whole + 1 ? fraction : 0.0);
            EXPECT_NEAR (d.process (i == 0 ? 1.0f : 0.0f), expected, 2.0e-6) << "delay " << delay << ", call " << i;
        }
    }
}
