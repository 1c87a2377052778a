// The pitch-tracking all-pass modulator: the impulse's first path through the
// cascade and voice 1, silence, and the detector's dead band.

#include "carts/APMod.h"
#include "dsp/PitchDetectZC2.h"
#include "CartTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace CartTest;

TEST (APMod, ImpulseFirstArrivesThroughVoiceOne)
{
    // Each all-pass section answers an impulse at once with -r; both all-pass delays of
    // a voice pass their input at once (-x, then +x); voice 1's delay is the shortest,
    // floor (fs x 3.5 ms). So the first non-zero sample is atan (0.166 drive (-r)^3) there.
    struct Case { float rate; size_t arrival; };

    for (const auto& [rate, arrival] : { Case { 44100.0f, 154 }, Case { 48000.0f, 168 }, Case { 96000.0f, 336 } })
        for (float c : { 0.0f, 1.0f })
        {
            std::vector<float> impulse (arrival + 8, 0.0f);
            impulse[0] = 1.0f;
            const auto out = run (*makePrepared<APMod> (rate, { 0.4f, 0.6f, c }), impulse);

            const auto t = (float) std::tan (M_PI * 1000.0 / rate);
            const auto r = (float) ((t - 1.0) / (t + 1.0));
            const double drive = 1.0 + 2.0 * c;
            const double expected = std::atan (0.166 * drive * -(double) r * r * r);

            for (size_t i = 0; i < arrival; ++i)
                ASSERT_EQ (out[i], 0.0f) << rate << " Hz, sample " << i;

            EXPECT_NEAR (out[arrival], expected, 1.0e-6) << rate << " Hz";
        }
}

TEST (APMod, SilenceGivesExactSilence)
{
    for (float rate : { 22050.0f, 48000.0f, 192000.0f })
    {
        auto cart = makePrepared<APMod> (rate, { 1.0f, 0.0f, 1.0f });
        for (float y : run (*cart, std::vector<float> (30000, 0.0f)))
            ASSERT_EQ (y, 0.0f);
    }
}

TEST (APMod, DetectorIgnoresCrossingsInsideTheDeadBand)
{
    EXPECT_EQ (PitchDetectZC2::negativeThreshold, (float) -std::pow (10.0, -1.5));

    // A square wave of +-0.03 never counts as negative: the first estimate (20 Hz) stays.
    PitchDetectZC2 quiet (48000.0f, 10.0f, 3000.0f);
    for (int i = 0; i < 48000; ++i)
        quiet.processSample ((i / 100) % 2 == 0 ? 0.03f : -0.03f);

    EXPECT_FLOAT_EQ (quiet.getFrequency(), 20.0f);

    // At +-0.05 the same square wave (a crossing every 100 samples) reads 2 x 48000 / 100.
    PitchDetectZC2 loud (48000.0f, 10.0f, 3000.0f);
    for (int i = 0; i < 48000; ++i)
        loud.processSample ((i / 100) % 2 == 0 ? 0.05f : -0.05f);

    EXPECT_FLOAT_EQ (loud.getFrequency(), 960.0f);
}
