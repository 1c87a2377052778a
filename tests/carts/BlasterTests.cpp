#include "carts/Blaster.h"
#include "CartMeasure.h"
#include "CartTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace CartTest;

namespace
{
    // The shaper in double: 1 + 0.7 (y - 1) + (0.786 (y - 1))^5, lowered by up to a
    // half above |y| = 1, times the level factor 1.1 - 0.5 A.
    double shaper (double y, double a)
    {
        const double l = std::min (1.0, std::max (0.0, std::abs (y) - 1.0));
        return (1.0 - 0.5 * l) * (1.1 - 0.5 * a) * (1.0 + 0.7 * (y - 1.0) + std::pow (0.786 * (y - 1.0), 5.0));
    }
}

TEST (Blaster, SilenceGivesTheShaperFloorTimesTheLevel)
{
    // f(0) is about 5.9e-6: 6.49e-6 at level 1.1 (A = 0), 3.54e-6 at level 0.6 (A = 1).
    // (Those values need the shaper's single-precision steps; in double it would be 6.48e-6.)
    struct Case { float a; double expected; };

    for (const auto& c : { Case { 0.0f, 6.49e-6 }, Case { 1.0f, 3.54e-6 } })
    {
        auto cart = makePrepared<Blaster> (48000.0f, { c.a, 0.5f, 0.5f });
        const auto out = run (*cart, constant (4800, 0.0f));

        EXPECT_NEAR (out[0], c.expected, 0.005e-6);

        for (float y : out)
            ASSERT_EQ (y, out[0]);
    }
}

TEST (Blaster, SoundFadesToTheSilenceConstant)
{
    // After the last toggle the offset lives 200 ms and the wow lines hold under
    // 30 ms, so half a second after the sound stops only the constant remains.
    auto cart = makePrepared<Blaster> (48000.0f, { 0.0f, 1.0f, 1.0f });
    auto in = sine (48000, 220.0, 48000.0, 0.8);
    std::fill (in.begin() + 4800, in.end(), 0.0f);
    const auto out = run (*cart, in);

    auto reference = makePrepared<Blaster> (48000.0f, { 0.0f, 1.0f, 1.0f });
    const float floor = run (*reference, constant (1, 0.0f))[0];

    for (size_t i = 4800 + 24000; i < out.size(); ++i)
        ASSERT_EQ (out[i], floor) << i;
}

TEST (Blaster, WithoutTheSubOctaveItIsTheShaperOfTheDrivenInput)
{
    // C = 0: output = f (10^(0.3 B) x) times the level.
    struct Case { float a, b; };

    for (const auto& c : { Case { 0.0f, 0.0f }, Case { 1.0f, 0.0f }, Case { 0.5f, 1.0f }, Case { 0.25f, 0.5f } })
    {
        auto cart = makePrepared<Blaster> (44100.0f, { c.a, c.b, 0.0f });
        const auto in = noise (2000, 3);
        const auto out = run (*cart, in);
        const double gain = std::pow (10.0, 0.3 * c.b);

        for (size_t i = 0; i < in.size(); ++i)
        {
            const double expected = shaper (gain * in[i], c.a);
            ASSERT_NEAR (out[i], expected, 2.0e-6 * std::max (1.0, std::abs (expected))) << i << ", x " << in[i];
        }
    }

    // At y = 1 the shaper gives exactly the level factor.
    auto unity = makePrepared<Blaster> (48000.0f, { 0.3f, 0.0f, 0.0f });
    EXPECT_EQ (run (*unity, constant (4, 1.0f))[3], 1.1f - 0.5f * 0.3f);
}

TEST (Blaster, FullBlendCarriesTheSubOctave)
{
    // C = 1 with a loud 1 kHz sine: the output repeats every two input cycles, not every one.
    auto cart = makePrepared<Blaster> (48000.0f, { 0.0f, 0.0f, 1.0f });
    const auto out = run (*cart, sine (9600, 1000.0, 48000.0, 0.5));

    const double sub = amplitudeAt (out, 4800, 500.0, 48000.0);
    const double fundamental = amplitudeAt (out, 4800, 1000.0, 48000.0);
    EXPECT_GT (sub, 0.05);
    EXPECT_GT (sub, 0.5 * fundamental);

    auto dryCart = makePrepared<Blaster> (48000.0f, { 0.0f, 0.0f, 0.0f });
    EXPECT_LT (amplitudeAt (run (*dryCart, sine (9600, 1000.0, 48000.0, 0.5)), 4800, 500.0, 48000.0), 1.0e-4);
}

namespace
{
    // The curve alone: f(y) = 1 + 0.7 (y - 1) + (0.786 (y - 1))^5, below |y| = 1.
    double curve (double y) { return 1.0 + 0.7 * (y - 1.0) + std::pow (0.786 * (y - 1.0), 5.0); }

    // 20 ms counted from the single-precision constant: 959 samples at 48 kHz.
    int glideSteps (double fs) { return (int) (fs * (double) 0.02f); }
}

