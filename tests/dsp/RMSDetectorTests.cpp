#include "dsp/RMSDetector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    double coefficientFor (double rate, double seconds)
    {
        return (float) (1.0 - std::exp (-1.0 / (2.0 * seconds * rate)));
    }
}

// A unit step from silence: the mean square covers coefficient x (1 - ms) per sample,
// so after n samples it is 1 - (1 - c)^n.
TEST (RMSDetector, StepResponseFollowsTheCoefficient)
{
    struct Case { float rate, seconds; };
    const Case cases[] { { 48000.0f, 0.25f }, { 44100.0f, 0.01f }, { 96000.0f, 0.25f } };

    for (const auto& c : cases)
    {
        RMSDetector detector;
        detector.prepare (c.rate, c.seconds);
        const double coefficient = coefficientFor (c.rate, c.seconds);

        // At 48 kHz and 0.25 s the coefficient is about 4.2e-5.
        EXPECT_FLOAT_EQ (detector.process (1.0f), (float) (std::sqrt (coefficient) * std::sqrt (2.0))) << c.rate;

        const int timeConstant = (int) std::lround (2.0 * (double) c.seconds * (double) c.rate);
        float level = 0.0f;
        for (int i = 1; i < timeConstant; ++i)
            level = detector.process (1.0f);

        const double meanSquare = 1.0 - std::pow (1.0 - coefficient, timeConstant);
        EXPECT_NEAR (level, std::sqrt (2.0 * meanSquare), 1.0e-3) << c.rate << " Hz, " << c.seconds << " s";
    }
}

// A square that lies within the coefficient of the mean square is taken at once;
// a mean square below 1e-27 reads 0.
TEST (RMSDetector, SmallStepsAreTakenWhole)
{
    const double coefficient = coefficientFor (48000.0, 0.25);   // about 4.17e-5

    struct Case { float x; double expectedMeanSquare; };
    const Case cases[] {
        { 0.005f, 0.005 * 0.005 },                        // 2.5e-5, within the coefficient
        { 0.0075f, coefficient * 0.0075 * 0.0075 },       // 5.6e-5, one coefficient step
        { -0.005f, 0.005 * 0.005 },
        { 1.0e-13f, 1.0e-26 },
        { 3.2e-14f, 3.2e-14 * 3.2e-14 },                   // 1.02e-27 stays
        { 3.1e-14f, 0.0 },                                 // 0.96e-27 is floored
        { 1.0e-14f, 0.0 },                                 // 1e-28 is floored
    };

    for (const auto& c : cases)
    {
        RMSDetector detector;
        detector.prepare (48000.0f, 0.25f);
        EXPECT_FLOAT_EQ (detector.process (c.x), (float) std::sqrt (2.0 * c.expectedMeanSquare)) << c.x;
    }
}

TEST (RMSDetector, SilenceDecaysToExactlyZero)
{
    RMSDetector detector;
    detector.prepare (48000.0f, 0.25f);
    const double coefficient = coefficientFor (48000.0, 0.25);

    float level = 0.0f;
    for (int i = 0; i < 300000; ++i)
        level = detector.process (1.0f);
    const double startMeanSquare = (double) level * (double) level / 2.0;
    ASSERT_GT (startMeanSquare, 0.99);

    // Silence shrinks the mean square by (1 - c) per sample until it is at most c,
    // then it drops to 0.
    const int expectedSamples = (int) std::ceil (std::log (coefficient / startMeanSquare) / std::log (1.0 - coefficient));
    int samples = 0;
    while (detector.process (0.0f) > 0.0f && samples < 2 * expectedSamples)
        ++samples;

    EXPECT_NEAR (samples, expectedSamples, expectedSamples / 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (detector.process (0.0f), 0.0f);
}
