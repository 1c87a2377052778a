/*
 * Checks the MonkeyCart waveshaper sample by sample against a reference transfer curve built from
 * tanh, and checks that the curve is odd and gives exactly 0 at 0. Each shaped value comes from a
 * freshly prepared cart fed one sample, so no state carries from one call to the next.
 */
#include "carts/MonkeyCart.h"
#include "CartTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace CartTest;

namespace
{
    // The transfer curve in its tanh form: D = tanh (k m / 2), S = tanh (k / 2).
    double transfer (double x, double a, double b, double c)
    {
        // At A = 0, k = 0.1, so S = tanh (0.05) = 0.0499584, the constant used in TransferValues.
        const double k = 0.1 + 29.9 * a, share = 0.15 + 0.7 * b, f = 3.0 + 6.0 * c;
        const double m = std::abs (x);
        const double d = std::tanh (k * m / 2.0), s = std::tanh (k / 2.0);
        // Dividing D by S makes the second term exactly 1 at m = 1, whatever k is.
        const double y = std::sin (f * m * s * s) * d * share + (1.0 - share) * d / s;
        return x >= 0.0 ? y : -y;
    }

    float shape (float x, Macros m)
    {
        // A new cart for every call keeps earlier samples from affecting the result.
        auto cart = makePrepared<MonkeyCart> (48000.0f, m);
        float sample = x;
        cart->process (1, &sample, &sample);
        return sample;
    }
}

TEST (MonkeyCart, TransferValues)
{
    // A = 0, B = 0, C = 0 at x = 1: 0.15 sin (3 S^2) S + 0.85 with S = 0.0499584.
    const double s = 0.0499584;
    EXPECT_NEAR (shape (1.0f, { 0.0f, 0.0f, 0.0f }), 0.15 * std::sin (3.0 * s * s) * s + 0.85, 1.0e-6);

    // B = 1: 0.85 D sin (f m S^2) + 0.15 D / S.
    const Macros table[] { { 0.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 1.0f }, { 0.5f, 1.0f, 0.0f },
                           { 1.0f, 0.0f, 0.5f }, { 0.2f, 0.6f, 1.0f } };

    for (const auto& m : table)
        for (const float x : { 0.0f, 0.05f, 0.3f, 0.5f, -0.5f, 0.9f, 1.0f, -1.0f })
            EXPECT_NEAR (shape (x, m), transfer (x, m.a, m.b, m.c), 2.0e-6)
                << "x " << x << ", A " << m.a << ", B " << m.b << ", C " << m.c;
}

TEST (MonkeyCart, OddSymmetricAndSilentAtZero)
{
    for (const Macros m : { Macros { 0.0f, 0.0f, 0.0f }, Macros { 1.0f, 0.0f, 1.0f }, Macros { 0.37f, 0.81f, 0.5f } })
    {
        EXPECT_EQ (shape (0.0f, m), 0.0f);

        // Exact equality, not nearness: the symmetry must hold bit for bit.
        for (const float x : { 0.01f, 0.25f, 0.5f, 0.75f, 1.0f })
            EXPECT_EQ (shape (-x, m), -shape (x, m));
    }
}
