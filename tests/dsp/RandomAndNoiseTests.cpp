#include "dsp/MersenneTwister.h"
#include "dsp/NoiseGen.h"
#include "dsp/PinkNoiseGen.h"
#include "dsp/RandomGen.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
    // The canonical draw by hand: the engine output rounded to float, over 2^32.
    double canonical (std::mt19937& e)
    {
        return (double) (float) e() / 4294967296.0;
    }

    struct PolarPair { double first, second; };

    // One accepted pair of the polar method, standard deviation 0.2.
    PolarPair polarPair (double a, double b)
    {
        const double p = 2.0 * a - 1.0, q = 2.0 * b - 1.0, s = p * p + q * q;
        const double f = std::sqrt (-2.0 * std::log (s) / s);
        return { 0.2 * f * p, 0.2 * f * q };
    }

    bool insideUnitCircle (double a, double b)
    {
        const double p = 2.0 * a - 1.0, q = 2.0 * b - 1.0;
        return p * p + q * q < 1.0 && p != 0.0 && q != 0.0;
    }

    PolarPair nextAcceptedPair (std::mt19937& e)
    {
        for (;;)
        {
            const double a = canonical (e), b = canonical (e);

            if (insideUnitCircle (a, b))
                return polarPair (a, b);
        }
    }
}

TEST (MersenneTwister, GivesTheStandardEnginesOutputs)
{
    // Across several refills of the table, for the carts' seeds and extreme ones.
    for (const std::uint32_t seed : { 0u, 1u, 222u, 666u, 5489u, 0x5eed1234u, 0xffffffffu })
    {
        MersenneTwister ours (seed);
        std::mt19937 standard (seed);

        for (int i = 0; i < 3 * 624 + 5; ++i)
            ASSERT_EQ (ours(), standard()) << "seed " << seed << ", output " << i;
    }
}

TEST (RandomGen, FixedSeedGivesTheKnownSequenceScaledToTheRange)
{
    // Seed 222 (the Jitter cart's) starts 0.526028454, 0.212430254, 0.685317159 in [0, 1).
    const double u[] { 0.526028454, 0.212430254, 0.685317159 };
    struct Case { float min, max; };
    const Case cases[] { { 0.0f, 1.0f }, { -1.0f, 1.0f }, { 0.0f, 100.0f }, { 5.0f, -5.0f } };

    for (const auto& c : cases)
    {
        RandomGen r (c.min, c.max, 222);

        for (const double expected : u)
            EXPECT_NEAR (r.next(), c.min + (c.max - c.min) * expected, 1.0e-7 * std::abs (c.max - c.min))
                << "[" << c.min << ", " << c.max << ")";
    }
}

TEST (RandomGen, SeedZeroAndDefaultDrawFromTheRandomDevice)
{
    RandomGen fixedA (0.0f, 1.0f, 222), fixedB (0.0f, 1.0f, 222);
    RandomGen deviceA (0.0f, 100.0f, 0), deviceB (0.0f, 100.0f, 0);
    RandomGen defaultA, defaultB;

    EXPECT_EQ (defaultA.min, -1.0f);
    EXPECT_EQ (defaultA.max, 1.0f);

    bool deviceDiffers = false, defaultDiffers = false;

    for (int i = 0; i < 64; ++i)
    {
        ASSERT_EQ (fixedA.next(), fixedB.next());

        const float a = deviceA.next(), b = deviceB.next();
        EXPECT_TRUE (a >= 0.0f && a <= 100.0f && b >= 0.0f && b <= 100.0f);
        deviceDiffers |= a != b;

        const float c = defaultA.next(), d = defaultB.next();
        EXPECT_TRUE (c >= -1.0f && c <= 1.0f && d >= -1.0f && d <= 1.0f);
        defaultDiffers |= c != d;
    }

    EXPECT_TRUE (deviceDiffers);
    EXPECT_TRUE (defaultDiffers);
}

TEST (NoiseGen, FirstValuesFollowThePolarMethodOnTheEngineStream)
{
    // Seed 1: the first pair of draws falls outside the unit circle and is
    // skipped; the next gives two values, the second one cached.
    NoiseGen g (1);
    std::mt19937 e (1);

    const double a0 = canonical (e), b0 = canonical (e);
    ASSERT_FALSE (insideUnitCircle (a0, b0));

    const double a1 = canonical (e), b1 = canonical (e);
    ASSERT_TRUE (insideUnitCircle (a1, b1));
    const auto pair1 = polarPair (a1, b1);

    EXPECT_NEAR (g.next(), pair1.first, 1.0e-6);
    EXPECT_NEAR (g.next(), pair1.second, 1.0e-6);

    EXPECT_NEAR (g.next(), nextAcceptedPair (e).first, 1.0e-6);
}

