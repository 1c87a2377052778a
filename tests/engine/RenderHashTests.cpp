// Every output sample of every cart kind and of the whole chain, hashed and compared
// with the hashes the code gave before it was made faster. The results are defined
// to the last bit, so any difference means that a change altered a result.
//
// The table below is regenerated only for a deliberate, documented change of results:
//   WOBBLE_PRINT_RENDER_HASHES=1 build/tests/engine_tests --gtest_filter='RenderHashes.*'
// prints it in source form. For a wider check before and after a change, run
//   WOBBLE_RANDOM_RENDERS=200 build/tests/engine_tests --gtest_filter='RenderHashes.Random*'
// on both builds and compare the printed lines (random settings, all rates, every
// block size from 1 to 4096).
//
// The DSOne cart's white noise and the Pitch cart's grain draws are seeded from the
// random device; here RandomGen::deviceSeedForTests stands in for the device, so
// those parts are covered too.

#include "dsp/Lanes.h"
#include "dsp/RandomGen.h"
#include "engine/WobblecrankAudioProcessor.h"
#include "support/EngineDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
    // FNV-1a over the bit patterns of the samples.
    struct Hash
    {
        // This is the 64-bit FNV-1a offset basis. Bytes are taken out by shifting, least
        // significant first, so the hash depends only on the bit pattern and not on the machine's
        // byte order.
        std::uint64_t value = 0xcbf29ce484222325ull;

        void add (const float* samples, size_t n) noexcept
        {
            for (size_t i = 0; i < n; ++i)
            {
                std::uint32_t bits;
                // Copying out the bits compares exact patterns. Values such as 0.0 and -0.0, which
                // compare equal as floats, give different hashes here.
                std::memcpy (&bits, samples + i, sizeof (bits));

                for (int b = 0; b < 4; ++b)
                {
                    value ^= (bits >> (8 * b)) & 0xffu;
                    // This is the 64-bit FNV prime. The unsigned multiply wraps modulo 2^64.
                    value *= 0x100000001b3ull;
                }
            }
        }
    };

    // Draws of our own, so that no library's distribution decides the scenarios.
    struct Draw
    {
        // std::mt19937's sequence is fixed by the C++ standard, so a given seed gives the same
        // draws on every platform and compiler.
        explicit Draw (std::uint32_t seed) : engine (seed) {}

        // Divides the 32-bit output by 2^32, giving a value in [0, 1) that never reaches 1.
        double uniform() { return (double) engine() / 4294967296.0; }
        float between (float lo, float hi) { return lo + (hi - lo) * (float) uniform(); }
        // Plain modulo of the raw output. n must be positive.
        int below (int n) { return (int) (engine() % (std::uint32_t) n); }
        // Always true for p ≥ 1 and never true for p ≤ 0.
        bool chance (double p) { return uniform() < p; }

        std::mt19937 engine;
    };

    // These rates and block sizes define the cart and chain/defaults rows of the reference table.
    // Changing either changes the names and hashes.
    constexpr double rates[] { 44100.0, 48000.0, 96000.0 };
    constexpr int blockSizes[] { 1, 16, 512 };

    // Noise with a tone, silence, a loud square with noise, a sine sweep, DC steps,
    // and a whisper holding a few subnormal values.
    std::vector<float> testSignal (double rate, int length, std::uint32_t seed)
    {
        // The signal depends only on rate, length and seed, so each scenario renders the same
        // input every time.
        Draw draw (seed);
        std::vector<float> x ((size_t) length);
        const double pi = 3.141592653589793;
        double sweepPhase = 0.0;

        for (int i = 0; i < length; ++i)
        {
            // f is the position as a fraction of the whole length and picks the segment; t is the
            // time in seconds that the tones use.
            const double f = (double) i / length;
            const double t = (double) i / rate;
            // Noise is drawn for every sample, even in segments that ignore it. This keeps the
            // draw sequence tied to i alone, so each segment's noise does not depend on the
            // others.
            const double noise = draw.uniform() * 2.0 - 1.0;
            double v;

            // The segments are: noise plus a 220 Hz tone for 0–25 %, silence to 40 %, a ±1.5
            // square at 110 Hz with noise to 55 % (past full scale), the sweep to 75 %, DC steps
            // to 85 %, then the whisper.
            if (f < 0.25)
                v = 0.5 * noise + 0.3 * std::sin (2.0 * pi * 220.0 * t);
            else if (f < 0.4)
                v = 0.0;
            else if (f < 0.55)
                v = (std::fmod (t * 110.0, 1.0) < 0.5 ? 1.5 : -1.5) + 0.5 * noise;
            else if (f < 0.75)
            {
                // The sweep is exponential, from 30 Hz at f = 0.55 to 30 × 400 = 12000 Hz at f =
                // 0.75. Phase is accumulated per sample rather than computed from t, so the
                // changing frequency never makes the phase jump.
                const double hz = 30.0 * std::pow (400.0, (f - 0.55) / 0.2);
                sweepPhase += 2.0 * pi * hz / rate;
                v = 0.8 * std::sin (sweepPhase);
            }
            else if (f < 0.85)
                v = f < 0.8 ? 0.25 : -0.6;
            else
                v = i % 97 == 0 ? (i % 2 == 0 ? 3.0e-39 : -3.0e-39) : 1.0e-4 * noise;

            x[(size_t) i] = (float) v;
        }

        return x;
    }

    //==============================================================================
    // One kind alone: four fixed macro settings, each from a fresh prepare, then one
    // run with the macros automated call by call. Blocks of the prepared size.
    std::uint64_t renderCart (const CartFactoryFunction& make, double rate, int blockSize, double seconds,
                              bool fixedSettings, std::uint32_t seed)
    {
        Hash hash;
        // The length is truncated, for example 44100 × 0.5 = 22050 samples.
        const int length = (int) (rate * seconds);
        auto signal = testSignal (rate, length, seed);
        // Macro settings on the cart's 0-to-1 scale: both ends, the middle, and one uneven mix.
        const float fixed[][3] { { 0.0f, 0.0f, 0.0f }, { 0.5f, 0.5f, 0.5f }, { 1.0f, 1.0f, 1.0f }, { 0.13f, 0.77f, 0.42f } };

        // Each call builds and prepares a fresh cart, so no state carries over between runs. All
        // runs feed one hash in call order, so the order of runs is part of the result.
        auto run = [&] (const float* macros, Draw* automation)
        {
            auto cart = make();
            cart->prepare ((float) rate, blockSize);
            // Each run works on its own copy of the signal and processes it in place.
            std::vector<float> y = signal;
            float m[3] { macros[0], macros[1], macros[2] };

            for (int start = 0; start < length; start += blockSize)
            {
                // The last block may be shorter than blockSize, for example 22050 samples in
                // blocks of 512 end with a block of 34.
                const int n = std::min (blockSize, length - start);

                if (automation != nullptr)
                {
                    for (auto& value : m)
                    {
                        // The chance of changing each macro grows with block length at 1/64 per
                        // sample and is certain from 64 samples up. For example, blocks of 16 give
                        // 0.25.
                        if (! automation->chance (std::min (1.0, n / 64.0)))
                            continue;

                        // Of the five outcomes, 0 and 1 jump to the ends, 2 nudges the value by up
                        // to ±0.02 and clamps it, and 3 and 4 pick a value on a 0.01 grid.
                        const int kind = automation->below (5);
                        value = kind == 0 ? 0.0f : kind == 1 ? 1.0f
                              : kind == 2 ? std::clamp (value + automation->between (-0.02f, 0.02f), 0.0f, 1.0f)
                                          : (float) automation->below (101) / 100.0f;
                    }
                }

                // All three macros are sent before every block, whether or not they changed.
                for (unsigned p = 0; p < 3; ++p)
                    cart->setParameter (p, m[p]);

                // Input and output are the same pointer, so the cart must cope with in-place
                // processing.
                cart->process (n, y.data() + start, y.data() + start);
            }

            // The whole output of the run is hashed after it ends, so this is one hash step per
            // run.
            hash.add (y.data(), y.size());
        };

        // Without fixed settings only the automated run below counts.
        if (fixedSettings)
            for (const auto& macros : fixed)
                run (macros, nullptr);

        // Derived from the seed but different from it, so the automation draws are not the same
        // sequence as the signal's noise.
        Draw automation (seed * 7919u + 1u);
        // The automated run starts from the middle setting.
        run (fixed[1], &automation);
        return hash.value;
    }

    //==============================================================================
    struct ChainRun
    {
        double rate = 48000.0;
        // 0 draws a different size from 1 to 4096 for every block.
        int blockSize = 16;          // 0: a different size, 1 to 4096, for every block
        bool stereo = true;
        double seconds = 0.5;
        std::uint32_t seed = 1;
        bool defaults = false;       // the processor as constructed
        // A value of 0 or more replaces the drawn routing after drawSettings.
        int routing12 = -1, routing3 = -1;   // -1: drawn
        // Multiplied by block length over rate, this gives the per-block chance passed to
        // drawSettings.
        double automation = 0.0;     // changes per parameter and second
    };

    using Processor = WobblecrankAudioProcessor;

    using EngineDriver::allKinds;
    using EngineDriver::choiceFor;

    void setFloat (juce::AudioParameterFloat& p, float value) { p = value; }

    // A value for every parameter, or (automate) for a random few of them.
    void drawSettings (Processor& p, Draw& draw, double change, bool rebuilds)
    {
        const auto kinds = allKinds (p);
        // Each parameter changes with probability min(1, change × weight), so a weight of 2
        // changes twice as often as a weight of 1. A huge change such as 1e9 sets every parameter.
        auto maybe = [&] (double weight) { return draw.chance (std::min (1.0, change * weight)); };

        // 60 % of draws put the mix at exactly 100; the rest fall anywhere from 0 to 100.
        if (maybe (1.0)) setFloat (*p.mixParam, draw.chance (0.6) ? 100.0f : draw.between (0.0f, 100.0f));
        if (maybe (1.0)) setFloat (*p.inputGainParam, draw.between (-30.0f, 12.0f));
        if (maybe (1.0)) setFloat (*p.outputGainParam, draw.between (-36.0f, 6.0f));
        // 30 % of draws give 20000, 7 % (0.7 × 0.1) give 20, and the rest are log-uniform between
        // 20 and 20000 through 20 × 1000^u.
        if (maybe (1.0)) setFloat (*p.freqParam, draw.chance (0.3) ? 20000.0f : draw.chance (0.1) ? 20.0f
                                                   : 20.0f * std::pow (1000.0f, draw.between (0.0f, 1.0f)));
        // 20 % of draws give -24 exactly; the rest fall between -18 and 0.
        if (maybe (1.0)) setFloat (*p.feedbackParam, draw.chance (0.2) ? -24.0f : draw.between (-18.0f, 0.0f));
        if (maybe (1.0)) setFloat (*p.feedbackTimeParam, draw.between (0.0f, 60.0f));
        if (maybe (1.0)) setFloat (*p.feedbackDriveParam, draw.between (0.0f, 100.0f));
        // 70 % of draws give 0; otherwise 1, 2 or 3 with equal chance.
        if (maybe (0.3)) *p.cartSoloParam = draw.chance (0.7) ? 0 : 1 + draw.below (3);
        if (maybe (0.3)) *p.filterTypeParam = draw.below (2);
        if (maybe (0.3)) *p.preFilterParam = draw.chance (0.5);
        if (maybe (0.3)) *p.postLimiterParam = draw.chance (0.6);
        if (maybe (0.2)) *p.sigFlowParam = draw.below (4);
        if (maybe (0.2)) *p.sigFlow2Param = draw.below (4);
        if (maybe (0.2)) *p.sigFlowInvertParam = draw.chance (0.5);

        for (int slot = 0; slot < Processor::numSlots; ++slot)
        {
            // A slot's cart is swapped only when rebuilds is set, which is the case in automated
            // blocks. renderChain sets the initial selects itself.
            if (rebuilds && maybe (0.1))
            {
                CartTypeId id = kinds[(size_t) draw.below ((int) kinds.size())];

                // Slot 0 never takes type id 0; that draw is replaced by the next kind in the
                // list.
                if (slot == 0 && id == 0)
                    id = kinds[1];

                *p.selectParam (slot) = choiceFor (p, slot, id);
            }

            for (int m = 0; m < 3; ++m)
                if (maybe (2.0))
                    setFloat (*p.macroParam (slot, m), draw.chance (0.1) ? 0.0f : draw.chance (0.1) ? 100.0f
                                                                       : draw.between (0.0f, 100.0f));

            for (int b = 0; b < Processor::numBands; ++b)
                if (maybe (0.3))
                    *p.bandStateParam (slot, b) = draw.chance (0.7) ? 0 : 1 + draw.below (2);

            // These ranges are the same bounds the randomise test checks.
            if (maybe (0.5)) setFloat (*p.lowBandParam (slot), draw.between (75.0f, 385.0f));
            if (maybe (0.5)) setFloat (*p.highBandParam (slot), draw.between (400.0f, 10001.0f));
        }
    }

    std::uint64_t renderChain (const ChainRun& run)
    {
        Processor p;
        EngineDriver::PlayingHead head;
        // The processor reads this head; automation toggles its playing flag.
        p.setPlayHead (&head);
        Draw draw (run.seed);

        if (! run.stereo)
            p.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } });

        if (! run.defaults)
        {
            const auto kinds = allKinds (p);
            // With change at 1e9 every parameter gets a value. Rebuilds is false because the loop
            // below chooses the carts.
            drawSettings (p, draw, 1.0e9, false);

            // Every kind turns up in every slot across the seeds.
            const unsigned strides[] { 3, 5, 9 };   // each prime to the number of kinds

            for (int slot = 0; slot < Processor::numSlots; ++slot)
            {
                auto id = kinds[(run.seed * strides[slot] + (unsigned) slot) % kinds.size()];

                // This picks one of the kinds after the first, by seed, so slot 0 still varies
                // across seeds.
                if (slot == 0 && id == 0)
                    id = kinds[1 + run.seed % (kinds.size() - 1)];

                *p.selectParam (slot) = choiceFor (p, slot, id);
            }

            // An explicit routing overrides whatever drawSettings chose.
            if (run.routing12 >= 0)
                *p.sigFlowParam = run.routing12;

            if (run.routing3 >= 0)
                *p.sigFlow2Param = run.routing3;
        }

        const int numChannels = run.stereo ? 2 : 1;
        const int length = (int) (run.rate * run.seconds);
        std::vector<std::vector<float>> channels;

        for (int c = 0; c < numChannels; ++c)
            channels.push_back (testSignal (run.rate, length, run.seed * 31u + (unsigned) c));

        // Varied block sizes can reach 4096, so prepare and the buffer must allow that much.
        const int largest = run.blockSize > 0 ? run.blockSize : 4096;
        p.prepareToPlay (run.rate, largest);
        juce::AudioBuffer<float> buffer (numChannels, largest);
        juce::MidiBuffer midi;
        bool preparedAgain = false;

        for (int start = 0; start < length;)
        {
            // In varied mode, half the blocks are 1 to 64 samples long and half are 1 to 4096.
            const int size = run.blockSize > 0 ? run.blockSize : 1 + draw.below (draw.chance (0.5) ? 64 : 4096);
            const int n = std::min (size, length - start);
            bool bypassed = false;

            if (run.automation > 0.0)
            {
                // For example, 4 changes per second with 512-sample blocks at 48000 gives 4 × 512
                // / 48000 ≈ 0.043.
                const double perBlock = run.automation * n / run.rate;
                drawSettings (p, draw, perBlock, true);
                // Bypass and play-state changes each come at 5 % of the parameter rate. Bypass is
                // drawn again for every block, so a bypass lasts one block.
                bypassed = draw.chance (std::min (1.0, perBlock * 0.05));

                if (draw.chance (std::min (1.0, perBlock * 0.05)))
                    head.playing = ! head.playing;

                // A second prepare part-way, as hosts do on a settings change.
                if (! preparedAgain && start >= length / 2)
                {
                    preparedAgain = true;
                    p.prepareToPlay (run.rate, largest);
                }
            }

            // Shrinks the buffer to n without reallocating; the contents are overwritten just
            // below.
            buffer.setSize (numChannels, n, false, false, true);

            for (int c = 0; c < numChannels; ++c)
                buffer.copyFrom (c, 0, channels[(size_t) c].data() + start, n);

            if (bypassed)
                p.processBlockBypassed (buffer, midi);
            else
                p.processBlock (buffer, midi);

            // The processed block replaces the input in place, so the channels end up holding the
            // whole output.
            for (int c = 0; c < numChannels; ++c)
                std::copy_n (buffer.getReadPointer (c), n, channels[(size_t) c].data() + start);

            start += n;
        }

        // Channels are hashed one after the other at the end, so one hash covers both channels in
        // channel order.
        Hash hash;

        for (const auto& channel : channels)
            hash.add (channel.data(), channel.size());

        return hash.value;
    }

    //==============================================================================
    struct Reference
    {
        const char* name;
        std::uint64_t hash;
    };

    // Captured from the code before any optimisation.
    const Reference references[] {
        { "cart/Empty Cart/44100/1", 0x8fb718cb7b420999ull },
        { "cart/Empty Cart/44100/16", 0x8fb718cb7b420999ull },
        { "cart/Empty Cart/44100/512", 0x8fb718cb7b420999ull },
        { "cart/Empty Cart/48000/1", 0x2566104e3fa7a155ull },
        { "cart/Empty Cart/48000/16", 0x2566104e3fa7a155ull },
        { "cart/Empty Cart/48000/512", 0x2566104e3fa7a155ull },
        { "cart/Empty Cart/96000/1", 0x670265bce0362f49ull },
        { "cart/Empty Cart/96000/16", 0x670265bce0362f49ull },
        { "cart/Empty Cart/96000/512", 0x670265bce0362f49ull },
        { "cart/Empty Cart/long", 0x08eda5157074a1d6ull },
        { "cart/IM Cart/44100/1", 0x9b38c9b2fe4b0c2full },
        { "cart/IM Cart/44100/16", 0xf862ee7c3f140ef1ull },
        { "cart/IM Cart/44100/512", 0x0e23a3a54175bb7dull },
        { "cart/IM Cart/48000/1", 0x7c93b5dabe51d424ull },
        { "cart/IM Cart/48000/16", 0xc2ebea7864c2ea8dull },
        { "cart/IM Cart/48000/512", 0xe2685136b6e1a041ull },
        { "cart/IM Cart/96000/1", 0x128bc518fda10a19ull },
        { "cart/IM Cart/96000/16", 0xbd66fdc5202cf8ddull },
        { "cart/IM Cart/96000/512", 0xb51960bc4607a15aull },
        { "cart/IM Cart/long", 0x8750aeb83d81cdcdull },
        { "cart/Blaster Cart/44100/1", 0x609a7f72c9c2039eull },
        { "cart/Blaster Cart/44100/16", 0x6142fc50c43aa12aull },
        { "cart/Blaster Cart/44100/512", 0xa18141250373b037ull },
        { "cart/Blaster Cart/48000/1", 0xac64409432ba77efull },
        { "cart/Blaster Cart/48000/16", 0x80abda77048c2270ull },
        { "cart/Blaster Cart/48000/512", 0xa08169f535ae680bull },
        { "cart/Blaster Cart/96000/1", 0xc0133329d3486a12ull },
        { "cart/Blaster Cart/96000/16", 0x08a7d4fd4c4b0c26ull },
        { "cart/Blaster Cart/96000/512", 0x8717f994c2550b56ull },
        { "cart/Blaster Cart/long", 0x4c8936fc8fd2cb01ull },
        { "cart/Jitter Cart/44100/1", 0x21ed94f594e1bb37ull },
        { "cart/Jitter Cart/44100/16", 0xede8b43ac3dc95eeull },
        { "cart/Jitter Cart/44100/512", 0x4dc52d3eff8cc17bull },
        { "cart/Jitter Cart/48000/1", 0x0c3c6a90b584f009ull },
        { "cart/Jitter Cart/48000/16", 0x4a0149ec53a3613eull },
        { "cart/Jitter Cart/48000/512", 0x516ef694fdb1f362ull },
        { "cart/Jitter Cart/96000/1", 0x4878e2017cb244abull },
        { "cart/Jitter Cart/96000/16", 0xfb3b6697416e29d1ull },
        { "cart/Jitter Cart/96000/512", 0x259da7e3bc99639bull },
        { "cart/Jitter Cart/long", 0x8f20e04c0183f499ull },
        { "cart/Smoothie Cart/44100/1", 0xe1dd60daeac91ed9ull },
        { "cart/Smoothie Cart/44100/16", 0x364e1f6e4edc9d60ull },
        { "cart/Smoothie Cart/44100/512", 0x22cdd7defcc0a65full },
        { "cart/Smoothie Cart/48000/1", 0xdfd664fd91921c63ull },
        { "cart/Smoothie Cart/48000/16", 0xd8e4725897ada70dull },
        { "cart/Smoothie Cart/48000/512", 0xe28a12e79e13b4a7ull },
        { "cart/Smoothie Cart/96000/1", 0x8c3290654ed9a2adull },
        { "cart/Smoothie Cart/96000/16", 0x64a5fb19ac33a407ull },
        { "cart/Smoothie Cart/96000/512", 0x519ede4f58a20bcbull },
        { "cart/Smoothie Cart/long", 0x795428c16b663362ull },
        { "cart/Supervoid Cart/44100/1", 0x9e0653dada83c3eeull },
        { "cart/Supervoid Cart/44100/16", 0xea522bf250c950dfull },
        { "cart/Supervoid Cart/44100/512", 0xeb05d71fc7e73021ull },
        { "cart/Supervoid Cart/48000/1", 0x30aad0a38c7ca2ceull },
        { "cart/Supervoid Cart/48000/16", 0x5bf9c65ca232d5e0ull },
        { "cart/Supervoid Cart/48000/512", 0x2ef338076aa9529aull },
        { "cart/Supervoid Cart/96000/1", 0x1d21518f9c4a337full },
        { "cart/Supervoid Cart/96000/16", 0x05dfaef19c25efc8ull },
        { "cart/Supervoid Cart/96000/512", 0xa9ec8d6eb84f7a6eull },
        { "cart/Supervoid Cart/long", 0x36b3efd96565ed65ull },
        { "cart/BitBoy Cart/44100/1", 0x4a152bfc9565074full },
        { "cart/BitBoy Cart/44100/16", 0x01a2188502726b86ull },
        { "cart/BitBoy Cart/44100/512", 0x25d05523f5ff9ab8ull },
        { "cart/BitBoy Cart/48000/1", 0xe5da8500135d27f3ull },
        { "cart/BitBoy Cart/48000/16", 0x14f0ce3e1cdd52b2ull },
        { "cart/BitBoy Cart/48000/512", 0x234ad6fcd5f69b8dull },
        { "cart/BitBoy Cart/96000/1", 0xdcb5e1591e3b4e74ull },
        { "cart/BitBoy Cart/96000/16", 0x12ded496957e953dull },
        { "cart/BitBoy Cart/96000/512", 0x396f98eeb940f333ull },
        { "cart/BitBoy Cart/long", 0xcc159b3a2c31d14aull },
        { "cart/DSOne Cart/44100/1", 0x9db69fd73cdd1d9bull },
        { "cart/DSOne Cart/44100/16", 0x1c0641dff60bd490ull },
        { "cart/DSOne Cart/44100/512", 0xdbe540a99354701dull },
        { "cart/DSOne Cart/48000/1", 0x118c815c947ed92eull },
        { "cart/DSOne Cart/48000/16", 0xeabfeda229120495ull },
        { "cart/DSOne Cart/48000/512", 0x6b4c51244dabf618ull },
        { "cart/DSOne Cart/96000/1", 0x78e8e18fddffd354ull },
        { "cart/DSOne Cart/96000/16", 0x90164be396edfe1aull },
        { "cart/DSOne Cart/96000/512", 0xf239763dc676cb53ull },
        { "cart/DSOne Cart/long", 0xf6f777d84e98c52full },
        { "cart/Tilt Cart/44100/1", 0xd6658d15906345dbull },
        { "cart/Tilt Cart/44100/16", 0xbf812644dcb207d6ull },
        { "cart/Tilt Cart/44100/512", 0xefcde1ea41967408ull },
        { "cart/Tilt Cart/48000/1", 0xfb02ac1133ed8c34ull },
        { "cart/Tilt Cart/48000/16", 0x8b013a90d4e2c3a7ull },
        { "cart/Tilt Cart/48000/512", 0x07cdf4b0972764c5ull },
        { "cart/Tilt Cart/96000/1", 0x6d8007682273ac7aull },
        { "cart/Tilt Cart/96000/16", 0xd577e08549937576ull },
        { "cart/Tilt Cart/96000/512", 0x39bea0b3fd731a00ull },
        { "cart/Tilt Cart/long", 0xf58ab2bc89cf6cedull },
        { "cart/GutCut Cart/44100/1", 0xbb95eb7b002b53d2ull },
        { "cart/GutCut Cart/44100/16", 0x167f01631428d4dfull },
        { "cart/GutCut Cart/44100/512", 0x38ff5f7cb3488770ull },
        { "cart/GutCut Cart/48000/1", 0x33453c1215515892ull },
        { "cart/GutCut Cart/48000/16", 0x636e4afbfa7e9e47ull },
        { "cart/GutCut Cart/48000/512", 0xcf96b08d32d1c3a8ull },
        { "cart/GutCut Cart/96000/1", 0xd73949459bdd48daull },
        { "cart/GutCut Cart/96000/16", 0x2c1e66901f8de6d3ull },
        { "cart/GutCut Cart/96000/512", 0x506c4cc826750efbull },
        { "cart/GutCut Cart/long", 0x47bdc08a70ae2375ull },
        { "cart/APMod Cart/44100/1", 0xc9314aaea614220eull },
        { "cart/APMod Cart/44100/16", 0xdafeeeddf798aa1cull },
        { "cart/APMod Cart/44100/512", 0x42eea1534b352e15ull },
        { "cart/APMod Cart/48000/1", 0xef204db6bfa4ec06ull },
        { "cart/APMod Cart/48000/16", 0xf747d01bd2615c2cull },
        { "cart/APMod Cart/48000/512", 0x7cd727ecb82b7b0eull },
        { "cart/APMod Cart/96000/1", 0x89ca759cd56625dcull },
        { "cart/APMod Cart/96000/16", 0x7cc2dc97551320ceull },
        { "cart/APMod Cart/96000/512", 0xc90ee5d12633d1e9ull },
        { "cart/APMod Cart/long", 0x1bd01018b5894a0dull },
        { "cart/Pitch Cart/44100/1", 0xf6ed52c58db43dc7ull },
        { "cart/Pitch Cart/44100/16", 0x9c81d0d6c379cdf7ull },
        { "cart/Pitch Cart/44100/512", 0x6c5f1829b0feb687ull },
        { "cart/Pitch Cart/48000/1", 0xc6f5e415f6bbbd1bull },
        { "cart/Pitch Cart/48000/16", 0x74e4c366dcdd4a5eull },
        { "cart/Pitch Cart/48000/512", 0xc209351606c5cf70ull },
        { "cart/Pitch Cart/96000/1", 0x3183b5be142c6398ull },
        { "cart/Pitch Cart/96000/16", 0xf18c0c791e17c7fcull },
        { "cart/Pitch Cart/96000/512", 0x24b4ab38c8e217f0ull },
        { "cart/Pitch Cart/long", 0x3b73602f90dae706ull },
        { "cart/DES Cart/44100/1", 0x3dd54caaa72c0117ull },
        { "cart/DES Cart/44100/16", 0x4c6a976117a85168ull },
        { "cart/DES Cart/44100/512", 0x38d68652ea83a166ull },
        { "cart/DES Cart/48000/1", 0x774be791056accdeull },
        { "cart/DES Cart/48000/16", 0x2a242801408a908aull },
        { "cart/DES Cart/48000/512", 0x1e679ed975c9bdf4ull },
        { "cart/DES Cart/96000/1", 0x1b850b2eb5e2e25dull },
        { "cart/DES Cart/96000/16", 0xa6d480ac293293d6ull },
        { "cart/DES Cart/96000/512", 0x810540b070f45f56ull },
        { "cart/DES Cart/long", 0x0f1b83782a4662e9ull },
        { "cart/Monkey Paw Cart/44100/1", 0x062d7015091d5177ull },
        { "cart/Monkey Paw Cart/44100/16", 0x5a597e9d54ae112eull },
        { "cart/Monkey Paw Cart/44100/512", 0xcf9b183995ec4aa5ull },
        { "cart/Monkey Paw Cart/48000/1", 0x9287cb00bc0b885dull },
        { "cart/Monkey Paw Cart/48000/16", 0xc5aa9fb2c77464b2ull },
        { "cart/Monkey Paw Cart/48000/512", 0x42a39a6521c85765ull },
        { "cart/Monkey Paw Cart/96000/1", 0xe92dd807e8463025ull },
        { "cart/Monkey Paw Cart/96000/16", 0xabf680cf41453495ull },
        { "cart/Monkey Paw Cart/96000/512", 0xeded41879f6e8cf8ull },
        { "cart/Monkey Paw Cart/long", 0x0f95071fd8fa5703ull },
        { "chain/defaults/44100/1", 0x17dfa01fb22d7fd8ull },
        { "chain/defaults/44100/16", 0x17dfa01fb22d7fd8ull },
        { "chain/defaults/44100/512", 0x17dfa01fb22d7fd8ull },
        { "chain/defaults/48000/1", 0xb0339ef7c6cc1abcull },
        { "chain/defaults/48000/16", 0xb0339ef7c6cc1abcull },
        { "chain/defaults/48000/512", 0xb0339ef7c6cc1abcull },
        { "chain/defaults/96000/1", 0x5ea4a7945d94f664ull },
        { "chain/defaults/96000/16", 0x5ea4a7945d94f664ull },
        { "chain/defaults/96000/512", 0x5ea4a7945d94f664ull },
        { "chain/routing/0-0/stereo", 0xfda2a2dbf9c50eb6ull },
        { "chain/routing/0-0/mono", 0x1a75e592f2cde429ull },
        { "chain/routing/0-1/stereo", 0x879b37e7c1397180ull },
        { "chain/routing/0-1/mono", 0xb5e302f15c6503beull },
        { "chain/routing/0-2/stereo", 0x381e7e2bc716062aull },
        { "chain/routing/0-2/mono", 0x0f88a6ef77b884d6ull },
        { "chain/routing/0-3/stereo", 0x67a320e03b9413d7ull },
        { "chain/routing/0-3/mono", 0x06847bb6e6ef4c69ull },
        { "chain/routing/1-0/stereo", 0x765955448ccba20aull },
        { "chain/routing/1-0/mono", 0xeb5124aecfbd2c27ull },
        { "chain/routing/1-1/stereo", 0x6225e012712950faull },
        { "chain/routing/1-1/mono", 0x8e8853a0db42d7fbull },
        { "chain/routing/1-2/stereo", 0xc43931afbcd8560full },
        { "chain/routing/1-2/mono", 0xb227aab6aa448f08ull },
        { "chain/routing/1-3/stereo", 0xe3bf60f2839b8720ull },
        { "chain/routing/1-3/mono", 0x19d79510bcbd59adull },
        { "chain/routing/2-0/stereo", 0x82cd90551aebc46bull },
        { "chain/routing/2-0/mono", 0x01ae403dde28addcull },
        { "chain/routing/2-1/stereo", 0x74afba928595b4b5ull },
        { "chain/routing/2-1/mono", 0xe1f13d1466c3f321ull },
        { "chain/routing/2-2/stereo", 0xffd03292778fd539ull },
        { "chain/routing/2-2/mono", 0x5d127961312fb698ull },
        { "chain/routing/2-3/stereo", 0x2a1478c40803aeb4ull },
        { "chain/routing/2-3/mono", 0xf559c9a9e6d133c8ull },
        { "chain/routing/3-0/stereo", 0xa59b853cc7bce937ull },
        { "chain/routing/3-0/mono", 0x634cb3aca8c8f713ull },
        { "chain/routing/3-1/stereo", 0x703b9ac226642a30ull },
        { "chain/routing/3-1/mono", 0x7da41a7521fc36d5ull },
        { "chain/routing/3-2/stereo", 0xfba14ddcd8ad7531ull },
        { "chain/routing/3-2/mono", 0x266859603980061dull },
        { "chain/routing/3-3/stereo", 0x427688a4af362edeull },
        { "chain/routing/3-3/mono", 0x881ec213fa5efb3dull },
        { "chain/automated/44100/1/stereo", 0x6b5f90ee2d469036ull },
        { "chain/automated/44100/1/mono", 0x7438a90d369870a5ull },
        { "chain/automated/44100/16/stereo", 0xba4f7b074d0646b5ull },
        { "chain/automated/44100/512/stereo", 0x2b4a0dcf132d9965ull },
        { "chain/automated/44100/varied/stereo", 0xab309c095a2bfef0ull },
        { "chain/automated/48000/1/stereo", 0x00ecb7c18c8a1c4dull },
        { "chain/automated/48000/16/stereo", 0x343e812d9e74a29bull },
        { "chain/automated/48000/16/mono", 0x7018bdaa74475e49ull },
        { "chain/automated/48000/512/stereo", 0x9b02c642499a7a78ull },
        { "chain/automated/48000/varied/stereo", 0x1368ddfb9529cdf0ull },
        { "chain/automated/96000/1/stereo", 0x6bdc7192caa3f3c8ull },
        { "chain/automated/96000/16/stereo", 0x3f828f9dc8c08570ull },
        { "chain/automated/96000/512/stereo", 0xcb4b4d3a715ee681ull },
        { "chain/automated/96000/512/mono", 0x984739af9dea0f46ull },
        { "chain/automated/96000/varied/stereo", 0x22d641ab6b0e3213ull },
    };

    // Rates are whole numbers, giving names such as "44100".
    std::string rateName (double rate) { return std::to_string ((int) rate); }

    // Every scenario with its name, in a fixed order.
    std::vector<std::pair<std::string, std::uint64_t>> renderAll()
    {
        std::vector<std::pair<std::string, std::uint64_t>> results;
        // This processor is used only for its cart factory and list of kinds.
        Processor registry;
        const auto kinds = allKinds (registry);

        for (size_t k = 0; k < kinds.size(); ++k)
        {
            // at() throws if a listed kind has no factory.
            const auto& make = registry.getCartFactory().at (kinds[k]);
            // The name of a throwaway instance becomes the scenario key.
            const std::string kind = make()->getName();
            // One seed per kind, shared by all its rates and block sizes.
            const auto seed = (std::uint32_t) (k + 1);

            for (double rate : rates)
                for (int blockSize : blockSizes)
                    results.emplace_back ("cart/" + kind + "/" + rateName (rate) + "/" + std::to_string (blockSize),
                                          renderCart (make, rate, blockSize, 0.5, true, seed));

            // Long enough for every store and delay line to wrap (the Pitch cart keeps eight seconds).
            results.emplace_back ("cart/" + kind + "/long", renderCart (make, 44100.0, 16, 9.0, false, seed));
        }

        for (int r = 0; r < 3; ++r)
            for (int b = 0; b < 3; ++b)
            {
                // The other fields keep their defaults: seed 1, stereo, half a second, no
                // automation.
                ChainRun run;
                run.rate = rates[r];
                run.blockSize = blockSizes[b];
                run.defaults = true;
                results.emplace_back ("chain/defaults/" + rateName (run.rate) + "/" + std::to_string (run.blockSize),
                                      renderChain (run));
            }

        // The seed keeps counting through the routing and automated groups, so each scenario gets
        // its own seed. The loop order ties seeds to names, so reordering the loops changes the
        // hashes.
        std::uint32_t seed = 100;

        for (int routing12 = 0; routing12 < 4; ++routing12)
            for (int routing3 = 0; routing3 < 4; ++routing3)
                for (bool stereo : { true, false })
                {
                    ChainRun run;
                    run.seed = ++seed;
                    // For example, seed 101 gives rates[101 % 3 = 2] = 96000 and blockSizes[(101 /
                    // 3) % 3 = 0] = 1.
                    run.rate = rates[seed % 3];
                    run.blockSize = blockSizes[(seed / 3) % 3];
                    run.stereo = stereo;
                    run.routing12 = routing12;
                    run.routing3 = routing3;
                    results.emplace_back ("chain/routing/" + std::to_string (routing12) + "-" + std::to_string (routing3)
                                              + (stereo ? "/stereo" : "/mono"),
                                          renderChain (run));
                }

        for (int r = 0; r < 3; ++r)
            for (int b = 0; b < 4; ++b)
                for (bool stereo : { true, false })
                {
                    // Mono runs only where b equals r (44100/1, 48000/16 and 96000/512), giving 12
                    // stereo plus 3 mono automated scenarios.
                    if (! stereo && b != r)
                        continue;

                    ChainRun run;
                    run.seed = ++seed;
                    run.rate = rates[r];
                    // b = 3 selects varied block sizes, named "varied".
                    run.blockSize = b < 3 ? blockSizes[b] : 0;
                    run.stereo = stereo;
                    run.seconds = 1.0;
                    run.automation = 4.0;
                    results.emplace_back ("chain/automated/" + rateName (run.rate) + "/"
                                              + (b < 3 ? std::to_string (run.blockSize) : std::string ("varied"))
                                              + (stereo ? "/stereo" : "/mono"),
                                          renderChain (run));
                }

        return results;
    }

    // Fixes the device seed for the duration of a test.
    struct FixedDeviceSeed
    {
        // Set to a fixed non-zero value for the life of the object and set back to 0 when it goes
        // out of scope, so later tests do not inherit it.
        FixedDeviceSeed() { RandomGen::deviceSeedForTests = 0x5eed1234u; }
        ~FixedDeviceSeed() { RandomGen::deviceSeedForTests = 0; }
    };
}

