// The Pitch cart's grain player with calls of any length. A finished granule that
// orbits gets a start up to 100 samples into the block; late in a long block that
// start has already passed, so it finishes again at once. Judged again and again
// at one sample, it would keep the call busy until a draw rounds to exactly 100.

#include "carts/PitchCart.h"
#include "dsp/RandomGen.h"
#include "dsp/grain/Synth.h"
#include "CartTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace CartTest;

namespace
{
    // The grain draws come from the random device; a fixed seed stands in for it.
    struct FixedDeviceSeed
    {
        FixedDeviceSeed() { RandomGen::deviceSeedForTests = 0x5eed1234u; }
        ~FixedDeviceSeed() { RandomGen::deviceSeedForTests = 0; }
    };

    constexpr unsigned long long poolSize = 200;
}

TEST (PitchCartBlockLength, LongCallsJudgeEachGranuleAtMostOncePerSample)
{
    FixedDeviceSeed seed;

    // 30 ms grains at 8 kHz are 240 samples; every finished grain orbits while
    // fewer than 40 are active.
    auto cart = makePrepared<PitchCart> (8000.0f, { 0.5f, 0.0f, 1.0f });
    const auto* synth = cart->getGrainSynth();
    ASSERT_NE (synth, nullptr);

    const int blockSize = 2048;
    auto signal = noise ((size_t) blockSize * 8, 21, 0.5f);

    for (size_t start = 0; start < signal.size(); start += (size_t) blockSize)
    {
        const auto before = synth->getPool().getReleaseCount();
        cart->process (blockSize, signal.data() + start, signal.data() + start);
        const auto releases = synth->getPool().getReleaseCount() - before;

        // Each active granule is judged at most once per sample, and no more are active than the pool holds.
        EXPECT_LE (releases, poolSize * (unsigned long long) blockSize) << "block at " << start;
    }

    // The case that used to spin: granules kept at a sample whose drawn start had passed.
    EXPECT_GT (synth->getPlayer().keptBeyondSample, 0u);

    for (float y : signal)
        ASSERT_TRUE (std::isfinite (y));
}

TEST (PitchCartBlockLength, CallsOfSixteenOrFewerNeverWaitAKeptGranule)
{
    // Where the rule for kept granules never takes effect, the player renders what
    // it always did. The engine calls carts with at most 16 samples.
    FixedDeviceSeed seed;

    for (float rate : { 8000.0f, 44100.0f, 48000.0f })
        for (float c : { 0.5f, 1.0f })
        {
            auto cart = makePrepared<PitchCart> (rate, { 0.5f, 0.0f, c });
            auto signal = noise ((size_t) (rate * 2.0f), 22, 0.5f);
            const int sizes[] { 16, 1, 7, 16, 13, 16, 3 };

            for (size_t start = 0, k = 0; start < signal.size(); ++k)
            {
                const int n = std::min (sizes[k % 7], (int) (signal.size() - start));
                cart->process (n, signal.data() + start, signal.data() + start);
                start += (size_t) n;
            }

            EXPECT_EQ (cart->getGrainSynth()->getPlayer().keptBeyondSample, 0u) << rate << " Hz, C " << c;
            EXPECT_GT (cart->getGrainSynth()->getPool().getReleaseCount(), 0u);
        }
}
