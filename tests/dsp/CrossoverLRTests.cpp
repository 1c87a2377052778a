/*
 * Checks a three-band crossover against an analytic Linkwitz-Riley model built from pre-warped
 * Butterworth sections. expectedBands gives each band's complex response at one frequency, and
 * measureBands drives a tone through a new crossover per band with measureToneResponse. The tests
 * compare the two, check that the bands sum to unit magnitude, and check that responses die away
 * when a band frequency sits at or past half the rate. They also check that setFrequencies, once
 * or repeated every sample, matches a crossover built for the new pair.
 */
#include "dsp/CrossoverLR.h"
#include "EveryBuild.h"
#include "ToneResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

namespace
{
    using Complex = std::complex<double>;
    // Double-precision pi for the tangent pre-warp, so the model's error stays far below the 5e-3
    // tolerances.
    constexpr double pi = 3.141592653589793;

    // Butterworth sections (Q = 1/sqrt 2) under the pre-warped bilinear transform,
    // evaluated at s = j rho with rho = tan (pi f / fs) / tan (pi fc / fs).
    struct Butterworth
    {
        Complex lowPass, highPass;

        Butterworth (double rate, double cutoffHz, double hz)
        {
            // Worked case: at hz equal to the cutoff, rho = 1, the denominator is j sqrt 2, and
            // lowPass4 = highPass4 = -0.5 (the -6 dB noted for the 151 Hz case), so their sum is
            // -1 with magnitude 1.
            const double rho = std::tan (pi * hz / rate) / std::tan (pi * cutoffHz / rate);
            // The section's denominator s^2 + sqrt 2 s + 1 at s = j rho; the high-pass numerator
            // s^2 becomes -rho^2.
            const Complex denominator (1.0 - rho * rho, std::sqrt (2.0) * rho);
            lowPass = 1.0 / denominator;
            highPass = -rho * rho / denominator;
        }

        // Linkwitz-Riley: the same section twice; LP^2 + HP^2 is an all-pass.
        Complex lowPass4() const   { return lowPass * lowPass; }
        Complex highPass4() const  { return highPass * highPass; }
        // Needed because the low band carries no high-crossover sections of its own; multiplying
        // it by this all-pass is what lets the three bands sum to an all-pass.
        Complex allPass() const    { return lowPass4() + highPass4(); }
    };

    struct Bands
    {
        Complex low, mid, high;
    };

    // low·AP_high + mid + high = LP4_low·AP_high + HP4_low·(LP4_high + HP4_high) = AP_low·AP_high,
    // whose magnitude is 1 at every frequency.
    Bands expectedBands (double rate, double lowHz, double highHz, double hz)
    {
        const Butterworth atLow (rate, lowHz, hz), atHigh (rate, highHz, hz);
        return { atLow.lowPass4() * atHigh.allPass(),
                 atLow.highPass4() * atHigh.lowPass4(),
                 atLow.highPass4() * atHigh.highPass4() };
    }

    Bands measureBands (int rate, float lowHz, float highHz, double hz)
    {
        Bands result;
        Complex* const targets[] { &result.low, &result.mid, &result.high };

        // Each band gets its own crossover, so every measurement starts from silence and no band
        // inherits state left by another band's tone.
        for (int band = 0; band < 3; ++band)
        {
            CrossoverLR crossover (rate, lowHz, highHz);
            *targets[band] = measureToneResponse ([&] (float x)
                                                  {
                                                      float out[3];
                                                      // process writes all three bands at once; the lambda
                                                      // returns only the band being measured.
                                                      crossover.process (x, out[0], out[1], out[2]);
                                                      return out[band];
                                                  },
                                                  rate, hz, 4 * rate, rate / 4);
        }

        return result;
    }
}

