#include "dsp/FilterMS20.h"
#include "dsp/HighPassSVF.h"
#include "ToneResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace
{
    constexpr double pi = 3.141592653589793;

    // The low-pass is the bilinear image (without pre-warping) of
    // wc^2 / (s^2 + (7/3 - resonance) wc s + wc^2), with wc = 2 pi cutoff.
    std::complex<double> ms20Response (double rate, double cutoffHz, double resonance, double hz)
    {
        const double analog = 2.0 * rate * std::tan (pi * hz / rate);
        const double rho = analog / (2.0 * pi * cutoffHz);
        return 1.0 / std::complex<double> (1.0 - rho * rho, (7.0 / 3.0 - resonance) * rho);
    }

    // The high-pass is pre-warped: s^2 / (s^2 + damping s + 1) at s = j tan (pi f / fs) / tan (pi fc / fs).
    std::complex<double> svfResponse (double rate, double cutoffHz, double damping, double hz)
    {
        const double rho = std::tan (pi * hz / rate) / std::tan (pi * cutoffHz / rate);
        return -rho * rho / std::complex<double> (1.0 - rho * rho, damping * rho);
    }
}

TEST (FilterMS20, ResponseFollowsItsAnalogPrototype)
{
    struct Case { float rate; double cutoff, resonance, hz; };
    const Case cases[] {
        { 48000.0f, 1000.0, 1.0, 100.0 },
        { 48000.0f, 1000.0, 1.0, 1000.0 },     // Q 3/4: about -2.5 dB at the cutoff
        { 48000.0f, 1000.0, 1.0, 5000.0 },
        { 48000.0f, 1000.0, 0.0, 1000.0 },
        { 44100.0f, 200.0, 0.5, 300.0 },
        { 96000.0f, 10000.0, 1.13333, 8000.0 },
        { 44100.0f, 20000.0, 1.0, 15000.0 },
    };

    for (const auto& c : cases)
    {
        FilterMS20 filter;
        filter.prepare (c.rate);
        const auto response = measureToneResponse ([&] (float x) { return filter.process (x, c.cutoff, c.resonance); },
                                                   c.rate, c.hz, 20000, 20000);
        const auto expected = ms20Response (c.rate, c.cutoff, c.resonance, c.hz);
        EXPECT_LT (std::abs (response - expected), std::abs (expected) * 1.0e-4)
            << c.rate << " Hz rate, cutoff " << c.cutoff << ", resonance " << c.resonance << ", at " << c.hz;
    }
}

TEST (FilterMS20, PrepareRestartsForTheNewRate)
{
    FilterMS20 reused;
    reused.prepare (44100.0f);
    for (int i = 0; i < 1000; ++i)
        (void) reused.process (std::sin (0.1f * (float) i), 2000.0, 1.0);

    reused.prepare (96000.0f);
    FilterMS20 fresh;
    fresh.prepare (96000.0f);

    // Prepared means at rest: silence in, silence out.
    FilterMS20 silent;
    silent.prepare (48000.0f);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (silent.process (0.0f, 1000.0, 1.0), 0.0f) << "sample " << i;

    for (int i = 0; i < 1000; ++i)
    {
        const float x = i == 0 ? 1.0f : 0.0f;
        ASSERT_EQ (reused.process (x, 2000.0, 1.0), fresh.process (x, 2000.0, 1.0)) << "sample " << i;
    }
}

TEST (HighPassSVF, ResponseFollowsItsAnalogPrototype)
{
    struct Case { float rate; double cutoff, damping, hz; };
    const Case cases[] {
        { 48000.0f, 1000.0, 1.0, 100.0 },
        { 48000.0f, 1000.0, 1.0, 1000.0 },     // exactly -20 log10 (damping) at the cutoff
        { 48000.0f, 1000.0, 1.0, 5000.0 },
        { 48000.0f, 60.0, 1.0, 30.0 },
        { 44100.0f, 20.0, 1.13333, 20.0 },
        { 96000.0f, 300.0, 0.2, 300.0 },
        { 44100.0f, 20000.0, 1.0, 10000.0 },
        { 44100.0f, 20000.0, 1.0, 21000.0 },
    };

    for (const auto& c : cases)
    {
        HighPassSVF filter (c.rate);
        const auto response = measureToneResponse ([&] (float x) { return filter.process (x, c.cutoff, c.damping); },
                                                   c.rate, c.hz, 40000, 20000);
        const auto expected = svfResponse (c.rate, c.cutoff, c.damping, c.hz);
        EXPECT_NEAR (toDecibels (std::abs (response)), toDecibels (std::abs (expected)), 0.01)
            << c.rate << " Hz rate, cutoff " << c.cutoff << ", damping " << c.damping << ", at " << c.hz;
        EXPECT_NEAR (std::arg (response / expected), 0.0, 1.0e-3)
            << c.rate << " Hz rate, cutoff " << c.cutoff << ", damping " << c.damping << ", at " << c.hz;
    }
}

TEST (HighPassSVF, NaNInputCountsAsZero)
{
    HighPassSVF withNaN (48000.0f), withZero (48000.0f);

    for (int i = 0; i < 500; ++i)
    {
        const float x = std::sin (0.05f * (float) i);
        const bool hole = i % 97 == 13;
        ASSERT_EQ (withNaN.process (hole ? std::numeric_limits<float>::quiet_NaN() : x, 500.0, 1.0),
                   withZero.process (hole ? 0.0f : x, 500.0, 1.0)) << "sample " << i;
    }
}

// One infinite sample must not leave the filter stuck at NaN.
TEST (HighPassSVF, RecoversFromAnInfiniteInput)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { int samplesBefore; float spike; };
    const Case cases[] { { 0, inf }, { 0, -inf }, { 300, inf }, { 301, -inf } };

    for (const auto& c : cases)
    {
        HighPassSVF filter (48000.0f);
        const auto input = [] (int i) { return 0.5f * std::sin (0.03f * (float) i); };

        for (int i = 0; i < c.samplesBefore; ++i)
            (void) filter.process (input (i), 1000.0, 1.0);

        (void) filter.process (c.spike, 1000.0, 1.0);
        (void) filter.process (input (0), 1000.0, 1.0);   // the states turn NaN here and are cleared

        // From a cleared state it behaves as a new filter.
        HighPassSVF fresh (48000.0f);

        for (int i = 1; i < 2000; ++i)
        {
            const float y = filter.process (input (i), 1000.0, 1.0);
            ASSERT_TRUE (std::isfinite (y)) << c.samplesBefore << ": sample " << i;
            ASSERT_EQ (y, fresh.process (input (i), 1000.0, 1.0)) << c.samplesBefore << ": sample " << i;
        }
    }
}

// The main filter asks for up to 20 kHz at any rate; at 22.05 kHz that is above
// Nyquist, where the tangent approximation has its pole.
TEST (HighPassSVF, CutoffsAtOrAboveNyquistAreHeldJustBelowIt)
{
    for (double cutoff : { 11025.0, 15000.0, 20000.0 })
    {
        HighPassSVF filter (22050.0f), reference (22050.0f);

        for (int i = 0; i < 20000; ++i)
        {
            const float x = 0.5f * std::sin (0.3f * (float) i);
            const float y = filter.process (x, cutoff, 1.0);
            ASSERT_TRUE (std::isfinite (y)) << cutoff << ": sample " << i;
            ASSERT_EQ (y, reference.process (x, 1.0e6, 1.0)) << cutoff << ": sample " << i;   // all held at the same edge
        }
    }
}
