#pragma once

// Sweeps of float bit patterns, for kernels that must give the C library's bits
// for every input: the patterns first, first + stride, ... below end, split over
// every core, in runs of an odd length so that partial vectors are used too.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>
#include <xmmintrin.h>

namespace EveryFloat
{
    inline std::uint32_t bitsOf (float x)
    {
        std::uint32_t b;
        std::memcpy (&b, &x, sizeof b);
        return b;
    }

    inline float floatOf (std::uint32_t b)
    {
        float x;
        std::memcpy (&x, &b, sizeof x);
        return x;
    }

    inline bool sameResult (float expected, float actual)
    {
        return bitsOf (expected) == bitsOf (actual) || (std::isnan (expected) && std::isnan (actual));
    }

    using Batch = void (*) (int, const float*, float*) noexcept;
    using Reference = float (*) (float);

    struct Sweep
    {
        Batch batch;
        Reference reference;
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

                batch (n, in, out);

                for (int i = 0; i < n; ++i)
                    if (! sameResult (reference (in[i]), out[i]) && mismatches++ == 0)
                        firstMismatch = bitsOf (in[i]);
            }
        }
    };

    // Every pattern from begin below end in steps of stride, with denormals flushed or not.
    inline void expectSameAsLibrary (Batch batch, Reference reference, std::uint64_t end, std::uint64_t stride,
                                     bool flushToZero, std::uint64_t begin = 0)
    {
        const auto threads = std::max (1u, std::thread::hardware_concurrency());
        std::vector<Sweep> sweeps;
        std::vector<std::thread> running;

        for (std::uint64_t t = 0; t < threads; ++t)
            sweeps.push_back ({ batch, reference, begin + t * stride, end, threads * stride, flushToZero });

        for (auto& sweep : sweeps)
            running.emplace_back (std::ref (sweep));

        for (auto& thread : running)
            thread.join();

        for (const auto& sweep : sweeps)
            EXPECT_EQ (sweep.mismatches, 0u) << "first at bits " << std::hex << sweep.firstMismatch;
    }

    // Runs of every length up to the values' count, in place, with the sentinel after each untouched.
    inline void expectRunsOfAnyLengthInPlace (Batch batch, Reference reference, const std::vector<float>& values)
    {
        for (int n = 0; n <= (int) values.size(); ++n)
        {
            auto inPlace = values;
            inPlace.push_back (123.0f);
            batch (n, inPlace.data(), inPlace.data());

            for (int i = 0; i < n; ++i)
                EXPECT_EQ (bitsOf (inPlace[(size_t) i]), bitsOf (reference (values[(size_t) i]))) << n << " values, value " << i;

            EXPECT_EQ (inPlace.back(), 123.0f) << "nothing past the run is written";
        }
    }
}