TEST (CrossoverLR, BandsAreLinkwitzRileyAndSumToAnAllPass)
{
    struct Case { int rate; float lowHz, highHz; double hz; };
    const Case cases[] {
        { 48000, 151.0f, 2000.0f, 50.0 },
        { 48000, 151.0f, 2000.0f, 151.0 },     // low band -6 dB at its crossover
        { 48000, 151.0f, 2000.0f, 600.0 },
        { 48000, 151.0f, 2000.0f, 2000.0 },
        { 48000, 151.0f, 2000.0f, 9000.0 },
        { 44100, 385.0f, 400.0f, 392.0 },
        { 44100, 1000.0f, 1000.0f, 700.0 },    // equal frequencies: still an all-pass
        { 44100, 1000.0f, 1000.0f, 1000.0 },
        { 96000, 75.0f, 10001.0f, 20000.0 },
        { 22050, 75.0f, 10001.0f, 3000.0 },
    };

    // All cases run once for each build that inEveryBuild selects, so every build must meet the
    // same tolerances.
    inEveryBuild ([&] {
    for (const auto& c : cases)
    {
        const Bands expected = expectedBands (c.rate, c.lowHz, c.highHz, c.hz);
        const Bands measured = measureBands (c.rate, c.lowHz, c.highHz, c.hz);
        const auto where = ::testing::Message() << c.rate << " Hz rate, bands " << c.lowHz << " / " << c.highHz
                                                << ", at " << c.hz << " Hz";

        EXPECT_LT (std::abs (measured.low - expected.low), 5.0e-3) << where << ": low " << measured.low << " vs " << expected.low;
        EXPECT_LT (std::abs (measured.mid - expected.mid), 5.0e-3) << where << ": mid " << measured.mid << " vs " << expected.mid;
        EXPECT_LT (std::abs (measured.high - expected.high), 5.0e-3) << where << ": high " << measured.high << " vs " << expected.high;
        // Follows from the all-pass identity in expectedBands; it also holds for equal band
        // frequencies such as 1000 / 1000.
        EXPECT_NEAR (std::abs (measured.low + measured.mid + measured.high), 1.0, 1.0e-3) << where;
    }
    });
}

// A band frequency at or above half the sample rate (a 10 kHz high band at 20 kHz)
// must not leave the sections ringing or growing.
TEST (CrossoverLR, BandFrequenciesAtNyquistStayStable)
{
    struct Case { int rate; float lowHz, highHz; };
    const Case cases[] {
        { 20000, 151.0f, 10000.0f },
        { 20000, 151.0f, 10001.0f },
        { 16000, 385.0f, 10001.0f },
        { 600, 385.0f, 400.0f },
    };

    for (const auto& c : cases)
    {
        CrossoverLR crossover (c.rate, c.lowHz, c.highHz);
        double latest = 0.0;
        float low, mid, high;

        // Twenty seconds of impulse response; only the peak over the last second is kept, so a
        // section that rings or grows fails the 1e-6 bound.
        for (int i = 0; i < 20 * c.rate; ++i)
        {
            crossover.process (i == 0 ? 1.0f : 0.0f, low, mid, high);
            if (i >= 19 * c.rate)
                latest = std::max ({ latest, (double) std::abs (low), (double) std::abs (mid), (double) std::abs (high) });
        }

        EXPECT_LT (latest, 1.0e-6) << c.rate << " Hz rate, bands " << c.lowHz << " / " << c.highHz;

        // A tone at an eighth of the rate, well inside the passband, shows that the sum stays an
        // all-pass even with a band clamped below Nyquist.
        const double hz = c.rate / 8.0;
        CrossoverLR fresh (c.rate, c.lowHz, c.highHz);
        const auto sum = measureToneResponse ([&] (float x)
                                              {
                                                  fresh.process (x, low, mid, high);
                                                  return low + mid + high;
                                              },
                                              c.rate, hz, 4 * c.rate, c.rate);
        EXPECT_NEAR (std::abs (sum), 1.0, 1.0e-3) << c.rate << " Hz rate, bands " << c.lowHz << " / " << c.highHz;
    }
}