TEST (RenderHashes, EveryCartAndChainScenarioMatchesItsReference)
{
    // Kept alive across the whole render, so every cart built during it draws from the fixed seed.
    FixedDeviceSeed seed;
    const auto results = renderAll();
    std::map<std::string, std::uint64_t> expected;

    for (const auto& r : references)
        expected[r.name] = r.hash;

    // Printing comes before any comparison, so the full table is output even when assertions fail.
    if (std::getenv ("WOBBLE_PRINT_RENDER_HASHES") != nullptr)
        for (const auto& [name, hash] : results)
            std::printf ("        { \"%s\", 0x%016" PRIx64 "ull },\n", name.c_str(), hash);

    for (const auto& [name, hash] : results)
    {
        const auto it = expected.find (name);
        // ASSERT stops at the first scenario name with no reference.
        ASSERT_NE (it, expected.end()) << "no reference for " << name;
        EXPECT_EQ (hash, it->second) << name;
    }

    // A count mismatch catches reference entries that no scenario produced.
    EXPECT_EQ (results.size(), expected.size());
}

// The plain builds of every kernel with a wider build (forced, so that a processor
// with AVX-512 runs them too) must give the same bits.
TEST (RenderHashes, PlainBuildsMatchTheReferencesToo)
{
    FixedDeviceSeed seed;
    // Plain kernels stay selected until this object goes out of scope at the end of the test.
    const Lanes::ScopedPlainPath plain;
    const auto results = renderAll();
    std::map<std::string, std::uint64_t> expected;

    for (const auto& r : references)
        expected[r.name] = r.hash;

    for (const auto& [name, hash] : results)
    {
        const auto it = expected.find (name);
        ASSERT_NE (it, expected.end()) << "no reference for " << name;
        EXPECT_EQ (hash, it->second) << name;
    }
}

