/*
 * Tests a HilbertTransformer that sends each input sample through two chains of four allpass
 * sections and writes two outputs, a and b, whose phases differ by about 90 degrees across the
 * band. The tests check the stored coefficients, the first samples after an impulse, and the
 * settled response to a constant and to sines. They also check that per-sample, whole-block and
 * B-only block processing match each other and match responses computed in double from the design
 * coefficients. SineFit and fitToneResponse measure settled output, chainResponse and chainImpulse
 * give the expected values, and run drives one transformer through a chosen entry point.
 */
#include "dsp/HilbertTransformer.h"
#include "EveryBuild.h"
#include "ToneResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
    constexpr double pi = 3.14159265358979323846;

    // Least-squares fit of a cos (wn) + b sin (wn) = amplitude sin (wn + phase).
    struct SineFit
    {
        // Running sums for the 2x2 normal equations: cc = sum of cos², ss = sum of sin², cs = sum
        // of cos·sin, yc = sum of y·cos, ys = sum of y·sin, over every added sample.
        double cc = 0, ss = 0, cs = 0, yc = 0, ys = 0;

        // Adds output y at sample index n of a tone with angular frequency w in radians per
        // sample.
        void add (double w, int n, double y)
        {
            const double c = std::cos (w * n), s = std::sin (w * n);
            cc += c * c; ss += s * s; cs += c * s; yc += y * c; ys += y * s;
        }

        void solve (double& amplitude, double& phaseDegrees) const
        {
            // Cramer's rule on [cc cs; cs ss][a b] = [yc ys]. With w = 0 every sin is 0, so ss, cs
            // and det are all 0 and the division gives no finite answer.
            const double det = cc * ss - cs * cs;
            const double a = (yc * ss - ys * cs) / det;
            const double b = (ys * cc - yc * cs) / det;
            amplitude = std::hypot (a, b);
            // a cos + b sin = A sin (wn + phi) with A cos phi = b and A sin phi = a, so phi =
            // atan2 (a, b). For example a = 0, b = 1 gives 0 degrees, and a = 1, b = 0 gives 90.
            phaseDegrees = std::atan2 (a, b) * 180.0 / pi;
        }
    };
}

TEST (HilbertTransformer, StoresSquaredDesignCoefficients)
{
    const HilbertTransformer h;
    // Squares of designA and designB below, rounded to float. For example 0.6923878² ≈ 0.47940087
    // and 0.4021921² ≈ 0.16175850.
    const float storedA[] { 0.47940087f, 0.87621850f, 0.97659761f, 0.99749923f };
    const float storedB[] { 0.16175850f, 0.73302895f, 0.94534969f, 0.99059916f };

    ASSERT_EQ (h.chainA.size(), 4u);
    ASSERT_EQ (h.chainB.size(), 4u);

    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ (h.chainA[i].coefficient, storedA[i]) << "section " << i + 1;
        EXPECT_FLOAT_EQ (h.chainB[i].coefficient, storedB[i]) << "section " << i + 1;
    }
}

TEST (HilbertTransformer, ImpulseLeavesChainBAtOnceAndChainAOneSampleLate)
{
    // With empty history each section passes c x input.
    HilbertTransformer h;
    const float x = 0.75f;
    float a = 1.0f, b = 0.0f;

    // Chain A's extra sample of delay keeps a at 0 on the first call, while b is already x times
    // the product of chain B's four coefficients.
    h.process (x, a, b);
    EXPECT_EQ (a, 0.0f);
    EXPECT_FLOAT_EQ (b, 0.16175850f * x * 0.73302895f * 0.94534969f * 0.99059916f);

    // The impulse now reaches a, scaled by the product of chain A's coefficients.
    h.process (0.0f, a, b);
    EXPECT_FLOAT_EQ (a, 0.47940087f * x * 0.87621850f * 0.97659761f * 0.99749923f);
}

TEST (HilbertTransformer, ConstantInputSettlesToItself)
{
    // Each section has gain -1 at 0 Hz, so each chain of four has +1.
    HilbertTransformer h;
    float a = 0.0f, b = 0.0f;

    // Each section's poles satisfy z² = c², so ringing shrinks by c² every two samples. Even at c²
    // = 0.9975, 100000 such steps leave nothing near the 1e-5 tolerance.
    for (int i = 0; i < 200000; ++i)
        h.process (0.3f, a, b);

    EXPECT_NEAR (a, 0.3f, 1.0e-5f);
    EXPECT_NEAR (b, 0.3f, 1.0e-5f);
}

