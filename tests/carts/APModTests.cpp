// The pitch-tracking all-pass modulator: the impulse's first path through the
// cascade and voice 1, silence, and the detector's dead band.

#include "carts/APMod.h"
#include "dsp/PitchDetectZC2.h"
#include "CartProbe.h"
#include "CartTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace CartTest;
using CartProbe::Settings;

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

namespace
{
    // The cart worked out sample by sample in the plainest way, straight from its
    // description: three all-pass sections, the sawtooth sweep, six voices of two
    // comb all-passes and a delay each, fed in a chain, voice 6 back into voice 1.
    struct VoiceTable { double firstMs, secondMs, delayMs, weight, feed; };

    constexpr VoiceTable voiceTable[] {
        { 1.5, 1.99, 3.5, 0.166, 0.35 },
        { 0.79, 5.97, 3.7, 0.166, 0.25 },
        { 0.9361, 1.4, 3.9, 0.266, 0.2 },
        { 5.1, 1.1, 4.1, 0.166, 0.1 },
        { 3.27, 3.57, 4.3, 0.166, 0.1 },
        { 4.79, 2.92, 4.57, 0.166, 0.0 },
    };

    // v[k] = x[k] + g v[k - L]; out = v[k - L] - x[k].
    struct CombAllpass
    {
        CombAllpass (double fs, double ms) : stored ((size_t) (fs * (double) (float) ms / 1000.0), 0.0f) {}

        float process (float x)
        {
            const float g = (float) ((std::sqrt (5.0) - 1.0) * 0.5);
            const float a = stored[position];
            stored[position] = x + g * a;
            position = (position + 1) % stored.size();
            return a - x;
        }

        std::vector<float> stored;
        size_t position = 0;
    };

    struct Line
    {
        explicit Line (size_t d) : ring (d, 0.0f) {}
        float next() const { return ring[position]; }   // the value written d samples ago
        float process (float u)
        {
            const float w = ring[position];
            ring[position] = u;
            position = (position + 1) % ring.size();
            return w;
        }

        std::vector<float> ring;
        size_t position = 0;
    };

    struct ReferenceVoice
    {
        ReferenceVoice (double fs, const VoiceTable& t)
            : first (fs, t.firstMs), second (fs, t.secondMs),
              line ((size_t) std::floor (fs * (double) (float) t.delayMs / 1000.0)),
              weight ((float) t.weight), feed ((float) t.feed)
        {
        }

        CombAllpass first, second;
        Line line;
        float weight, feed;
    };

    struct ReferenceAPMod
    {
        explicit ReferenceAPMod (double rate) : fs (rate), detector ((float) rate, 10.0f, 3000.0f)
        {
            const auto t = (float) std::tan (M_PI * 1000.0 / fs);
            r = (float) (((double) t - 1.0) / ((double) t + 1.0));

            for (const auto& v : voiceTable)
                voices.emplace_back (fs, v);
        }

        void block (Settings s, float* samples, int n)
        {
            const float sweepHz = (float) (0.5 + 799.5 * (double) s.a);
            const auto m = (float) (0.0666 + 0.9334 * (double) s.b);
            const auto drive = (float) (1.0 + 2.0 * (double) s.c);
            const double increment = (double) (sweepHz / (float) fs);

            for (int i = 0; i < n; ++i)
            {
                const float x = samples[i];
                detector.processSample (x);
                const float tracked = detector.getFrequency();
                const float centre = (1.0f - m) * ((float) phase * tracked) + m * tracked;
                const auto f = (float) (std::cos (2.0 * M_PI * phase) + (double) centre);
                const float c = (float) -std::cos (2.0 * M_PI * (double) f / fs) * (float) (1.0 - (double) r);

                float v = x;
                for (auto& st : stages)
                {
                    const float y = (((st.x1 * c - r * v) + st.x2) - st.y1 * c) + r * st.y2;
                    st.x2 = st.x1; st.x1 = v; st.y2 = st.y1; st.y1 = y; v = y;
                }

                phase += increment;
                if (phase >= 1.0)
                    phase -= 1.0;

                float sum = 0.0f;
                float carry = 0.1f * voices.back().line.next();

                for (auto& voice : voices)
                {
                    const float u = voice.second.process (voice.first.process (v + carry));
                    const float w = voice.line.process (u);
                    sum += std::atan (voice.weight * drive * w);
                    carry = (float) ((double) w * phase * (double) voice.feed);
                }

                samples[i] = (float) sum;
            }
        }

