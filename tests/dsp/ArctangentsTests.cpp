#include "dsp/Arctangents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>
#include <xmmintrin.h>

namespace
{
    std::uint32_t bitsOf (float x)
    {
        std::uint32_t b;
        std::memcpy (&b, &x, sizeof b);
        return b;
    }

    float floatOf (std::uint32_t b)
    {
        float x;
        std::memcpy (&x, &b, sizeof x);
        return x;
    }

    bool sameResult (float expected, float actual)
    {
        return bitsOf (expected) == bitsOf (actual) || (std::isnan (expected) && std::isnan (actual));
    }

    // Compares arctangents with the library over the bit patterns first, first + stride, ...
    // below end, in runs of an odd length so that the partial vector is used too.
    // Returns how many differ and the first that does.
    using Arctangents = void (*) (int, const float*, float*) noexcept;

    struct Sweep
    {
        Arctangents arctangents;
        std::uint64_t first, end, stride;
        bool flushToZero = false;

        std::uint64_t mismatches = 0;
        std::uint32_t firstMismatch = 0;

        void operator()()
        {
            if (flushToZero)
                _mm_setcsr (_mm_getcsr() | 0x8040);

            constexpr int run = 1023;
            float in[run], out[run];
            std::uint64_t b = first;

            while (b < end)
            {
                int n = 0;

                for (; n < run && b < end; ++n, b += stride)
                    in[n] = floatOf ((std::uint32_t) b);

                arctangents (n, in, out);

                for (int i = 0; i < n; ++i)
                    if (! sameResult (std::atan (in[i]), out[i]) && mismatches++ == 0)
                        firstMismatch = bitsOf (in[i]);
            }
        }
    };

    void expectSameAsLibrary (Arctangents arctangents, std::uint64_t end, std::uint64_t stride, bool flushToZero)
    {
        const auto threads = std::max (1u, std::thread::hardware_concurrency());
        std::vector<Sweep> sweeps;
        std::vector<std::thread> running;

        for (std::uint64_t t = 0; t < threads; ++t)
            sweeps.push_back ({ arctangents, t * stride, end, threads * stride, flushToZero });

        for (auto& sweep : sweeps)
            running.emplace_back (std::ref (sweep));

        for (auto& thread : running)
            thread.join();

        for (const auto& sweep : sweeps)
            EXPECT_EQ (sweep.mismatches, 0u) << "first at bits " << std::hex << sweep.firstMismatch;
    }

    // Both builds, where the processor can run them; arctangents runs one of them.
    std::vector<Arctangents> builds()
    {
        std::vector<Arctangents> all { arctangentsInFourLanes };

        if (canRunEightLanes())
            all.push_back (arctangentsInEightLanes);

        return all;
    }
}

TEST (Arctangents, EqualTheLibraryForEveryFloat)
{
    for (auto build : builds())
        expectSameAsLibrary (build, std::uint64_t { 1 } << 32, 1, false);
}

// The engine runs its blocks with denormals flushed: tiny inputs and results then
// behave as in the library too.
TEST (Arctangents, EqualTheLibraryWithDenormalsFlushed)
{
    for (auto build : builds())
    {
        expectSameAsLibrary (build, std::uint64_t { 1 } << 32, 101, true);
        expectSameAsLibrary (build, 0x00800000, 1, true);
        expectSameAsLibrary (build, 0x80800000, 1, true);
    }
}

TEST (Arctangents, RunsOfAnyLengthInPlace)
{
    std::vector<float> values;

    for (int i = 0; i < 11; ++i)
        values.push_back (-3.0f + 0.61f * (float) i);

    for (auto build : builds())
    {
        for (int n = 0; n <= (int) values.size(); ++n)
        {
            auto inPlace = values;
            inPlace.push_back (123.0f);
            build (n, inPlace.data(), inPlace.data());

            for (int i = 0; i < n; ++i)
                EXPECT_EQ (bitsOf (inPlace[(size_t) i]), bitsOf (std::atan (values[(size_t) i]))) << n << " values, value " << i;

            EXPECT_EQ (inPlace.back(), 123.0f) << "nothing past the run is written";
        }
    }

    std::vector<float> viaDispatch (values.size());
    arctangents ((int) values.size(), values.data(), viaDispatch.data());

    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ (bitsOf (viaDispatch[i]), bitsOf (std::atan (values[i])));
}
