// The drive pedal: its transfer curve, its levels for silence and
// full drive, the amount of white noise, and which noise is seeded.

#include "carts/DSOne.h"
#include "dsp/HighPassSVF.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/PinkNoiseGen.h"
#include "dsp/RandomGen.h"
#include "CartProbe.h"
#include "CartTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

using namespace CartTest;

namespace
{
    double mean (const std::vector<float>& y, size_t from)
    {
        double sum = 0.0;
        for (size_t i = from; i < y.size(); ++i)
            sum += y[i];
        return sum / (double) (y.size() - from);
    }

    double deviation (const std::vector<float>& y, size_t from)
    {
        const double m = mean (y, from);
        double sum = 0.0;
        for (size_t i = from; i < y.size(); ++i)
            sum += (y[i] - m) * (y[i] - m);
        return std::sqrt (sum / (double) (y.size() - from));
    }

    // The curve is scaled by 10^0.15 before the line from -1 to +1 is taken away.
    constexpr double scale = 1.4125376;
}

TEST (DSOne, TransferCurvePassesEveryListedSample)
{
    const std::pair<int, float> rows[] {
        { 0, -0.619363f }, { 46, -0.619363f }, { 64, -0.588687f }, { 128, -0.550552f }, { 256, -0.505884f },
        { 512, -0.442448f }, { 768, -0.389230f }, { 1024, -0.336562f }, { 1280, -0.278077f }, { 1536, -0.205959f },
        { 1792, -0.112731f }, { 2048, 0.001554f }, { 2304, 0.133192f }, { 2560, 0.282135f }, { 2816, 0.447326f },
        { 3072, 0.615663f }, { 3328, 0.723463f }, { 3575, 0.751110f }, { 3840, 0.722618f }, { 3968, 0.686610f },
        { 4032, 0.651000f }, { 4049, 0.621974f }, { 4095, 0.621974f },
    };

    const auto& curve = DSOne::getTransferCurve();

    for (const auto& [index, value] : rows)
        EXPECT_EQ (curve[(size_t) index], value) << index;

    // Flat ends, one rising zero crossing just below the middle, the peak at 3575.
    for (size_t i = 0; i <= 46; ++i)
        ASSERT_EQ (curve[i], -0.619363f) << i;

    for (size_t i = 4049; i < 4096; ++i)
        ASSERT_EQ (curve[i], 0.621974f) << i;

    // Smooth: no step much larger than the steepest stretch between two rows.
    float steepest = 0.0f;
    for (size_t k = 1; k < std::size (rows); ++k)
        steepest = std::max (steepest, std::abs (rows[k].second - rows[k - 1].second) / (float) (rows[k].first - rows[k - 1].first));

    int crossings = 0;
    for (size_t i = 1; i < 4096; ++i)
    {
        if (curve[i - 1] < 0.0f && curve[i] >= 0.0f)
        {
            ++crossings;
            EXPECT_GT (i, 1792u);
            EXPECT_LE (i, 2048u);
        }

        ASSERT_LT (std::abs (curve[i] - curve[i - 1]), 1.5f * steepest) << i;
        if (i <= 3575)
            ASSERT_GE (curve[i], curve[i - 1]) << i;
        else
            ASSERT_LE (curve[i], curve[i - 1]) << i;
    }

    EXPECT_EQ (crossings, 1);
}

TEST (DSOne, SilenceSettlesAtTheCurveDeviationAtZero)
{
    // e = 0 looks up shaping[2048] = 1.4125376 x 0.001554; out = that x 1.34 / drive.
    const double atZero = scale * 0.001554;

    for (auto [a, drive] : { std::pair { 0.0f, 1.1939881 }, std::pair { 1.0f, 22.387211 } })
    {
        // C = 1: the 3 kHz tone filter settles within a few hundred samples.
        const auto out = run (*makePrepared<DSOne> (48000.0f, { a, 0.5f, 1.0f }), std::vector<float> (24000, 0.0f));
        const double expected = atZero * 1.34 / drive;   // 0.00246 at A = 0, 0.000131 at A = 1

        // The drive is there from the first block (no glide from 1), so 200 samples in it has settled.
        EXPECT_NEAR (mean (std::vector<float> (out.begin() + 200, out.begin() + 400), 0), expected, expected * 0.01) << a;
        EXPECT_NEAR (mean (out, 1000), expected, expected * 0.002) << a;

        // The pink noise modulates it by a fraction of a percent.
        const double spread = deviation (out, 1000);
        EXPECT_GT (spread, 0.0);
        EXPECT_LT (spread, expected * 0.01) << a;
    }
}

