// Properties every effect cart shares: silence, block-size independence, a fresh
// state after prepare, and bounded finite output for full-scale input at any rate.

#include "carts/APMod.h"
#include "carts/BitBoy.h"
#include "carts/Blaster.h"
#include "carts/DESCart.h"
#include "carts/DSOne.h"
#include "carts/GutCut.h"
#include "carts/IM.h"
#include "carts/JitterCart.h"
#include "carts/MonkeyCart.h"
#include "carts/PitchCart.h"
#include "carts/Smoothie.h"
#include "carts/Supervoid.h"
#include "carts/TiltCart.h"
#include "CartProbe.h"
#include "CartTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

using namespace CartTest;

namespace
{
    struct Kind
    {
        std::string name;
        std::function<std::unique_ptr<HardCart>()> create;
        float bound;   // largest |output| for |input| <= 1, derived from the cart's curves
        bool silentInSilence = true;
        bool deterministic = true;   // no random-device seeds
        float blockSizeTolerance = 0.0f;
    };

    template <typename Cart>
    Kind kind (float bound)
    {
        return { Cart::getParameterNames()[0], [] { return std::unique_ptr<HardCart> (new Cart()); }, bound };
    }

    Kind notSilent (Kind k)
    {
        k.silentInSilence = false;
        return k;
    }

    Kind random (Kind k)
    {
        k.deterministic = false;
        return k;
    }

    // Overlapping grains are summed in the order of the active list, which a grain
    // released before another starts reorders: block boundaries move the last bits.
    Kind summedInBlockOrder (Kind k)
    {
        k.blockSizeTolerance = 1.0e-6f;
        return k;
    }

    const std::vector<Kind>& kinds()
    {
        static const std::vector<Kind> all {
            // 2.5 / D times the soft clip, whose peak is 1.0483.
            kind<BitBoy> (2.5f * 1.0483f),
            // Weight up to 100 on the mirrored signal: two rectifier blends of at most
            // atan (2) = 1.1071, each blocker at most doubling, mirroring never growing a
            // sample, 6 dB of gain; plus 99 times the dry input.
            kind<GutCut> (99.0f + 100.0f * 4.0f * 1.1071f * 1.9953f),
            // The sub-octave and wow paths never exceed full scale, so |y| <= 1.9953; the
            // shaper's worst case is f (-2) = -74.06, halved, at level 1.1.
            notSilent (kind<Blaster> (0.5f * 1.1f * 74.06f)),
            // Sign +1 or -1 scales by at most 3.02, the envelope square adds at most sqrt 2,
            // the output level is at most 1.
            kind<Supervoid> (3.02f + 1.4143f),
            // Reads interpolate between stored input samples.
            kind<TiltCart> (1.0f),
            // Each Hilbert chain's impulse response sums to under 5.61 (A) and 4.96 (B) in
            // magnitude, so the amplitude stays below 7.49; the fold output is at most
            // k + (1 - k) |y| with k >= 1 / 3.14159.
            kind<IM> (1.0f / 3.14159f + (1.0f - 1.0f / 3.14159f) * 7.49f),
            // At most b |D| + (1 - b) D / S, and D <= S for |x| <= 1.
            kind<MonkeyCart> (1.0f + 1.0e-6f),
            // Both stages are convex blends of curve values, at most 0.9862 (curve 1b's
            // table); the DC blocker at most doubles: |y| <= |v| + (1 - R) sum R^k |v|.
            kind<Smoothie> (2.0f * 0.9862f),
            // Six arctangents.
            kind<APMod> (6.0f * 1.5707964f),
            // Reads interpolate between stored input samples.
            kind<JitterCart> (1.0f),
            // 1.34 e / drive with |e| <= (1 + 0.0631 x 22.39) drive, plus the curve deviation
            // (at most 0.126) through the tone filter (gain under 3) times the makeup (at
            // most 1.122), all times 1 + 0.0073 of pink modulation.
            notSilent (random (kind<DSOne> (1.0073f * (1.34f * 2.413f + 0.126f * 3.0f * 1.122f)))),
            // Every curve stays within +-1; the DC blocker at most doubles.
            kind<DESCart> (2.0f),
            // Each playing granule adds a Hann-weighted cubic read, at most 1.5 for inputs
            // within +-1; orbits stop at 40 active granules and new grains add about five.
            summedInBlockOrder (random (kind<PitchCart> (46.0f * 1.5f))),
        };
        return all;
    }

    std::unique_ptr<HardCart> prepared (const Kind& k, float rate, Macros m)
    {
        auto cart = k.create();
        cart->prepare (rate, 16);
        setMacros (*cart, m);
        return cart;
    }

    // Noise, a low sine and full-scale steps of both signs, one after the other.
    std::vector<float> mixedSignal (float rate, size_t n)
    {
        auto s = noise (n, 1234);
        const auto low = sine (n, 55.0, rate);

        for (size_t i = n / 3; i < 2 * n / 3; ++i)
            s[i] = low[i];

        for (size_t i = 2 * n / 3; i < n; ++i)
            s[i] = ((i / 997) % 2 == 0) ? 1.0f : -1.0f;

        return s;
    }

    const float rates[] { 22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f };

    const Macros extremes[] {
        { 0.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 1.0f }, { 1.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f },
        { 0.0f, 0.0f, 1.0f }, { 0.0f, 1.0f, 1.0f }, { 1.0f, 0.0f, 1.0f }, { 1.0f, 1.0f, 0.0f },
        { 0.5f, 0.5f, 0.5f },
    };
}

