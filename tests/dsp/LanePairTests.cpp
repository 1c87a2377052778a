// The two-channel paths run two filters in the lanes of one vector. Each lane must
// give exactly what the one-channel code gives: compared bit for bit, on signals
// that reach the flush-to-zero, NaN and coefficient-change paths.

#include "dsp/CrossoverLR.h"
#include "dsp/EllipticalBrickwall.h"
#include "dsp/FilterMS20.h"
#include "dsp/HighPassSVF.h"
#include "dsp/Lanes.h"
#include "EveryBuild.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
    // Noise, a loud burst, then silence long enough for the memories to decay to 0.
    std::vector<float> signal (unsigned seed)
    {
        // A fixed seed makes every run draw the same samples, and the two channels get different
        // seeds so the two lanes never carry identical input.
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> draw (-1.0f, 1.0f);
        // Only the first 2000 of 6000 samples are filled, so the trailing 4000 zeros give the
        // filter memories time to decay through denormals into the flush-to-zero path.
        std::vector<float> x (6000, 0.0f);

        // Samples 1001 to 1099 are scaled by 8, giving a range of ±8; all others stay within ±0.5.
        for (size_t i = 0; i < 2000; ++i)
            x[i] = draw (rng) * (i > 1000 && i < 1100 ? 8.0f : 0.5f);

        return x;
    }

    void expectSameBits (const std::vector<float>& expected, const std::vector<float>& actual)
    {
        // A failed ASSERT here returns only from this helper, not from the calling test; the
        // failure is still recorded.
        ASSERT_EQ (expected.size(), actual.size());

        // memcmp compares bit patterns, so -0.0 and +0.0 count as different and identical NaNs
        // count as equal, which operator== would get wrong both ways; FAIL() stops at the first
        // differing sample.
        for (size_t i = 0; i < expected.size(); ++i)
            if (std::memcmp (&expected[i], &actual[i], sizeof (float)) != 0)
                FAIL() << "sample " << i << ": " << expected[i] << " vs " << actual[i];
    }
}

TEST (LanePairs, CrossoverPairEqualsTwoSingleCrossovers)
{
    // The filters are built inside the lambda, so each call of inEveryBuild starts from fresh
    // state.
    inEveryBuild ([&]
    {
        const auto left = signal (1), right = signal (2);
        // The two channels use different crossover frequencies so that a swap of lanes would show.
        CrossoverLR singleA (48000, 120.0f, 3000.0f), singleB (48000, 300.0f, 9000.0f);
        CrossoverLR pairA (48000, 120.0f, 3000.0f), pairB (48000, 300.0f, 9000.0f);
        // Bands 0 to 2 are low, mid and high of channel A; bands 3 to 5 are the same for channel
        // B.
        std::vector<float> expected[6], actual[6];

        // 6000 is a multiple of 16, so every block is full.
        for (size_t start = 0; start < left.size(); start += 16)
        {
            // Frequencies that move now and then, as automation moves them.
            const float shift = (float) (start / 512) * 7.0f;
            // Single and pair filters get the same frequencies before each 16-sample block. With
            // integer division the shift steps by 7 Hz every 512 samples, so at start 1024 the low
            // crossover of channel A is 134 Hz.
            singleA.setFrequencies (120.0f + shift, 3000.0f);
            pairA.setFrequencies (120.0f + shift, 3000.0f);
            singleB.setFrequencies (300.0f, 9000.0f - shift);
            pairB.setFrequencies (300.0f, 9000.0f - shift);

            float bands[6][16];

            for (size_t i = start; i < start + 16; ++i)
            {
                float lo, mid, hi;
                singleA.process (left[i], lo, mid, hi);
                expected[0].push_back (lo), expected[1].push_back (mid), expected[2].push_back (hi);
                singleB.process (right[i], lo, mid, hi);
                expected[3].push_back (lo), expected[4].push_back (mid), expected[5].push_back (hi);
            }

            // The pair processes the whole block at once, while the single filters above went
            // sample by sample.
            CrossoverLR::processPair (pairA, pairB, 16, left.data() + start, right.data() + start,
                                      bands[0], bands[1], bands[2], bands[3], bands[4], bands[5]);

            for (int b = 0; b < 6; ++b)
                actual[b].insert (actual[b].end(), bands[b], bands[b] + 16);
        }

        for (int b = 0; b < 6; ++b)
            expectSameBits (expected[b], actual[b]);
    });
}