TEST (HilbertTransformer, QuadratureAndUnitMagnitudeAcrossTheBand)
{
    // The design's equiripple phase error is 0.7033 degrees from about 22 Hz to
    // about 20 Hz below Nyquist (float-rounded coefficients included); 0.72 leaves
    // room for the fit. Below 20 Hz the difference shrinks.
    struct Case { double rate, hz, degrees, tolerance; };
    // Each case gives the sample rate, tone frequency, expected lead of b over a in degrees, and
    // tolerance. The last case sits below the equiripple band, where the lead is only 73.46
    // degrees.
    const Case cases[] {
        { 44100.0, 30.0, 90.0, 0.72 },
        { 44100.0, 100.0, 90.0, 0.72 },
        { 44100.0, 1000.0, 90.0, 0.72 },
        { 44100.0, 5000.0, 90.0, 0.72 },
        { 44100.0, 10000.0, 90.0, 0.72 },
        { 44100.0, 15000.0, 90.0, 0.72 },
        { 44100.0, 20000.0, 90.0, 0.72 },
        { 44100.0, 22000.0, 90.0, 0.72 },
        { 48000.0, 30.0, 90.0, 0.72 },
        { 48000.0, 440.0, 90.0, 0.72 },
        { 48000.0, 3000.0, 90.0, 0.72 },
        { 48000.0, 12000.0, 90.0, 0.72 },
        { 48000.0, 20000.0, 90.0, 0.72 },
        { 48000.0, 23900.0, 90.0, 0.72 },
        { 44100.0, 10.0, 73.46, 0.3 },
    };

    for (const auto& c : cases)
    {
        HilbertTransformer h;
        const double w = 2.0 * pi * c.hz / c.rate;
        // One second of samples to let transients die, then one second fed to the fits.
        const int settle = (int) c.rate, length = (int) c.rate;
        SineFit fitA, fitB;

        for (int n = 0; n < settle + length; ++n)
        {
            float a = 0.0f, b = 0.0f;
            h.process ((float) std::sin (w * n), a, b);

            if (n >= settle)
            {
                fitA.add (w, n, a);
                fitB.add (w, n, b);
            }
        }

        double magA = 0, phaseA = 0, magB = 0, phaseB = 0;
        fitA.solve (magA, phaseA);
        fitB.solve (magB, phaseB);

        double lead = phaseB - phaseA;
        // Wraps the lead into [-180, 180). For example -270 becomes -270 - 360·floor (-90/360) =
        // 90.
        lead -= 360.0 * std::floor ((lead + 180.0) / 360.0);

        EXPECT_NEAR (lead, c.degrees, c.tolerance) << c.hz << " Hz at " << c.rate;
        // Both chains are allpass, so each output keeps unit amplitude.
        EXPECT_NEAR (magA, 1.0, 1.0e-4) << c.hz << " Hz at " << c.rate;
        EXPECT_NEAR (magB, 1.0, 1.0e-4) << c.hz << " Hz at " << c.rate;
    }
}

//==============================================================================
namespace
{
    using Complex = std::complex<double>;

    // Each section is (c^2 - z^-2) / (1 - c^2 z^-2); chain A is followed by one sample of delay.
    Complex chainResponse (const double (&design)[4], double w, bool delayed)
    {
        // z2 is z^-2 on the unit circle, e^(-2iw). The delayed chain starts from z^-1 = e^(-iw).
        const Complex z2 = std::polar (1.0, -2.0 * w);
        Complex h = delayed ? std::polar (1.0, -w) : Complex (1.0);

        for (const double c : design)
            h *= (c * c - z2) / (1.0 - c * c * z2);

        return h;
    }

    constexpr double designA[] { 0.6923878, 0.9360654322959, 0.9882295226860, 0.9987488452737 };
    constexpr double designB[] { 0.4021921162426, 0.8561710882420, 0.9722909545651, 0.9952884791278 };

    // The ways in to the transformer: one sample at a time, whole blocks of both
    // outputs, and blocks of B alone; blocks in runs of changing length.
    enum class Way { samples, blocks, blocksOfB };

    void run (HilbertTransformer& h, Way way, const std::vector<float>& x, std::vector<float>& a, std::vector<float>& b)
    {
        a.assign (x.size(), 0.0f);
        b.assign (x.size(), 0.0f);

        if (way == Way::samples)
        {
            for (size_t i = 0; i < x.size(); ++i)
                h.process (x[i], a[i], b[i]);

            return;
        }

        // Block lengths cycle 1, 2, …, 61, 1, …, so blocks start at 0, 1, 3, 6, … and every length
        // from 1 to 61 is exercised against the state left by the block before.
        for (size_t start = 0, n = 1; start < x.size(); start += n, n = n % 61 + 1)
        {
            // Clips the final block to the samples that remain.
            const int count = (int) std::min (n, x.size() - start);

            if (way == Way::blocks)
                h.processBlock (count, x.data() + start, a.data() + start, b.data() + start);
            else
                h.processBlockB (count, x.data() + start, b.data() + start);
        }
    }
}