TEST (DSOne, InputsBeyondTheCurveAreClampedToItsEnds)
{
    // A = 1, B = 0: e = 22.4 x 0.5 (1 +- 0.16) lies far above +1. The deviation sticks at
    // shaping[4096] = 1.4125376 x 0.621974 - 1, while e passes: out = 1.34 (x (1 + noise) + dev / drive).
    const double deviationAtTop = scale * 0.621974 - 1.0;
    const auto out = run (*makePrepared<DSOne> (48000.0f, { 1.0f, 0.0f, 1.0f }), std::vector<float> (24000, 0.5f));
    const double expected = 1.34 * (0.5 + deviationAtTop / 22.387211);

    EXPECT_NEAR (mean (out, 2000), expected, 0.002);
}

TEST (DSOne, WhiteNoiseDepthFollowsB)
{
    // For a constant input x the noise term of out is 1.34 x u n drive, u uniform in [-1, 1):
    // a standard deviation of 1.34 x n drive / sqrt 3. The curve's share passes the
    // 100 Hz tone filter (C = 0) and barely moves.
    const float x = 0.1f;

    for (auto [b, amount] : { std::pair { 0.0f, 0.0070794579 }, std::pair { 1.0f, 0.063095734 } })
    {
        const auto out = run (*makePrepared<DSOne> (48000.0f, { 0.0f, b, 0.0f }), std::vector<float> (96000, x));
        const double expected = 1.34 * x * amount * 1.1939881 / std::sqrt (3.0);
        EXPECT_NEAR (deviation (out, 4800), expected, expected * 0.1) << b;
    }
}

TEST (DSOne, PinkNoiseIsSeededAndWhiteNoiseIsNot)
{
    // Silence never reaches the white noise (it multiplies the input): only the pink
    // noise moves the output, and it restarts from its seed at every prepare.
    auto cart = makePrepared<DSOne> (48000.0f, { 0.3f, 1.0f, 0.6f });
    const auto first = run (*cart, std::vector<float> (20000, 0.0f));
    cart->prepare (48000.0f, 16);
    EXPECT_EQ (run (*cart, std::vector<float> (20000, 0.0f)), first);
    EXPECT_EQ (run (*makePrepared<DSOne> (48000.0f, { 0.3f, 1.0f, 0.6f }), std::vector<float> (20000, 0.0f)), first);

    // With a signal, each prepared cart draws its own white noise.
    const std::vector<float> tone (4800, 0.25f);
    EXPECT_NE (run (*makePrepared<DSOne> (48000.0f, { 0.3f, 1.0f, 0.6f }), tone), run (*makePrepared<DSOne> (48000.0f, { 0.3f, 1.0f, 0.6f }), tone));
}

namespace
{
    // The pedal worked out sample by sample from its description, with the same
    // seeds: drive, white noise, the curve's deviation from the line, the tone
    // low-pass (damping 0.4666) on it, the makeup gain and the pink noise through a
    // 60 Hz high-pass at a depth of 10^-2.45.
    struct ReferencePedal
    {
        explicit ReferencePedal (float rate) : fs (rate), hum (rate)
        {
            const auto& curve = DSOne::getTransferCurve();
            const auto scale = (float) std::pow (10.0, 0.15);

            for (int i = 0; i <= 4096; ++i)
                deviation.push_back (curve[(size_t) std::min (i, 4095)] * scale - ((float) i * (2.0f / 4096.0f) - 1.0f));

            deviation.push_back (deviation.back());
            cutoff.reset (20000.0, fs, 0.1);
            drive.reset (1.0, fs, 0.02);
        }

        float lookup (float e) const
        {
            const float p = std::min (4096.0f, std::max (0.0f, 2048.0f * e + 2048.0f));
            const auto i = (size_t) p;
            const float f = p - (float) i;
            return (1.0f - f) * deviation[i] + f * deviation[i + 1];
        }