TEST (NoiseGen, DrawsAreGaussianWithDeviationPointTwo)
{
    // A million draws: the standard errors are 0.0002 for the mean, 0.00006 for
    // the variance and under 0.0005 for the shares; the tolerances are about 5 of them.
    NoiseGen g (12345);
    const int n = 1000000;
    double sum = 0, sumSquares = 0;
    int withinOne = 0, withinTwo = 0;

    for (int i = 0; i < n; ++i)
    {
        const double x = g.next();
        sum += x;
        sumSquares += x * x;
        withinOne += std::abs (x) < 0.2;
        withinTwo += std::abs (x) < 0.4;
    }

    const double mean = sum / n;
    EXPECT_NEAR (mean, 0.0, 0.001);
    EXPECT_NEAR (sumSquares / n - mean * mean, 0.04, 0.0003);
    EXPECT_NEAR (withinOne / (double) n, 0.6827, 0.0025);
    EXPECT_NEAR (withinTwo / (double) n, 0.9545, 0.0015);
}

TEST (PinkNoiseGen, FirstStepRefreshesRowZeroThenAddsAGaussian)
{
    // Seed 666 (the DSOne cart's): u from the first engine output, then the
    // Gaussian from the draws after it.
    PinkNoiseGen g (666);
    std::mt19937 e (666);

    const double u = -1.0 + 2.0 * canonical (e);
    const double w = nextAcceptedPair (e).first;

    EXPECT_NEAR (g.next(), (w + u) / 17.0, 1.0e-6);
    EXPECT_EQ (g.counter, 1u);
    EXPECT_NEAR (g.rows[0], u, 1.0e-7);
    EXPECT_EQ (g.total, g.rows[0]);
}

TEST (PinkNoiseGen, EveryRowIsRefreshedAtItsRateAndTheCounterWraps)
{
    PinkNoiseGen g (666);
    std::vector<float> before = g.rows;

    for (std::uint32_t call = 1; call < 65536; ++call)
    {
        (void) g.next();

        int changed = -1, count = 0;

        for (int k = 0; k < 16; ++k)
            if (g.rows[(size_t) k] != before[(size_t) k])
                ++count, changed = k;

        int expected = 0;

        while (((call >> expected) & 1u) == 0)
            ++expected;

        ASSERT_EQ (count, 1) << "call " << call;
        ASSERT_EQ (changed, expected) << "call " << call;
        before = g.rows;
    }

    // Call 65536 wraps the counter to 0: nothing is drawn or changed.
    const auto engine = g.engine;
    const float total = g.total;
    EXPECT_EQ (g.next(), 0.0f);
    EXPECT_EQ (g.counter, 0u);
    EXPECT_EQ (g.total, total);
    EXPECT_TRUE (g.engine == engine);

    (void) g.next();
    EXPECT_EQ (g.counter, 1u);
    EXPECT_NE (g.rows[0], before[0]);
}

TEST (PinkNoiseGen, SameSeedRepeatsAndResetKeepsTheEngine)
{
    PinkNoiseGen a (666), b (666), fresh (666);

    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ (a.next(), b.next());

    // After a reset the generator behaves like a new one whose engine and cached
    // Gaussian have run on.
    PinkNoiseGen continued (666);
    continued.engine = a.engine;
    continued.cachedNormal = a.cachedNormal;
    continued.hasCachedNormal = a.hasCachedNormal;

    a.reset();
    EXPECT_EQ (a.total, 0.0f);
    EXPECT_EQ (a.counter, 0u);
    EXPECT_EQ (a.rows, std::vector<float> (16, 0.0f));

    bool differsFromFresh = false;

    for (int i = 0; i < 5000; ++i)
    {
        const float x = a.next();
        ASSERT_EQ (x, continued.next());
        differsFromFresh |= x != fresh.next();
    }

    EXPECT_TRUE (differsFromFresh);
}

TEST (PinkNoiseGen, BlocksGiveTheSameValuesAndStateAsSingleCalls)
{
    // Block lengths that end on either value of a Gaussian pair, cross the engine's
    // refills and the counter's wrap (65536 calls), and start with a cached value.
    PinkNoiseGen single (666), blocked (666);
    std::vector<float> expected, got;
    std::uint32_t calls = 0;

    for (int n : { 1, 2, 3, 31, 32, 33, 64, 100, 517, 1024, 4095 })
    {
        for (int repeat = 0; repeat < 12; ++repeat)
        {
            expected.resize ((size_t) n);
            got.resize ((size_t) n);

            for (auto& x : expected)
                x = single.next();

            blocked.nextBlock (n, got.data());
            calls += (std::uint32_t) n;
            ASSERT_EQ (expected, got) << "block of " << n << " after " << calls - (std::uint32_t) n << " calls";
        }
    }

    ASSERT_GT (calls, 65536u);
    EXPECT_TRUE (blocked.engine == single.engine);
    EXPECT_EQ (blocked.total, single.total);
    EXPECT_EQ (blocked.counter, single.counter);
    EXPECT_EQ (blocked.rows, single.rows);
    EXPECT_EQ (blocked.hasCachedNormal, single.hasCachedNormal);
    EXPECT_EQ (blocked.cachedNormal, single.cachedNormal);
}

