// The drive pedal: its transfer curve, its levels for silence and
// full drive, the amount of white noise, and which noise is seeded.

#include "carts/DSOne.h"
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