TEST (EffectCarts, SilenceGivesSilence)
{
    // The Blaster's shaper and the DSOne's curve leave a small constant in silence
    // (tested with the carts).
    for (const auto& k : kinds())
        for (float rate : { 44100.0f, 96000.0f })
            for (const auto& m : extremes)
            {
                if (! k.silentInSilence)
                    continue;

                auto cart = prepared (k, rate, m);
                for (float y : run (*cart, constant (20000, 0.0f)))
                    ASSERT_EQ (y, 0.0f) << k.name << " at " << rate;
            }
}

TEST (EffectCarts, BlockSizeDoesNotChangeTheOutput)
{
    // The DSOne's white noise and the Pitch cart's orbits draw from the random
    // device: a fixed seed stands in for it, so every instance draws the same.
    const CartProbe::FixedDeviceSeed seed;

    for (const auto& k : kinds())
        for (float rate : { 44100.0f, 192000.0f })
            for (const Macros m : { Macros { 0.0f, 0.0f, 0.0f }, Macros { 1.0f, 1.0f, 1.0f }, Macros { 0.3f, 0.7f, 0.2f } })
            {
                const auto in = mixedSignal (rate, (size_t) (rate * 0.4f));
                auto reference = prepared (k, rate, m);
                const auto expected = run (*reference, in, 16);

                for (int blockSize = 1; blockSize < 16; ++blockSize)
                {
                    auto cart = prepared (k, rate, m);
                    const auto out = run (*cart, in, blockSize);

                    if (k.blockSizeTolerance == 0.0f)
                    {
                        ASSERT_EQ (out, expected) << k.name << " at " << rate << ", blocks of " << blockSize;
                        continue;
                    }

                    for (size_t i = 0; i < out.size(); ++i)
                        ASSERT_NEAR (out[i], expected[i], k.blockSizeTolerance)
                            << k.name << " at " << rate << ", blocks of " << blockSize << ", sample " << i;
                }
            }
}

TEST (EffectCarts, PrepareRestartsTheState)
{
    for (const auto& k : kinds())
    {
        if (! k.deterministic)
            continue;

        const Macros m { 0.6f, 0.4f, 0.8f };
        const auto in = mixedSignal (48000.0f, 24000);

        auto fresh = prepared (k, 48000.0f, m);
        const auto expected = run (*fresh, in);

        // Run with other macros at another rate, then prepare again.
        auto reused = prepared (k, 96000.0f, { 0.1f, 0.9f, 0.3f });
        (void) run (*reused, noise (30000, 99));
        reused->prepare (48000.0f, 16);
        setMacros (*reused, m);

        EXPECT_EQ (run (*reused, in), expected) << k.name;
    }
}

TEST (EffectCarts, FiniteAndBoundedAtEveryRateAndMacroExtreme)
{
    for (const auto& k : kinds())
        for (float rate : rates)
            for (const auto& m : extremes)
            {
                auto cart = prepared (k, rate, m);
                float peak = 0.0f;

                for (float y : run (*cart, mixedSignal (rate, (size_t) (rate * 0.6f))))
                {
                    ASSERT_TRUE (std::isfinite (y)) << k.name << " at " << rate;
                    peak = std::max (peak, std::abs (y));
                }

                EXPECT_LE (peak, k.bound) << k.name << " at " << rate << " with A " << m.a << ", B " << m.b << ", C " << m.c;
            }
}

TEST (EffectCarts, MacroJumpsStayFiniteAndBounded)
{
    // Every block takes another extreme, so the smoothers glide all the time.
    for (const auto& k : kinds())
        for (float rate : { 22050.0f, 48000.0f, 192000.0f })
        {
            auto cart = prepared (k, rate, extremes[0]);
            auto signal = mixedSignal (rate, (size_t) (rate * 0.5f));

            for (size_t start = 0, block = 0; start < signal.size(); start += 16, ++block)
            {
                setMacros (*cart, extremes[(block * 7) % std::size (extremes)]);
                const int n = (int) std::min<size_t> (16, signal.size() - start);
                cart->process (n, signal.data() + start, signal.data() + start);
            }

            for (float y : signal)
            {
                ASSERT_TRUE (std::isfinite (y)) << k.name << " at " << rate;
                ASSERT_LE (std::abs (y), k.bound) << k.name << " at " << rate;
            }
        }
}

// At rates from 1 Hz to 768 kHz a length in milliseconds may round to 0 samples and a
// frequency in hertz may pass Nyquist: every cart still processes, in calls of one
// sample, of sixteen and of 512, and gives finite output within its bound. A few
// thousand samples at the lowest rates, where they pass every stage's state many times over.
TEST (EffectCarts, FiniteAndBoundedAtExtremeRatesInAnyCallLength)
{
    const CartProbe::FixedDeviceSeed seed;

    for (const auto& k : kinds())
        for (float rate : { 1.0f, 2.0f, 3.0f, 4.0f, 10.0f, 100.0f, 150.0f, 500.0f, 999.0f, 768000.0f })
            for (const auto& m : extremes)
                for (int callLength : { 1, 16, 512 })
                {
                    auto cart = prepared (k, rate, m);
                    const auto in = mixedSignal (rate, (size_t) std::clamp (rate * 0.6f, 4096.0f, 24000.0f));

                    float peak = 0.0f;

                    for (float y : run (*cart, in, callLength))
                    {
                        ASSERT_TRUE (std::isfinite (y)) << k.name << " at " << rate << ", calls of " << callLength
                                                        << ", A " << m.a << ", B " << m.b << ", C " << m.c;
                        peak = std::max (peak, std::abs (y));
                    }

                    EXPECT_LE (peak, k.bound) << k.name << " at " << rate << ", calls of " << callLength
                                              << ", A " << m.a << ", B " << m.b << ", C " << m.c;
                }
}