TEST (PinkNoiseGen, SpectrumFallsThreeDecibelsPerOctave)
{
    // Pink noise carries the same power in every octave: its density falls by
    // 3.01 dB per octave. The 16 rows give that from the lowest octaves up to
    // about fs / 32 (the sum of the rows' hold spectra stays within 0.25 dB of
    // flat per octave there; the top octaves roll off). Averaged Hann-windowed
    // periodograms, summed per octave from fs / 2048 to fs / 32: the line through
    // the octave powers falls about 0.05 dB per octave from the roll-off, and
    // seeds scatter it by about 0.03.
    constexpr int order = 15, size = 1 << order, segments = 256;
    juce::dsp::FFT fft (order);
    std::vector<float> data (2 * size);
    std::vector<double> power (size / 2 + 1, 0.0);
    PinkNoiseGen g (666);

    for (int s = 0; s < segments; ++s)
    {
        std::fill (data.begin(), data.end(), 0.0f);

        for (int i = 0; i < size; ++i)
            data[(size_t) i] = g.next() * (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / size));

        fft.performFrequencyOnlyForwardTransform (data.data());

        for (int k = 0; k <= size / 2; ++k)
            power[(size_t) k] += (double) data[(size_t) k] * data[(size_t) k];
    }

    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int octaves = 0;

    for (int low = size / 2048; low < size / 32; low *= 2)
    {
        double band = 0;

        for (int k = low; k < 2 * low; ++k)
            band += power[(size_t) k];

        const double x = std::log2 ((double) low), y = 10.0 * std::log10 (band);
        sx += x; sy += y; sxx += x * x; sxy += x * y; ++octaves;
    }

    const double octaveSlope = (octaves * sxy - sx * sy) / (octaves * sxx - sx * sx);
    const double densitySlope = octaveSlope - 10.0 * std::log10 (2.0);
    EXPECT_NEAR (densitySlope, -3.01, 0.15);
}

TEST (MersenneTwister, DefaultSeedGivesTheStandardsTenThousandthOutput)
{
    // The C++ standard fixes this value for std::mt19937 with its default seed 5489.
    MersenneTwister engine;
    std::uint32_t x = 0;

    for (int i = 0; i < 10000; ++i)
        x = engine();

    EXPECT_EQ (x, 4123659995u);
}

TEST (PinkNoiseGen, DensityAtAQuarterAndAtHalfTheRateIsThatOfTheFastRowAndTheGaussian)
{
    // Row k holds a uniform value in [-1, 1) (variance 1/3) for 2^(k+1) calls; a held
    // value's density, v / L x (sin (pi f L) / sin (pi f))^2, is zero at every multiple
    // of fs / L. At fs / 2 that silences every row, and the density is the Gaussian
    // term's alone, 0.2^2 / 17^2; at fs / 4 only row 0 (L = 2) adds its variance,
    // (1/3 + 0.04) / 17^2. Averaged Hann-windowed periodograms; the tolerance is
    // about four standard errors of the estimate.
    constexpr int order = 13, size = 1 << order, segments = 1024;
    juce::dsp::FFT fft (order);
    std::vector<float> data (2 * size), window (size);
    std::vector<double> power (size / 2 + 1, 0.0);
    double windowEnergy = 0.0;

    for (int i = 0; i < size; ++i)
    {
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / size));
        windowEnergy += (double) window[(size_t) i] * window[(size_t) i];
    }

    PinkNoiseGen g (666);

    for (int s = 0; s < segments; ++s)
    {
        std::fill (data.begin(), data.end(), 0.0f);

        for (int i = 0; i < size; ++i)
            data[(size_t) i] = g.next() * window[(size_t) i];

        fft.performFrequencyOnlyForwardTransform (data.data());

        for (int k = 0; k <= size / 2; ++k)
            power[(size_t) k] += (double) data[(size_t) k] * data[(size_t) k];
    }

    const auto density = [&] (int first, int last)
    {
        double sum = 0.0;

        for (int k = first; k <= last; ++k)
            sum += power[(size_t) k];

        return sum / (last - first + 1) / segments / windowEnergy;
    };

    const double half = 0.04 / 289.0, quarter = (1.0 / 3.0 + 0.04) / 289.0;
    EXPECT_NEAR (density (size / 2 - 2, size / 2 - 1), half, 0.1 * half);
    EXPECT_NEAR (density (size / 4 - 3, size / 4 + 3), quarter, 0.06 * quarter);
}
