#include "carts/IM.h"
#include "CartMeasure.h"
#include "CartTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace CartTest;

namespace
{
    constexpr double pi5 = 3.14159;

    double fold (double y, double c)
    {
        const double h = c * 2.14159 + 1.0, k = h / pi5;
        return std::sin (std::atan (y) * h) * k + (1.0 - k) * y;
    }
}

TEST (IM, PositiveInputAboveTheThresholdOnlyFolds)
{
    // B = 1: threshold 0.00001. A positive constant keeps v = x (its amplitude is far
    // above the threshold from the first sample), so y = x whatever A is.
    for (const Macros m : { Macros { 0.0f, 1.0f, 1.0f }, Macros { 1.0f, 1.0f, 0.0f }, Macros { 0.4f, 1.0f, 0.6f } })
        for (const float x : { 0.1f, 0.5f, 1.0f })
        {
            auto cart = makePrepared<IM> (48000.0f, m);
            for (float y : run (*cart, constant (256, x)))
                ASSERT_NEAR (y, fold (x, m.c), 1.0e-6) << "x " << x << ", A " << m.a << ", C " << m.c;
        }

    // C = 1: sin (3.14159 atan (1)) = sin (2.4674).
    EXPECT_NEAR (fold (1.0, 1.0), 0.6243, 1.0e-4);
}

TEST (IM, NegativeInputTakesTheEnvelopeInProportionA)
{
    // Once the Hilbert outputs settle on a constant x both equal x: amplitude |x| sqrt 2.
    // Any B < 1 puts every negative sample below the threshold: y = (1 - a) x + a |x| sqrt 2.
    for (const Macros m : { Macros { 0.0f, 0.0f, 0.0f }, Macros { 1.0f, 0.5f, 0.0f }, Macros { 0.5f, 0.9f, 1.0f } })
    {
        const float x = -0.5f;
        auto cart = makePrepared<IM> (48000.0f, m);
        const auto out = run (*cart, constant (48000, x));

        const double a = m.a * 0.952 + 0.048;
        const double y = (1.0 - a) * x + a * std::abs (x) * std::sqrt (2.0);
        EXPECT_NEAR (out.back(), fold (y, m.c), 1.0e-5) << "A " << m.a;
    }
}

TEST (IM, SmallPositiveInputBelowTheThresholdIsReplaced)
{
    // B = 0: threshold 0.1; a settled constant 0.05 lies below it, so v = 0.05 sqrt 2.
    auto cart = makePrepared<IM> (48000.0f, { 1.0f, 0.0f, 0.0f });
    const auto out = run (*cart, constant (48000, 0.05f));
    EXPECT_NEAR (out.back(), fold (0.05 * std::sqrt (2.0), 0.0), 1.0e-6);
}

namespace
{
    double threshold (double b) { return (1.0 - b) * 0.09999 + 0.00001; }
}

TEST (IM, ThresholdAndAmplitudeDecideWhatIsReplaced)
{
    // A = 1: y is wholly the replacement where the input counts as low. On a settled
    // constant x the amplitude is x sqrt 2. A sample is replaced when x < th - 0.00001
    // or when the amplitude itself is below th (only tiny inputs at B = 1 show that).
    struct Case { float b, x; bool replaced; };
    const Case cases[] {
        { 1.0f, 5.0e-6f, true },     // amplitude 7.1e-6 < th = 0.00001
        { 1.0f, 8.0e-6f, false },    // amplitude 1.13e-5
        { 0.5f, 0.0499f, true },     // th = 0.050005
        { 0.5f, 0.05f, false },      // above th - 0.00001 = 0.049995
        { 0.0f, 0.09995f, true },    // th = 0.1
        { 0.0f, 0.1f, false },
        { 0.25f, 0.07499f, true },   // th = 0.0750025
        { 0.25f, 0.0750f, false },
    };

    for (const auto& c : cases)
    {
        ASSERT_EQ ((double) c.x < threshold (c.b) - 0.00001 || c.x * std::sqrt (2.0) < threshold (c.b), c.replaced);
        auto cart = makePrepared<IM> (48000.0f, { 1.0f, c.b, 0.0f });
        const auto out = run (*cart, constant (48000, c.x));
        const double y = c.replaced ? c.x * std::sqrt (2.0) : c.x;
        EXPECT_NEAR (out.back(), fold (y, 0.0), 1.0e-4 * y) << "B " << c.b << ", x " << c.x;
    }
}

TEST (IM, RealizationAndDenialGlide)
{
    using namespace CartMeasure;

    // A 0 -> 1 on a settled -0.5 (B = 0, C = 0): the blend a glides from 0.048 to 1 over
    // 2 ms, y = (1 - a) x + a 0.5 sqrt 2 and the output rises with it.
    {
        const double m = 0.5 * std::sqrt (2.0), a = 0.048 + 0.952 * settledShare;
        auto cart = makePrepared<IM> (48000.0f, { 0, 0, 0 });
        const auto out = runStep (*cart, constant (52000, -0.5f), { 0, 0, 0 }, { 1, 0, 0 }, 48000);
        EXPECT_NEAR (out.back(), fold (m, 0.0), 1.0e-5);
        EXPECT_NEAR (samplesToReach (out, 48000, fold ((1.0 - a) * -0.5 + a * m, 0.0), true), (int) (48000.0 * (double) 0.002f), 1);
    }

    // C 0 -> 1 on a settled 0.5 (B = 1, kept as it is): the fold strength glides from 1
    // to 3.14159 over 3 ms.
    {
        const auto folded = [] (double h) {
            const double k = h / 3.14159;
            return std::sin (std::atan (0.5) * h) * k + (1.0 - k) * 0.5;
        };
        auto cart = makePrepared<IM> (48000.0f, { 0, 1, 0 });
        const auto out = runStep (*cart, constant (52000, 0.5f), { 0, 1, 0 }, { 0, 1, 1 }, 48000);
        EXPECT_NEAR (out.back(), folded (3.14159), 1.0e-5);
        EXPECT_NEAR (samplesToReach (out, 48000, folded (1.0 + 2.14159 * settledShare), true), (int) (48000.0 * (double) 0.003f), 1);
    }
}
