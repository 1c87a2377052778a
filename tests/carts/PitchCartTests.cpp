// The granular pitch shifter as a whole: gain of the overlapping grains, the
// octave shift, silence and the randomness of orbiting grains.

#include "carts/PitchCart.h"
#include "CartTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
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
