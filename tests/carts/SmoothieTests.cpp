// The octave-divider waveshaper: how its stages and macros are wired, the
// sub-octave share, and the DC blocker.

#include "carts/Smoothie.h"
#include "carts/SmoothieCurves.h"
#include "dsp/CurveSet.h"
#include "dsp/OctaveDivider.h"
#include "CartTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

using namespace CartTest;

TEST (Smoothie, FirstSampleRunsBothStagesWithTheMacrosTakenAtOnce)
{
    // An input of exactly +1 with C = 0 looks up both first-stage curves at their ends
    // (0.73 and 0.6), blended by the sub-octave position. The second stage and the mix
    // take their targets at once; the blocker passes a first sample unchanged.
    for (auto [a, b] : { std::pair { 0.0f, 0.0f }, std::pair { 1.0f, 1.0f }, std::pair { 0.3f, 0.6f } })
    {
        OctaveDivider divider (48000.0f);
        const float p1 = std::min (1.0f, std::max (0.0f, (divider.process (1.0f) + 1.0f) * 0.5f));
        const float v = 0.73f * (1.0f - p1) + 0.6f * p1;

        CurveSet second (48000.0f);
        second.addCurve (SmoothieCurves::curve2a, (unsigned) std::size (SmoothieCurves::curve2a), 4096, true, true);
        second.addCurve (SmoothieCurves::curve2b, (unsigned) std::size (SmoothieCurves::curve2b), 4096, true, true);
        const float w2 = second.process (a * 0.94f + 0.01f, v);
        const float m = b * 0.5f + 0.25f;

        const auto out = run (*makePrepared<Smoothie> (48000.0f, { a, b, 0.0f }), { 1.0f });
        EXPECT_NEAR (out[0], (1.0f - m) * v + m * w2, 1.0e-6f) << a << ", " << b;
    }
}

TEST (Smoothie, SufferingAddsTheSubOctave)
{
    // A loud 200 Hz sine: the divider's sub-octave lies at 100 Hz. C mixes it into the
    // shaper's input, so the output's 100 Hz share grows with C.
    const double rate = 48000.0;
    std::vector<float> in (48000);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (float) (0.8 * std::sin (2.0 * M_PI * 200.0 * (double) i / rate));

    const double without = amplitudeAt (run (*makePrepared<Smoothie> (48000.0f, { 0.5f, 0.5f, 0.0f }), in), 9600, 100.0, rate);
    const double with = amplitudeAt (run (*makePrepared<Smoothie> (48000.0f, { 0.5f, 0.5f, 1.0f }), in), 9600, 100.0, rate);

    EXPECT_GT (with, 0.1);
    EXPECT_GT (with, 3.0 * without);
}

TEST (Smoothie, ConstantInputIsBlockedToNearZero)
{
    const auto out = run (*makePrepared<Smoothie> (48000.0f, { 0.7f, 0.2f, 0.4f }), std::vector<float> (48000, 0.5f));
    EXPECT_GT (std::abs (out[0]), 0.1f);
    EXPECT_LT (std::abs (out.back()), 1.0e-5f);
}