// setFrequencies must leave the crossover exactly as if it had been built for the new pair.
TEST (CrossoverLR, SetFrequenciesMatchesAFreshCrossover)
{
    struct Case { float lowHz, highHz, newLowHz, newHighHz; };
    const Case cases[] {
        { 151.0f, 2000.0f, 300.0f, 5000.0f },
        { 151.0f, 2000.0f, 300.0f, 2000.0f },
        { 151.0f, 2000.0f, 151.0f, 5000.0f },
        { 151.0f, 2000.0f, 151.0f, 2000.0f },
    };

    for (const auto& c : cases)
    {
        CrossoverLR changed (44100, c.lowHz, c.highHz);
        changed.setFrequencies (c.newLowHz, c.newHighHz);
        CrossoverLR built (44100, c.newLowHz, c.newHighHz);

        // A fixed seed gives both crossovers the same noise, so any difference comes only from how
        // they were set up.
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

        for (int i = 0; i < 2000; ++i)
        {
            const float x = noise (random);
            float a[3], b[3];
            // Repeating setFrequencies with unchanged values each sample must leave state and
            // coefficients bit-identical, which ASSERT_EQ demands rather than a tolerance.
            changed.setFrequencies (c.newLowHz, c.newHighHz);
            changed.process (x, a[0], a[1], a[2]);
            built.process (x, b[0], b[1], b[2]);

            for (int band = 0; band < 3; ++band)
                ASSERT_EQ (a[band], b[band]) << c.newLowHz << " / " << c.newHighHz << ", sample " << i << ", band " << band;
        }
    }
}

// A change mid-stream takes effect at once: the steady state is that of the new pair.
TEST (CrossoverLR, FrequencyChangeTakesEffectMidStream)
{
    CrossoverLR crossover (48000, 100.0f, 1000.0f);
    float low, mid, high;

    // 4800 samples of a sine leave nonzero filter state before the change, so the test covers a
    // change made on a running stream.
    for (int i = 0; i < 4800; ++i)
        crossover.process (std::sin (0.01f * (float) i), low, mid, high);

    crossover.setFrequencies (250.0f, 4000.0f);
    const auto measured = measureToneResponse ([&] (float x)
                                               {
                                                   // As above, repeated calls with the same pair must
                                                   // not disturb the running filters while the tone is
                                                   // measured.
                                                   crossover.setFrequencies (250.0f, 4000.0f);
                                                   crossover.process (x, low, mid, high);
                                                   return mid;
                                               },
                                               48000.0, 1000.0, 48000, 12000);

    // Compared with the model for the new pair only; a response still shaped by 100 / 1000 Hz
    // would miss the 1e-3 bound.
    EXPECT_LT (std::abs (measured - expectedBands (48000.0, 250.0, 4000.0, 1000.0).mid), 1.0e-3);
}

// A band frequency at or above half the rate is designed at 0.99 of it, where the
// sections still decay.
TEST (CrossoverLR, BandAtOrAboveNyquistIsDesignedJustBelowIt)
{
    struct Case { int rate; float highHz; double hz; };
    const Case cases[] { { 20000, 10001.0f, 5000.0 }, { 20000, 10001.0f, 9900.0 }, { 16000, 12000.0f, 7000.0 } };

    for (const auto& c : cases)
    {
        // The model uses 0.99 of half the rate, e.g. 9900 Hz at 20 kHz, so a requested 10001 Hz or
        // 12000 Hz band must measure like one designed there.
        const Bands expected = expectedBands (c.rate, 151.0, 0.99 * c.rate / 2.0, c.hz);
        const Bands measured = measureBands (c.rate, 151.0f, c.highHz, c.hz);
        const auto where = ::testing::Message() << c.rate << " Hz rate, high band " << c.highHz << ", at " << c.hz << " Hz";

        EXPECT_LT (std::abs (measured.mid - expected.mid), 5.0e-3) << where << ": mid " << measured.mid << " vs " << expected.mid;
        EXPECT_LT (std::abs (measured.high - expected.high), 5.0e-3) << where << ": high " << measured.high << " vs " << expected.high;
    }
}