// The build for more registers against the plain one, over the same frequency moves.
TEST (LanePairs, CrossoverBuildsAgree)
{
    // This test needs no inEveryBuild, because it compares two builds directly.
    const auto left = signal (7), right = signal (8);
    CrossoverLR plainA (44100, 120.0f, 3000.0f), plainB (44100, 300.0f, 9000.0f);
    CrossoverLR chosenA (44100, 120.0f, 3000.0f), chosenB (44100, 300.0f, 9000.0f);

    for (size_t start = 0; start < left.size(); start += 16)
    {
        // The shift steps by 11 Hz every 400 samples; at start 4800 it is 132, moving channel B's
        // upper crossover to 8868 Hz.
        const float shift = (float) (start / 400) * 11.0f;

        for (auto* c : { &plainA, &chosenA })
            c->setFrequencies (120.0f + shift, 3000.0f);

        for (auto* c : { &plainB, &chosenB })
            c->setFrequencies (300.0f, 9000.0f - shift);

        float expected[6][16], actual[6][16];
        // The plain build is the reference. Blocks are compared one at a time, so a reported index
        // is relative to the block, from 0 to 15.
        CrossoverLR::processPairPlain (plainA, plainB, 16, left.data() + start, right.data() + start,
                                       expected[0], expected[1], expected[2], expected[3], expected[4], expected[5]);
        CrossoverLR::processPair (chosenA, chosenB, 16, left.data() + start, right.data() + start,
                                  actual[0], actual[1], actual[2], actual[3], actual[4], actual[5]);

        for (int b = 0; b < 6; ++b)
            expectSameBits (std::vector<float> (expected[b], expected[b] + 16), std::vector<float> (actual[b], actual[b] + 16));
    }
}

TEST (LanePairs, BrickwallPairEqualsTwoSingleFilters)
{
    inEveryBuild ([&]
    {
        const auto left = signal (3), right = signal (4);

        for (double rate : { 44100.0, 96000.0 })
        {
            EllipticalBrickwall singleA (rate, 1), singleB (rate, 1), pairA (rate, 1), pairB (rate, 1);
            // actual starts as a copy of the input because processPair runs in place below, with
            // the same pointers for input and output.
            std::vector<float> expected[2], actual[2] { left, right };

            // 6000 = 461 × 13 + 7, so the last run is only 7 samples long.
            for (size_t start = 0; start < left.size(); start += 13)
            {
                const int n = (int) std::min<size_t> (13, left.size() - start);
                // The first start at or past 3000 is 3003, where the edge jumps from 2 to 500.
                const float edge = start < 3000 ? 2.0f : 500.0f;   // one change of edge on the way

                for (int i = 0; i < n; ++i)
                {
                    expected[0].push_back (singleA.process (left[start + (size_t) i], edge));
                    expected[1].push_back (singleB.process (right[start + (size_t) i], edge));
                }

                // Passing true filters both channels, as the next test shows by contrast with
                // false.
                EllipticalBrickwall::processPair (pairA, pairB, n, actual[0].data() + start, actual[1].data() + start,
                                                  actual[0].data() + start, actual[1].data() + start, edge, true);
            }

            expectSameBits (expected[0], actual[0]);
            expectSameBits (expected[1], actual[1]);
        }
    });
}

