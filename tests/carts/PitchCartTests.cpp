// The granular pitch shifter as a whole: gain of the overlapping grains, the
// octave shift, silence, the randomness of orbiting grains and a start from reused
// memory.

#include "carts/PitchCart.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/StoreMemory.h"
#include "dsp/grain/Synth.h"
#include "CartProbe.h"
#include "CartTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace CartTest;

TEST (PitchCart, UnshiftedGrainsSumToTwiceTheInput)
{
    // A = 0: every grain reads the input at the output's own time; four Hann windows
    // a quarter apart add up to 2. B = 0: grains of 30 ms, 1440 samples at 48 kHz.
    for (float rate : { 44100.0f, 48000.0f })
    {
        auto cart = makePrepared<PitchCart> (rate, { 0.0f, 0.0f, 0.0f });
        const auto in = sine ((size_t) (rate * 0.2f), 313.0, rate);
        const auto out = run (*cart, in);
        const auto length = (size_t) (0.03f * rate);

        EXPECT_EQ (out[0], 0.0f);   // the first grain fades in from 0

        for (size_t i = length; i < out.size(); ++i)
            ASSERT_NEAR (out[i], 2.0f * in[i], 2.0e-5f) << i;   // less each grain's unrendered last sample
    }
}

TEST (PitchCart, FullGravityPlaysTwoOctavesDown)
{
    // 0.8 s grains (B = 1) are 38400 samples: each grain's source start advances by
    // 9600 samples, a whole number of 1 kHz periods, so the slowed grains stay in phase.
    const float rate = 48000.0f;
    auto cart = makePrepared<PitchCart> (rate, { 1.0f, 1.0f, 0.0f });
    const auto out = run (*cart, sine ((size_t) (rate * 2.4f), 1000.0, rate));
    const size_t settled = 38400 + 1000;

    EXPECT_NEAR (amplitudeAt (out, settled, 250.0, rate), 2.0, 0.02);
    EXPECT_LT (amplitudeAt (out, settled, 1000.0, rate), 0.01);
    EXPECT_LT (amplitudeAt (out, settled, 500.0, rate), 0.01);
}

TEST (PitchCart, ShortGrainsLeaveNothingAtTheInputFrequency)
{
    // 30 ms grains do not line up in phase: they partly cancel and smear the slowed
    // tone, but none of what is left lies at 1 kHz.
    const float rate = 48000.0f;
    auto cart = makePrepared<PitchCart> (rate, { 1.0f, 0.0f, 0.0f });
    const auto out = run (*cart, sine ((size_t) (rate * 0.5f), 1000.0, rate));

    double power = 0.0;
    for (size_t i = 4000; i < out.size(); ++i)
        power += (double) out[i] * out[i];

    const double rms = std::sqrt (power / (double) (out.size() - 4000));
    EXPECT_GT (rms, 0.1);
    EXPECT_LT (amplitudeAt (out, 4000, 1000.0, rate), 0.01 * rms);
}

TEST (PitchCart, SilenceGivesSilence)
{
    for (float c : { 0.0f, 1.0f })
    {
        auto cart = makePrepared<PitchCart> (48000.0f, { 0.7f, 0.3f, c });
        for (float y : run (*cart, std::vector<float> (48000, 0.0f)))
            ASSERT_EQ (y, 0.0f);
    }
}

TEST (PitchCart, OnlyOrbitingGrainsAreRandom)
{
    const auto in = sine (24000, 440.0, 48000.0);

    // Without orbit the grains follow a fixed schedule.
    EXPECT_EQ (run (*makePrepared<PitchCart> (48000.0f, { 0.5f, 0.2f, 0.0f }), in), run (*makePrepared<PitchCart> (48000.0f, { 0.5f, 0.2f, 0.0f }), in));

    // With orbit, each prepare draws a fresh seed for the replay delays.
    EXPECT_NE (run (*makePrepared<PitchCart> (48000.0f, { 0.5f, 0.2f, 1.0f }), in), run (*makePrepared<PitchCart> (48000.0f, { 0.5f, 0.2f, 1.0f }), in));
}