TEST (RenderHashes, RandomScenariosPrintTheirHashes)
{
    // The count is read with atoi, so text that is not a number gives zero scenarios.
    const char* count = std::getenv ("WOBBLE_RANDOM_RENDERS");

    if (count == nullptr)
        GTEST_SKIP() << "set WOBBLE_RANDOM_RENDERS=<count> to print hashes of random scenarios";

    FixedDeviceSeed seed;
    Processor registry;
    const auto kinds = allKinds (registry);
    const double allRates[] { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

    for (int i = 0, end = std::atoi (count); i < end; ++i)
    {
        // Seeded by index alone, so scenario i draws the same settings on every build and the
        // printed lines can be compared.
        Draw draw ((std::uint32_t) (1000 + i));
        ChainRun run;
        run.seed = (std::uint32_t) (5000 + i);
        run.rate = allRates[draw.below (5)];
        // 30 % of runs use varied block sizes; the rest use fixed sizes of 1 to 32 or 1 to 4096.
        run.blockSize = draw.chance (0.3) ? 0 : 1 + draw.below (draw.chance (0.5) ? 32 : 4096);
        run.stereo = draw.chance (0.8);
        run.seconds = 0.3 + draw.uniform();
        run.automation = draw.chance (0.7) ? draw.uniform() * 20.0 : 0.0;
        std::printf ("chain %d: %016" PRIx64 "\n", i, renderChain (run));

        const auto& make = registry.getCartFactory().at (kinds[(size_t) i % kinds.size()]);
        const double rate = allRates[draw.below (5)];
        const int blockSize = 1 + draw.below (draw.chance (0.5) ? 16 : 4096);
        // Every fourth scenario includes the fixed macro runs. Cart seeds start at 7000 to keep
        // them apart from the chain seeds at 5000.
        std::printf ("cart %d: %016" PRIx64 "\n", i, renderCart (make, rate, blockSize, 0.3 + draw.uniform(), i % 4 == 0,
                                                                  (std::uint32_t) (7000 + i)));
    }
}
