#include "carts/IM.h"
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