// The wider builds put the five sections of both channels in fewer, wider vectors.
TEST (LanePairs, BrickwallBuildsEqualThePlainBuild)
{
    using Kernel = EllipticalBrickwall::Kernel;
    // Only builds the machine supports are added; if it supports neither, the loop below has
    // nothing to compare.
    std::vector<Kernel> builds;

    if (Lanes::hasWideVectors())
        builds.push_back (Kernel::wide);

    if (Lanes::hasManyRegisters())
        builds.push_back (Kernel::wideManyRegisters);

    const auto left = signal (7), right = signal (8);

    for (const auto build : builds)
    {
        for (const bool both : { true, false })
        {
            EllipticalBrickwall plainA (48000.0, 1), plainB (48000.0, 1), wideA (48000.0, 1), wideB (48000.0, 1);
            // Both sides start from copies of the input because each call filters in place.
            std::vector<float> expected[2] { left, right }, actual[2] { left, right };
            size_t start = 0;

            // Runs of every length from 1 (shorter than the wavefront) to 23, and edges that move.
            for (int n = 1; start < left.size(); n = n % 23 + 1)
            {
                // The last run is cut to whatever samples remain.
                const int count = (int) std::min<size_t> ((size_t) n, left.size() - start);
                // The edge holds at 2 below 1500, then ramps in 300 Hz steps every 200 samples (at
                // start 2000 it is 3002), and from 4000 on it is 9000.
                const float edge = start < 1500 ? 2.0f : (start < 4000 ? 2.0f + (float) (start / 200) * 300.0f : 9000.0f);

                EllipticalBrickwall::processPair (plainA, plainB, count, expected[0].data() + start, expected[1].data() + start,
                                                  expected[0].data() + start, expected[1].data() + start, edge, both, Kernel::plain);
                EllipticalBrickwall::processPair (wideA, wideB, count, actual[0].data() + start, actual[1].data() + start,
                                                  actual[0].data() + start, actual[1].data() + start, edge, both, build);
                // start advances by the clipped count, so every sample is processed exactly once.
                start += (size_t) count;
            }

            expectSameBits (expected[0], actual[0]);

            // With both false the second channel must come out bit for bit equal to its input.
            if (both)
                expectSameBits (expected[1], actual[1]);
            else
                expectSameBits (right, actual[1]);   // a single filter leaves the other channel alone
        }
    }
}

TEST (LanePairs, MainFilterPairsEqualTwoSingleFilters)
{
    // These are non-const copies so that a NaN can be written into one of them.
    auto left = signal (5), right = signal (6);
    left[300] = std::numeric_limits<float>::quiet_NaN();   // the SVF's NaN guard, one lane only

    // Each filter is prepared for the rate before it processes anything.
    FilterMS20 lowA, lowB, pairLowA, pairLowB;
    for (auto* f : { &lowA, &lowB, &pairLowA, &pairLowB })
        f->prepare (44100.0f);

    HighPassSVF highA (44100.0f), highB (44100.0f), pairHighA (44100.0f), pairHighB (44100.0f);
    std::vector<float> expected[4], actual[4];

    {
        // The pairs wrap pairLowA/B and pairHighA/B and live only in this block, which closes
        // before the state checks after the loop.
        FilterMS20::Pair lowPair (pairLowA, pairLowB);
        HighPassSVF::Pair highPair (pairHighA, pairHighB);

        for (size_t i = 0; i < left.size(); ++i)
        {
            // Cutoffs and resonances that change every few samples, differently per lane.
            const double cutA = 200.0 + (double) (i / 7 % 50) * 300.0, cutB = 15000.0 - (double) (i / 5 % 40) * 350.0;
            // resA switches between 1.0 and 1.13333 every 450 samples, and resB cycles through
            // 1.0, 1.05 and 1.10 sample by sample. The cutoffs step every 7 and 5 samples: at i =
            // 70, cutA is 3200 and cutB is 10100.
            const double resA = i % 900 < 450 ? 1.0 : 1.13333, resB = 1.0 + (double) (i % 3) * 0.05;

            expected[0].push_back (lowA.process (left[i], cutA, resA));
            expected[1].push_back (lowB.process (right[i], cutB, resB));
            expected[2].push_back (highA.process (left[i], cutA, resA));
            expected[3].push_back (highB.process (right[i], cutB, resB));

            // Index 0 of each result is lane A (left) and index 1 is lane B (right), matching the
            // single filters' order.
            const auto low = lowPair.process (left[i], right[i], cutA, cutB, resA, resB);
            const auto high = highPair.process (left[i], right[i], cutA, cutB, resA, resB);
            actual[0].push_back (low[0]);
            actual[1].push_back (low[1]);
            actual[2].push_back (high[0]);
            actual[3].push_back (high[1]);
        }
    }

    // Each of the four streams covers all 6000 samples, including the NaN at 300 in lane A only.
    for (int k = 0; k < 4; ++k)
        expectSameBits (expected[k], actual[k]);

    // The memories written back at the end of the pair carry on identically.
    expectSameBits ({ lowB.process (0.5f, 1000.0, 1.0), highA.process (0.5f, 1000.0, 1.0) },
                    { pairLowB.process (0.5f, 1000.0, 1.0), pairHighA.process (0.5f, 1000.0, 1.0) });
}