// Each output on its own, against the chains built from the design coefficients:
// a wrong coefficient, a lost delay or swapped outputs moves a phase.
TEST (HilbertTransformer, EachOutputHasThePhaseOfItsChainInEveryBuild)
{
    struct Case { double rate, hz; };
    const Case cases[] { { 48000.0, 10.0 }, { 48000.0, 30.0 }, { 48000.0, 250.0 }, { 48000.0, 1000.0 },
                         { 48000.0, 6000.0 }, { 48000.0, 15000.0 }, { 48000.0, 23000.0 },
                         { 44100.0, 50.0 }, { 44100.0, 3000.0 }, { 44100.0, 20000.0 } };

    inEveryBuild ([&]
    {
        for (const Way way : { Way::samples, Way::blocks, Way::blocksOfB })
        {
            for (const auto& c : cases)
            {
                const double w = 2.0 * pi * c.hz / c.rate;
                // 20000 samples of settling precede the 20000 samples fitted by fitToneResponse.
                const int settle = 20000, length = 20000;
                const auto x = toneInput (c.rate, c.hz, settle + length);
                std::vector<float> a, b;
                HilbertTransformer h;
                run (h, way, x, a, b);

                const auto where = ::testing::Message() << "way " << (int) way << ", " << c.hz << " Hz at " << c.rate;
                const Complex expectedB = chainResponse (designB, w, false);
                const Complex measuredB = fitToneResponse (b, c.rate, c.hz, settle);
                // The bound is on the complex difference, so it catches errors in magnitude and in
                // phase at once.
                EXPECT_LT (std::abs (measuredB - expectedB), 2.0e-5) << where << ": B " << measuredB << " vs " << expectedB;

                // Way::blocksOfB never writes a, so A is checked only for the other two ways.
                if (way != Way::blocksOfB)
                {
                    const Complex expectedA = chainResponse (designA, w, true);
                    const Complex measuredA = fitToneResponse (a, c.rate, c.hz, settle);
                    EXPECT_LT (std::abs (measuredA - expectedA), 2.0e-5) << where << ": A " << measuredA << " vs " << expectedA;
                }
            }
        }
    });
}

// Blocks carry every memory from one block to the next, as single calls do.
TEST (HilbertTransformer, BlocksGiveTheBitsOfSingleCallsInEveryBuild)
{
    std::vector<float> x (5000);
    // A fixed seed makes the noise input the same on every run.
    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (auto& v : x)
        v = noise (random);

    inEveryBuild ([&]
    {
        HilbertTransformer single, blocks, blocksOfB;
        std::vector<float> a, b, blockA, blockB, onlyA, onlyB;
        run (single, Way::samples, x, a, b);
        run (blocks, Way::blocks, x, blockA, blockB);
        run (blocksOfB, Way::blocksOfB, x, onlyA, onlyB);

        for (size_t i = 0; i < x.size(); ++i)
        {
            // Exact equality: block processing must give the very same float bits as single calls,
            // not just close values.
            ASSERT_EQ (blockA[i], a[i]) << "sample " << i;
            ASSERT_EQ (blockB[i], b[i]) << "sample " << i;
            // onlyA stays all zeros and is not compared.
            ASSERT_EQ (onlyB[i], b[i]) << "sample " << i;
        }
    });
}

// From silence, each output is its chain's impulse response (chain A's one sample
// late), worked out here in double from the design coefficients.
TEST (HilbertTransformer, ImpulseResponsesFromSilenceInEveryBuild)
{
    // Runs the impulse through the four section recursions in double. Chain A's sample of delay is
    // added at the comparison, not here.
    const auto chainImpulse = [] (const double (&design)[4], int length)
    {
        std::vector<double> v (length, 0.0);
        v[0] = 1.0;

        for (const double c : design)
        {
            std::vector<double> y (length, 0.0);

            // y[n] = c^2 (x[n] + y[n - 2]) - x[n - 2]
            for (int n = 0; n < length; ++n)
                y[n] = c * c * (v[n] + (n >= 2 ? y[n - 2] : 0.0)) - (n >= 2 ? v[n - 2] : 0.0);

            // Each section's output becomes the next section's input.
            v = y;
        }

        return v;
    };

    constexpr int length = 400;
    const auto a = chainImpulse (designA, length), b = chainImpulse (designB, length);
    std::vector<float> x (length, 0.0f);
    x[0] = 1.0f;

    inEveryBuild ([&]
    {
        for (const Way way : { Way::samples, Way::blocks, Way::blocksOfB })
        {
            HilbertTransformer h;
            std::vector<float> outA, outB;
            run (h, way, x, outA, outB);

            for (int n = 0; n < length; ++n)
            {
                ASSERT_NEAR (outB[n], b[n], 1.0e-6) << "way " << (int) way << ", B at " << n;

                if (way != Way::blocksOfB)
                    ASSERT_NEAR (outA[n], n == 0 ? 0.0 : a[n - 1], 1.0e-6) << "way " << (int) way << ", A at " << n;
            }
        }
    });
}
