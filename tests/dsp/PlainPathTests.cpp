// Every kernel with a wider build dispatches through Lanes; forcing the plain builds
// must reach each of them, so that a processor with AVX-512 still runs the plain code.

#include "dsp/Arctangents.h"
#include "dsp/Lanes.h"
#include "dsp/SinesCosines.h"

#include "support/EveryFloat.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (PlainPaths, ScopedSwitchHidesTheWideBuildsAndRestoresTheChoice)
{
    const bool wide = Lanes::hasWideVectors(), many = Lanes::hasManyRegisters();
    EXPECT_EQ (wide, Lanes::wideVectors);
    EXPECT_EQ (many, Lanes::manyRegisters);

    {
        const Lanes::ScopedPlainPath plain;
        EXPECT_FALSE (Lanes::hasWideVectors());
        EXPECT_FALSE (Lanes::hasManyRegisters());
        EXPECT_FALSE (canRunEightLanes());
        EXPECT_FALSE (canRunSinesCosinesInLanes());

        {
            const Lanes::ScopedPlainPath nested;
            EXPECT_FALSE (Lanes::hasWideVectors());
        }

        EXPECT_FALSE (Lanes::hasWideVectors());   // the inner one restores the outer choice
    }

    EXPECT_EQ (Lanes::hasWideVectors(), wide);
    EXPECT_EQ (Lanes::hasManyRegisters(), many);

    Lanes::forcePlainPaths (true);
    EXPECT_FALSE (Lanes::hasWideVectors());
    Lanes::forcePlainPaths (false);
    EXPECT_EQ (Lanes::hasWideVectors(), wide);
}

// The dispatching entries, in the plain build, against the C library.
TEST (PlainPaths, ArctangentsSinesAndCosinesEqualTheLibrary)
{
    using namespace EveryFloat;
    const Lanes::ScopedPlainPath plain;

    struct Function { Batch dispatched; Reference library; };
    const Function functions[] {
        { arctangents, [] (float x) { return std::atan (x); } },
        { sines, [] (float x) { return std::sin (x); } },
        { cosines, [] (float x) { return std::cos (x); } },
    };

    const std::vector<float> values { 0.0f, -1.0e-5f, 0.5f, -0.78f, 1.3f, 2.9f, -4.4f, 6.2831855f, 119.0f, -120.5f,
                                      1.0e6f, INFINITY, -INFINITY, NAN, 3.0f, -0.0f, 1.0e-40f };

    for (const auto& f : functions)
    {
        expectSameAsLibrary (f.dispatched, f.library, std::uint64_t { 1 } << 32, 65521, false);
        expectRunsOfAnyLengthInPlace (f.dispatched, f.library, values);
    }
}