        void block (Macros m, float* x, int n)
        {
            const double lowDrive = std::pow (10.0, 0.077), highDrive = std::pow (10.0, 1.35);
            const double leastNoise = std::pow (10.0, -2.15), mostNoise = std::pow (10.0, -1.2);
            drive.setTarget ((float) (lowDrive + (highDrive - lowDrive) * (double) m.a));
            const auto noiseAmount = (float) (leastNoise + (mostNoise - leastNoise) * (double) m.b);
            cutoff.setTarget ((float) (100.0 + 2900.0 * (double) m.c));
            const auto pinkAmount = (float) std::pow (10.0, -2.45);
            const auto piOverFs = (float) (M_PI / (double) fs);

            for (int i = 0; i < n; ++i)
            {
                const float a = drive.getNext();
                const float c = a * x[i];
                const float makeup = 1.34f / a;
                const float e = ((white.next() * noiseAmount) * a + 1.0f) * c;
                const double s = lookup (e);

                const double g = HighPassSVF::approximateTan ((double) piOverFs * (double) cutoff.getNext());
                const double k = 0.4666;
                const double hp = (s - (g + k) * s1 - s2) / (g * g + 1.0 + g * k);
                const double bp = hp * g + s1;
                const double lp = bp * g + s2;
                s1 += 2.0 * g * hp;
                s2 += 2.0 * g * bp;

                const float y = (float) lp + e;
                const float h = hum.process (pink.next(), 60.0, 1.0);
                x[i] = (h * pinkAmount + 1.0f) * y * makeup;
            }
        }

        float fs;
        std::vector<float> deviation;
        PinkNoiseGen pink { 666 };
        RandomGen white;
        HighPassSVF hum;
        double s1 = 0.0, s2 = 0.0;
        OnePoleSmoother cutoff, drive;
    };
}

TEST (DSOne, FollowsItsSignalPathWithMacroStepsThatGlide)
{
    // With the random device fixed, the cart and the reference draw the same white
    // noise. The macros visit both ends and the middle of each range, one block after
    // another and then in long holds, so that the drive (20 ms) and cut-off (100 ms)
    // glides and the noise depth's steps show.
    const CartProbe::FixedDeviceSeed seed;
    const Macros steps[] { { 0.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 1.0f }, { 0.5f, 0.5f, 0.5f }, { 1.0f, 0.0f, 0.0f },
                           { 0.0f, 1.0f, 0.5f }, { 0.5f, 0.0f, 1.0f } };

    for (float rate : { 44100.0f, 96000.0f })
    {
        auto in = noise (30000, 7, 0.4f);
        const auto tone = sine (in.size(), 220.0, rate, 0.5);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] += tone[i];

        const auto settingsFor = [&] (size_t block)
        {
            const auto& m = steps[(block / 300) % std::size (steps)];
            return CartProbe::Settings { m.a, m.b, m.c };
        };

        ReferencePedal reference (rate);
        auto expected = in;
        for (size_t start = 0, b = 0; start < in.size(); start += 16, ++b)
        {
            const auto s = settingsFor (b);
            reference.block ({ s.a, s.b, s.c }, expected.data() + start, (int) std::min<size_t> (16, in.size() - start));
        }

        auto cart = makePrepared<DSOne> (rate, steps[0]);
        const auto out = CartProbe::runWithSchedule (*cart, in, settingsFor);

        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR (out[i], expected[i], 2.0e-6 + 2.0e-6 * std::abs (expected[i])) << rate << " Hz, sample " << i;
    }
}

TEST (DSOne, HumFilterPassesThePinkNoiseAbove60Hz)
{
    // Silence in: the output is the settled curve deviation at zero times the makeup,
    // modulated by 1 + 10^-2.45 h, h the pink noise (seed 666) through a 60 Hz
    // high-pass with damping 1. The modulation read back matches that filter's output.
    const float rate = 48000.0f;
    const auto out = run (*makePrepared<DSOne> (rate, { 0.0f, 0.0f, 1.0f }), std::vector<float> (48000, 0.0f));

    PinkNoiseGen pink (666);
    HighPassSVF hum (rate);
    const double level = scale * 0.001554 * 1.34 / 1.1939881;
    const double depth = std::pow (10.0, -2.45);
    double error = 0.0, signal = 0.0;

    for (size_t i = 0; i < out.size(); ++i)
    {
        const double h = hum.process (pink.next(), 60.0, 1.0);
        if (i < 2000)
            continue;
        const double read = ((double) out[i] / level - 1.0) / depth;
        error += (read - h) * (read - h);
        signal += h * h;
    }

    EXPECT_LT (std::sqrt (error / signal), 0.02);
}
