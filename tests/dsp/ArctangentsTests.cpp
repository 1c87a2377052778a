#include "dsp/Arctangents.h"

#include "support/EveryFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    using namespace EveryFloat;

    float libraryArctangent (float x)
    {
        return std::atan (x);
    }

    // Both builds, where the processor can run them; arctangents runs one of them.
    std::vector<Batch> builds()
    {
        std::vector<Batch> all { arctangentsInFourLanes };

        if (canRunEightLanes())
            all.push_back (arctangentsInEightLanes);

        return all;
    }
}

TEST (Arctangents, EqualTheLibraryForEveryFloat)
{
    for (auto build : builds())
        expectSameAsLibrary (build, libraryArctangent, std::uint64_t { 1 } << 32, 1, false);
}

// The engine runs its blocks with denormals flushed: tiny inputs and results then
// behave as in the library too.
TEST (Arctangents, EqualTheLibraryWithDenormalsFlushed)
{
    for (auto build : builds())
    {
        expectSameAsLibrary (build, libraryArctangent, std::uint64_t { 1 } << 32, 101, true);
        expectSameAsLibrary (build, libraryArctangent, 0x00800000, 1, true);
        expectSameAsLibrary (build, libraryArctangent, 0x80800000, 1, true);
    }
}

TEST (Arctangents, RunsOfAnyLengthInPlace)
{
    std::vector<float> values;

    for (int i = 0; i < 11; ++i)
        values.push_back (-3.0f + 0.61f * (float) i);

    for (auto build : builds())
        expectRunsOfAnyLengthInPlace (build, libraryArctangent, values);

    std::vector<float> viaDispatch (values.size());
    arctangents ((int) values.size(), values.data(), viaDispatch.data());

    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ (bitsOf (viaDispatch[i]), bitsOf (std::atan (values[i])));
}
