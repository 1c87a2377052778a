// The main filter runs both channels side by side in vector lanes, with its own
// shortcuts (coefficients kept while the signal is quiet, the memories' flush tested
// beside the filter's chain). Each channel must still get, bit for bit, what the
// one-channel loop gives it, in every build this processor can run.

#include "dsp/FilterMS20.h"
#include "dsp/HighPassSVF.h"
#include "dsp/Lanes.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/RMSDetector.h"
#include "engine/MainFilter.h"
#include "engine/WobblecrankAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;

    // Quiet noise, a loud square long enough to lift the level past the threshold
    // (left first, the right channel later and shorter), then silence long enough
    // for the low-pass memories to reach the flush to 0, then noise again.
    std::vector<float> signal (unsigned seed, int loudStart, int loudEnd)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> draw (-1.0f, 1.0f);
        std::vector<float> x (96000, 0.0f);

        for (int i = 0; i < (int) x.size(); ++i)
        {
            if (i >= loudStart && i < loudEnd)
                x[(size_t) i] = (i / 40 % 2 == 0 ? 1.6f : -1.6f) + 0.2f * draw (rng);
            else if (i < 50000 || i >= 86000)
                x[(size_t) i] = 0.3f * draw (rng);
        }

        return x;
    }

    // Cutoffs that move now and then, through both open ends, with the type
    // switched part-way, as automation would.
    float cutoffAt (int i) { return i < 20000 ? 1000.0f : i < 30000 ? 20000.0f : i < 45000 ? 3500.0f : i < 70000 ? 20.0f : 700.0f; }
    int typeAt (int i) { return i < 40000 ? 0 : i < 80000 ? 1 : 0; }

    void expectSameBits (const std::vector<float>& expected, const std::vector<float>& actual, const char* what)
    {
        ASSERT_EQ (expected.size(), actual.size());

        for (size_t i = 0; i < expected.size(); ++i)
            if (std::memcmp (&expected[i], &actual[i], sizeof (float)) != 0)
                FAIL() << what << ", sample " << i << ": " << expected[i] << " vs " << actual[i];
    }

    const int blockSizes[] { 16, 1, 7, 33 };
}

// In the build this processor picks and in the plain one.
TEST (MainFilterLanes, BothChannelsGiveWhatEachGivesAlone)
{
    for (const bool plainOnly : { false, true })
    for (int blockSize : blockSizes)
    {
        SCOPED_TRACE (::testing::Message() << blockSize << (plainOnly ? ", plain build" : ""));
        Lanes::forcePlainPaths (plainOnly);
        WobblecrankAudioProcessor pair, single;
        pair.prepareToPlay (rate, 512);
        single.prepareToPlay (rate, 512);

        auto left = signal (1, 10000, 34000), right = signal (2, 25000, 31000);
        auto expectedLeft = left, expectedRight = right;

        for (int start = 0; start < (int) left.size(); start += blockSize)
        {
            const int n = std::min (blockSize, (int) left.size() - start);
            *pair.filterTypeParam = typeAt (start);
            *single.filterTypeParam = typeAt (start);

            float* both[2] { left.data() + start, right.data() + start };
            pair.applyMainFilter (n, 2, both, cutoffAt (start), 1.0f);
            single.applyMainFilter (n, 0, expectedLeft.data() + start, cutoffAt (start), 1.0f);
            single.applyMainFilter (n, 1, expectedRight.data() + start, cutoffAt (start), 1.0f);
        }

        Lanes::forcePlainPaths (false);
        expectSameBits (expectedLeft, left, "left");
        expectSameBits (expectedRight, right, "right");
    }
}

TEST (MainFilterLanes, EveryBuildGivesWhatThePlainBuildGives)
{
    if (! MainFilterChannels::canRunWithManyRegisters())
        GTEST_SKIP() << "this processor runs only the plain build";

    struct Parts
    {
        RMSDetector detectors[2];
        OnePoleSmoother fades[4];
        FilterMS20 lowPass[2];
        HighPassSVF highPass[2] { HighPassSVF ((float) rate), HighPassSVF ((float) rate) };

        Parts()
        {
            for (int c = 0; c < 2; ++c)
            {
                detectors[c].prepare ((float) rate, 0.25f);
                lowPass[c].prepare ((float) rate);
            }

            for (auto& fade : fades)
                fade.reset (0.0, rate, 0.01);
        }

        MainFilterChannels channels()
        {
            return { detectors[0], detectors[1], fades[0], fades[1], fades[2], fades[3],
                     lowPass[0], lowPass[1], highPass[0], highPass[1] };
        }
    };

    for (int blockSize : blockSizes)
    {
        SCOPED_TRACE (blockSize);
        Parts plain, many;
        std::vector<float> x[2] { signal (3, 10000, 34000), signal (4, 25000, 31000) };
        std::vector<float> y[2] { x[0], x[1] };

        for (int start = 0; start < (int) x[0].size(); start += blockSize)
        {
            const int n = std::min (blockSize, (int) x[0].size() - start);

            // Type and bypass fades on the move now and then.
            for (auto* parts : { &plain, &many })
                for (int f = 0; f < 4; ++f)
                    parts->fades[f].setTarget (typeAt (start + 5000 * f) == 0 ? 0.0f : 1.0f);

            float* a[2] { x[0].data() + start, x[1].data() + start };
            float* b[2] { y[0].data() + start, y[1].data() + start };
            plain.channels().runPlain (n, a, cutoffAt (start), 1.0f);
            many.channels().runWithManyRegisters (n, b, cutoffAt (start), 1.0f);
        }

        expectSameBits (x[0], y[0], "left");
        expectSameBits (x[1], y[1], "right");
    }
}