TEST (PitchCart, OrbitKeepsAFinishedGrainWithChanceC)
{
    // While fewer than 40 granules are active, each judgement of a finished grain
    // takes one fresh draw and keeps the grain with chance C. With 30 ms grains
    // (B = 0) one starts every 360 samples, so a block of 64 adds at most one: when
    // every block ends with at most 38 active, every judgement saw 39 or fewer.
    //
    // The kept share is checked to four binomial standard errors, and each case runs
    // long enough that this is at most a twentieth of C: a chance a tenth above or
    // below C lies at least eight standard errors off and fails.
    struct Case { float c; double seconds; };
    const CartProbe::FixedDeviceSeed seed;
    const float rate = 48000.0f;
    const int blockSize = 64;

    for (const Case t : { Case { 0.25f, 140.0 }, Case { 0.5f, 32.0 }, Case { 0.75f, 8.0 } })
    {
        auto cart = makePrepared<PitchCart> (rate, { 0.5f, 0.0f, t.c }, blockSize);
        const auto& pool = cart->getGrainSynth()->getPool();
        const auto blocks = (size_t) (t.seconds * rate) / (size_t) blockSize;
        std::vector<float> block ((size_t) blockSize);
        size_t mostActive = 0;

        for (size_t k = 0; k < blocks; ++k)
        {
            for (size_t i = 0; i < block.size(); ++i)
                block[i] = (float) std::sin (2.0 * M_PI * 311.0 * (double) (k * block.size() + i) / rate);

            cart->process (blockSize, block.data(), block.data());
            mostActive = std::max (mostActive, pool.getActive().size());
        }

        ASSERT_LE (mostActive, 38u) << t.c;

        const double judged = (double) pool.getReleaseCount();
        const double kept = (double) pool.getKeptCount();
        const double p = (double) t.c;
        const double standardError = std::sqrt (p * (1.0 - p) / judged);

        ASSERT_LE (4.0 * standardError, 0.05 * p) << t.c << ": too few judgements, " << judged;
        EXPECT_NEAR (kept / judged, p, 4.0 * standardError) << t.c << ", judged " << judged;
    }
}

namespace
{
    // The grain length at B = 0: 30 ms.
    size_t shortGrain (float rate) { return (size_t) (0.03f * rate); }

    // The drop in octaves at which a grain of length L is first slowed: below it the
    // grain would read fewer than ten samples less than its length.
    double leastDrop (double length) { return std::log2 (length / (length - 10.0)); }

    size_t firstDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return i;
        return a.size();
    }
}

TEST (PitchCart, ShiftsOfLessThanTenSamplesPerGrainAreNotMade)
{
    // A = drop / 2. Just below the least drop the output is exactly the unshifted one;
    // just above it the grains are slowed.
    for (float rate : { 44100.0f, 48000.0f })
    {
        const auto in = sine ((size_t) (rate * 0.2f), 313.0, rate);
        const auto unshifted = run (*makePrepared<PitchCart> (rate, { 0.0f, 0.0f, 0.0f }), in);
        const double a = leastDrop ((double) shortGrain (rate)) / 2.0;

        EXPECT_EQ (run (*makePrepared<PitchCart> (rate, { (float) (0.98 * a), 0.0f, 0.0f }), in), unshifted) << rate;
        EXPECT_LT (firstDifference (run (*makePrepared<PitchCart> (rate, { (float) (1.02 * a), 0.0f, 0.0f }), in), unshifted),
                   shortGrain (rate)) << rate;
    }
}

TEST (PitchCart, DropGlidesOverATenthOfASecond)
{
    // The drop starts at 0 (first block) and then aims at a value whose least-drop
    // crossing comes at 1 - 1/e of the glide: (int) (fs x 0.1) steps, n + 1 of them
    // per block of n. The first slowed grain (grains every quarter of 30 ms) starts
    // in the first block whose drop is past the crossing, and the output leaves the
    // unshifted one as its window opens.
    const float rate = 48000.0f;
    const size_t length = shortGrain (rate), quarter = length / 4;
    const double least = leastDrop ((double) length);
    const double target = least / (1.0 - std::exp (-1.0)) * 1.001;
    const double steps = (double) (int) (rate * 0.1f);

    const auto in = sine (16000, 313.0, rate);
    const auto unshifted = run (*makePrepared<PitchCart> (rate, { 0.0f, 0.0f, 0.0f }), in);
    auto cart = makePrepared<PitchCart> (rate, { 0.0f, 0.0f, 0.0f });
    const auto out = CartProbe::runWithSchedule (*cart, in, [&] (size_t block)
    {
        return CartProbe::Settings { block == 0 ? 0.0f : (float) (target / 2.0), 0.0f, 0.0f };
    });

    size_t firstSlowedGrain = 0;
    for (size_t start = 0;; start += quarter)
    {
        const size_t block = start / 16;
        const double used = block == 0 ? 0.0 : target * (1.0 - std::exp (-(double) (17 * (block - 1) + 1) / steps));
        if (used > least)
        {
            firstSlowedGrain = start;
            break;
        }
    }

    const size_t left = firstDifference (out, unshifted);
    EXPECT_GE (left, firstSlowedGrain);
    EXPECT_LE (left, firstSlowedGrain + 8);   // the window opens from 0
    EXPECT_GT (firstSlowedGrain, 4000u);
}