TEST (Blaster, LevelAndDriveGlideOverTwentyMilliseconds)
{
    using namespace CartMeasure;

    for (const double fs : { 48000.0, 44100.0 })
    {
        const int n = glideSteps (fs);
        ASSERT_EQ (n, fs == 48000.0 ? 959 : 881);

        // LEAKAGE 0 -> 1 on a constant 1 with C = 0, B = 0: the output is the level itself.
        {
            auto cart = makePrepared<Blaster> ((float) fs, { 0, 0, 0 });
            const auto out = runStep (*cart, constant (20000, 1.0f), { 0, 0, 0 }, { 1, 0, 0 });
            EXPECT_EQ (out[15], 1.1f);
            EXPECT_NEAR (out.back(), 0.6f, 1.0e-6);
            EXPECT_NEAR (samplesToReach (out, 16, 1.1 - 0.5 * settledShare, false), n, 1) << fs;
        }

        // OVERFLOW 0 -> 1 on a constant 0.5: the drive climbs from 1 to 10^0.3.
        {
            const double drive = 1.0 + (std::pow (10.0, 0.3) - 1.0) * settledShare;
            auto cart = makePrepared<Blaster> ((float) fs, { 0, 0, 0 });
            const auto out = runStep (*cart, constant (20000, 0.5f), { 0, 0, 0 }, { 0, 1, 0 });
            EXPECT_NEAR (out[15], 1.1 * curve (0.5), 1.0e-6);
            EXPECT_NEAR (out.back(), 1.1 * curve (0.5 * std::pow (10.0, 0.3)), 1.0e-6);
            EXPECT_NEAR (samplesToReach (out, 16, 1.1 * curve (0.5 * drive), true), n, 1) << fs;
        }
    }
}

TEST (Blaster, ViscosityCrossfadesToTheSubOctaveAndGlides)
{
    using namespace CartMeasure;

    // A constant 0.5: once the divider has settled (its offset dropped after 200 ms) its
    // sub-octave s is a constant, and so is the wow delay's output. With A = 0, B = 0 the
    // output is 1.1 f ((1 - C) 0.5 + C s): s is read back from the output at C = 1.
    const int settle = 16000;
    auto full = makePrepared<Blaster> (48000.0f, { 0, 0, 1 });
    const auto fullOut = run (*full, constant ((size_t) settle, 0.5f));
    const double s = invertIncreasing (curve, fullOut.back() / 1.1, -1.0, 1.0);
    ASSERT_GT (std::abs (s - 0.5), 0.2);

    // The middle of the knob is the middle of the crossfade.
    auto half = makePrepared<Blaster> (48000.0f, { 0, 0, 0.5f });
    EXPECT_NEAR (run (*half, constant ((size_t) settle, 0.5f)).back(), 1.1 * curve (0.25 + 0.5 * s), 2.0e-6);

    // A step of C from 0 to 1 after the divider has settled glides with 20 ms.
    auto cart = makePrepared<Blaster> (48000.0f, { 0, 0, 0 });
    const auto out = runStep (*cart, constant ((size_t) settle + 4000, 0.5f), { 0, 0, 0 }, { 0, 0, 1 }, settle);
    EXPECT_NEAR (out[(size_t) settle - 1], 1.1 * curve (0.5), 1.0e-6);
    const double level = 1.1 * curve (0.5 + settledShare * (s - 0.5));
    EXPECT_NEAR (samplesToReach (out, settle, level, s > 0.5), glideSteps (48000.0), 1);
}

TEST (Blaster, SubOctaveCarriesTheWowEchoes)
{
    // C = 1: the output is the wow delay's: half the sub-octave plus a quarter from each
    // line. Soon after a 10 ms burst the divider gives a constant (half its held offset;
    // its Hilbert filter rings on for a little while), so the output keeps changing only
    // while the lines still play the burst back: line 2 ends its echo 517 samples later.
    auto cart = makePrepared<Blaster> (48000.0f, { 0, 0, 1 });
    auto in = sine (2400, 1000.0, 48000.0, 0.5);
    std::fill (in.begin() + 480, in.end(), 0.0f);
    const auto out = run (*cart, in);

    int lastChange = 0;
    for (int i = 481; i < 2400; ++i)
        if (out[(size_t) i] != out[(size_t) i - 1])
            lastChange = i;

    EXPECT_GE (lastChange, 480 + 517);
    EXPECT_LE (lastChange, 480 + 517 + 100);

    // Within the echo the output moves by about as much as the burst itself.
    float lowest = out[600], highest = out[600];
    for (size_t i = 600; i < 990; ++i)
    {
        lowest = std::min (lowest, out[i]);
        highest = std::max (highest, out[i]);
    }
    EXPECT_GT (highest - lowest, 0.2f);
}

TEST (Blaster, ViscosityIsTheShareOfTheSubOctave)
{
    // A fresh divider's first comparator reading is low (chain B's first output is the
    // input times the product of its coefficients, about 0.087), so the toggle rises at
    // once and captures the input as the offset: the first sub-octave sample is
    // 0.5 (-x + x) = 0, and the wow lines still read silence. The first output is
    // therefore 1.1 f ((1 - C) x) with A = 0, B = 0.
    for (const float c : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        for (const float x : { 0.5f, -0.6f, 0.3f })
        {
            auto cart = makePrepared<Blaster> (48000.0f, { 0, 0, c });
            EXPECT_NEAR (run (*cart, constant (1, x))[0], 1.1 * curve ((1.0 - c) * x), 2.0e-6) << "C " << c << ", x " << x;
        }
}
