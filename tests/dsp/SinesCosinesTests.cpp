#include "dsp/SinesCosines.h"

#include "support/EveryFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    using namespace EveryFloat;

    float librarySine (float x)    { return std::sin (x); }
    float libraryCosine (float x)  { return std::cos (x); }

    struct Function
    {
        Batch inLanes, dispatched;
        Reference library;
    };

    const Function functions[] { { sinesInLanes, sines, librarySine }, { cosinesInLanes, cosines, libraryCosine } };

    // Every float the lanes compute themselves (below 128 in size, both signs), and
    // one in 97 of the others, which go to the library.
    void expectEveryFloatAsLibrary (const Function& f, bool flushToZero, std::uint64_t stride)
    {
        constexpr std::uint64_t sign = 0x80000000, fromLanes = 0x43000000;

        for (const std::uint64_t half : { std::uint64_t { 0 }, sign })
        {
            expectSameAsLibrary (f.inLanes, f.library, half + fromLanes, stride, flushToZero, half);
            expectSameAsLibrary (f.inLanes, f.library, half + sign, 97, flushToZero, half + fromLanes);
        }
    }
}

TEST (SinesCosines, EqualTheLibraryForEveryFloat)
{
    if (! canRunSinesCosinesInLanes())
        GTEST_SKIP() << "this processor takes the library's own functions";

    for (const auto& f : functions)
        expectEveryFloatAsLibrary (f, false, 1);
}

// The engine runs its blocks with denormals flushed.
TEST (SinesCosines, EqualTheLibraryWithDenormalsFlushed)
{
    if (! canRunSinesCosinesInLanes())
        GTEST_SKIP() << "this processor takes the library's own functions";

    for (const auto& f : functions)
    {
        expectEveryFloatAsLibrary (f, true, 101);
        expectSameAsLibrary (f.inLanes, f.library, 0x00800000, 1, true);
        expectSameAsLibrary (f.inLanes, f.library, 0x80800000, 1, true, 0x80000000);
    }
}

// Each path of the reduction (tiny, below pi/4, each quadrant, beyond 120, inf and
// NaN) in runs of every length, in place, in the lanes and through the dispatch.
TEST (SinesCosines, RunsOfAnyLengthInPlace)
{
    const std::vector<float> values { 0.0f, -1.0e-5f, 0.5f, -0.78f, 1.3f, 2.9f, -4.4f, 6.2831855f, 119.0f, -120.5f,
                                      1.0e6f, INFINITY, -INFINITY, NAN, 3.0f, -0.0f, 1.0e-40f };

    for (const auto& f : functions)
    {
        expectRunsOfAnyLengthInPlace (f.dispatched, f.library, values);

        if (canRunSinesCosinesInLanes())
            expectRunsOfAnyLengthInPlace (f.inLanes, f.library, values);
    }
}