TEST (PitchCart, DropAndGrainLengthAcrossTheirRanges)
{
    // Grains cut every quarter grain length stay in phase when that step holds whole
    // periods of the input and of the slowed tone: then the output is the slowed tone
    // at the full window sum of 2. A drop of A x 2 octaves, grains of 0.03 + 0.77 B s.
    struct Case { float a, b; double inputPeriod; };
    const Case table[] {
        { 1.0f, 0.5f, 83.0 },    // 19920-sample grains, steps of 60 periods; two octaves down
        { 0.5f, 1.0f, 48.0 },    // 38400-sample grains, 1 kHz; one octave down
        { 0.5f, 0.5f, 83.0 },    // the same grains one octave down
    };

    const float rate = 48000.0f;

    for (const auto& t : table)
    {
        const double ratio = std::pow (2.0, 2.0 * (double) t.a);
        const auto grain = (size_t) ((0.03 + 0.77 * (double) t.b) * rate);
        const auto out = run (*makePrepared<PitchCart> (rate, { t.a, t.b, 0.0f }), sine (grain + 60000, rate / t.inputPeriod, rate));
        const double slowed = rate / t.inputPeriod / ratio;

        EXPECT_NEAR (amplitudeAt (out, grain + 1000, slowed, rate), 2.0, 0.02) << "A " << t.a << ", B " << t.b;
    }
}

TEST (PitchCart, GrainLengthGlidesOverTenMilliseconds)
{
    // A steady input of 1 with no drop: the output is the sum of the grains' Hann
    // windows, 0.5 - 0.5 cos (2 pi t), each over its own length. B steps from 0 to 1
    // after the first block; the length (0.03 + 0.77 B s) glides over (int) (fs x
    // 0.01) steps, n + 1 of them per block of n, and each block's grains take the
    // length of its first step. Grains start every quarter of their length and
    // sound until the sample before their last.
    const float rate = 48000.0f;
    const size_t total = 24000;
    auto cart = makePrepared<PitchCart> (rate, { 0.0f, 0.0f, 0.0f });
    const auto out = CartProbe::runWithSchedule (*cart, std::vector<float> (total, 1.0f), [] (size_t block)
    {
        return CartProbe::Settings { 0.0f, block == 0 ? 0.0f : 1.0f, 0.0f };
    });

    struct Grain { double start, length; };
    std::vector<Grain> grains;
    OnePoleSmoother seconds;
    seconds.reset (0.03, rate, 0.01);
    double next = 0.0;

    for (size_t block = 0; block * 16 < total; ++block)
    {
        seconds.setTarget (block == 0 ? 0.03f : 0.03f + 0.77000004f);
        const float used = seconds.getNext();
        seconds.skip (16);

        const double length = (double) (int) (std::max (0.03f, used) * rate);
        for (; next < 16.0; next += length / 4.0)
            grains.push_back ({ (double) (block * 16) + next, length });
        next -= 16.0;
    }

    for (size_t d = 0; d < total; ++d)
    {
        double sum = 0.0;
        for (const auto& g : grains)
            if (g.start <= (double) d && (double) d + 1.0 <= g.start + g.length)
                sum += 0.5 - 0.5 * std::cos (2.0 * M_PI * ((double) d - g.start) / g.length);

        ASSERT_NEAR (out[d], sum, 2.0e-4) << "sample " << d;
    }
}

TEST (PitchCart, MadeInMemoryAnEarlierCartFilledItPlaysAsAFreshOne)
{
    // The first cart writes its whole store and window memory with nine seconds of loud
    // noise, then gives them back; the next one made takes them again. Its first grains
    // read around the store's end, which a fresh cart holds as silence.
    const CartProbe::FixedDeviceSeed seed;
    const Macros macros { 0.5f, 0.2f, 0.3f };
    const auto in = noise (48000 * 9, 17);
    const std::vector<float> head (in.begin(), in.begin() + 48000);
    StoreMemory::releaseIdle();

    std::vector<float> fresh;
    {
        auto cart = makePrepared<PitchCart> (48000.0f, macros);
        fresh = run (*cart, in);
    }

    const auto taken = StoreMemory::counts().takenFromSystem;
    auto again = makePrepared<PitchCart> (48000.0f, macros);
    EXPECT_EQ (StoreMemory::counts().takenFromSystem, taken);

    const auto out = run (*again, head);
    EXPECT_EQ (std::memcmp (out.data(), fresh.data(), out.size() * sizeof (float)), 0);
}