        struct Section { float x1 = 0, x2 = 0, y1 = 0, y2 = 0; };
        double fs;
        float r;
        double phase = 0.0;
        Section stages[3];
        PitchDetectZC2 detector;
        std::vector<ReferenceVoice> voices;
    };

    std::vector<float> referenceRun (double fs, std::vector<float> x, const std::function<Settings (size_t)>& settingsFor)
    {
        ReferenceAPMod model (fs);

        for (size_t start = 0, b = 0; start < x.size(); start += 16, ++b)
            model.block (settingsFor (b), x.data() + start, (int) std::min<size_t> (16, x.size() - start));

        return x;
    }

    double largestDifference (const std::vector<float>& a, const std::vector<float>& b, size_t& where)
    {
        double worst = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs ((double) a[i] - (double) b[i]) > worst)
            {
                worst = std::abs ((double) a[i] - (double) b[i]);
                where = i;
            }
        return worst;
    }
}

TEST (APMod, ImpulseResponseFollowsEveryVoiceFeedAndTheGlobalFeedback)
{
    // An impulse leaves the detector at its first estimate (20 Hz): the response shows
    // each voice arriving after its own delay with its own weight, then the chain's
    // feeds (scaled by the sweep's phase) and voice 6 coming back into voice 1.
    const Settings table[] { { 0.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 1.0f }, { 0.5f, 0.0f, 0.5f },
                             { 1.0f, 0.0f, 0.0f }, { 0.3f, 1.0f, 1.0f } };

    for (double rate : { 44100.0, 48000.0 })
        for (const auto& s : table)
        {
            std::vector<float> impulse (6000, 0.0f);
            impulse[0] = 1.0f;
            const auto schedule = [s] (size_t) { return s; };
            const auto expected = referenceRun (rate, impulse, schedule);
            auto cart = makePrepared<APMod> ((float) rate, { s.a, s.b, s.c });
            const auto out = CartProbe::runWithSchedule (*cart, impulse, schedule);

            size_t where = 0;
            EXPECT_LT (largestDifference (out, expected, where), 1.0e-5)
                << rate << " Hz, A " << s.a << " B " << s.b << " C " << s.c << ", sample " << where;
        }
}

TEST (APMod, TrackedToneAndMacroStepsAtBlockBoundaries)
{
    // A tone the detector follows puts the sections on its frequency (B) or sweeps
    // them up to it (A); the macros step from block to block without smoothing. The
    // tone moves from 1.3 kHz to 1.6 and 4 kHz, whose crossings come sooner than
    // the 3 kHz limit's (int) (fs / 3000) samples allow, and to a 5 Hz square wave
    // (tracked no lower than 10 Hz).
    for (double rate : { 44100.0, 48000.0 })
    {
        auto tone = sine (24000, 1300.0, rate, 0.6);
        for (double hz : { 1600.0, 4000.0 })
        {
            const auto high = sine (12000, hz, rate, 0.6);
            tone.insert (tone.end(), high.begin(), high.end());
        }

        for (size_t i = 0; i < 24000; ++i)
            tone.push_back (std::fmod ((double) i * 5.0 / rate, 1.0) < 0.5 ? 0.5f : -0.5f);

        const auto schedule = [] (size_t block) -> Settings
        {
            const Settings steps[] { { 0.2f, 0.0f, 0.0f }, { 1.0f, 0.5f, 1.0f }, { 0.0f, 1.0f, 0.3f }, { 0.7f, 0.1f, 0.8f } };
            return steps[(block / 200) % 4];
        };

        const auto expected = referenceRun (rate, tone, schedule);
        auto cart = makePrepared<APMod> ((float) rate, { 0.2f, 0.0f, 0.0f });
        const auto out = CartProbe::runWithSchedule (*cart, tone, schedule);

        size_t where = 0;
        EXPECT_LT (largestDifference (out, expected, where), 1.0e-5) << rate << " Hz, sample " << where;
        EXPECT_GT (amplitudeAt (out, 4000, 1300.0, rate), 0.05);
    }
}
