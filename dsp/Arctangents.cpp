#include "dsp/Arctangents.h"

#include "dsp/Lanes.h"

#include <cstdint>
#include <cstring>
#include <limits>

// The eight-lane vectors live only inside the AVX2 build below (see there).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
    using Float4 = float __attribute__ ((vector_size (16)));
    using Int4 = std::int32_t __attribute__ ((vector_size (16)));
    using Float8 = float __attribute__ ((vector_size (32)));
    using Int8 = std::int32_t __attribute__ ((vector_size (32)));

    // atan (0.5), atan (1), atan (1.5) and atan (inf), each split in a float and the
    // float rest.
    constexpr float high[] = { 4.6364760399e-01f, 7.8539812565e-01f, 9.8279368877e-01f, 1.5707962513e+00f };
    constexpr float low[] = { 5.0121582440e-09f, 3.7748947079e-08f, 3.4473217170e-08f, 7.5497894159e-08f };

    constexpr float term[] = { 3.3333334327e-01f, -2.0000000298e-01f, 1.4285714924e-01f, -1.1111110449e-01f,
                               9.0908870101e-02f, -7.6918758452e-02f, 6.6610731184e-02f, -5.8335702866e-02f,
                               4.9768779427e-02f, -3.6531571299e-02f, 1.6285819933e-02f };

    // Every function that takes or gives eight-lane vectors is inlined into the AVX2
    // build: called across the two instruction sets they would be passed differently.

    // In each lane the value for the first range whose mask is set, else the last.
    template <typename Float, typename Int>
    LANES_INLINE Float pick (const Int (&ranges)[4], float inKept, float in0, float in1, float in2, float in3) noexcept
    {
        const Float none {};
        const Float v = ranges[1] ? none + in0 : (ranges[2] ? none + in1 : (ranges[3] ? none + in2 : none + in3));
        return ranges[0] ? none + inKept : v;
    }

    template <typename Float, typename Int>
    LANES_INLINE Float arctangent (Float x) noexcept
    {
        const Int bits = (Int) x;   // casts between vectors of one size keep the bits
        const Int magnitudeBits = bits & 0x7fffffff;
        const Float a = (Float) magnitudeBits;

        // Ranges by the bits of |x|: below 7/16 (kept as it is), 11/16, 19/16,
        // 39/16, and above, each reduced to t = (p a - q) / (p + q a), whose
        // products by 1 and 0 and sums with 0 are exact.
        const Int kept = magnitudeBits < 0x3ee00000;
        const Int range0 = magnitudeBits < 0x3f300000;
        const Int range1 = magnitudeBits < 0x3f980000;
        const Int range2 = magnitudeBits < 0x401c0000;

        const Int ranges[] = { kept, range0, range1, range2 };
        const Float p = pick<Float> (ranges, 1.0f, 2.0f, 1.0f, 1.0f, 0.0f);
        const Float q = pick<Float> (ranges, 0.0f, 1.0f, 1.0f, 1.5f, 1.0f);
        const Float h = pick<Float> (ranges, 0.0f, high[0], high[1], high[2], high[3]);
        const Float l = pick<Float> (ranges, 0.0f, low[0], low[1], low[2], low[3]);

        const Float t = (p * a - q) / (p + q * a);
        const Float z = t * t;
        const Float w = z * z;
        const Float odd = z * (term[0] + w * (term[2] + w * (term[4] + w * (term[6] + w * (term[8] + w * term[10])))));
        const Float even = w * (term[1] + w * (term[3] + w * (term[5] + w * (term[7] + w * term[9]))));
        const Float sum = odd + even;

        // Worked out on |x|; a negative x gives the same value negated exactly.
        const Float magnitude = kept ? t - t * sum : h - ((t * sum - l) - t);
        const Int signBit = Int {} + std::numeric_limits<std::int32_t>::min();
        const Float result = (Float) ((Int) magnitude | (bits & signBit));

        // Tiny values are their own arctangent; from 2^25 on it is +-pi/2 as a
        // float, and a NaN stays a NaN.
        constexpr float quarterTurn = high[3] + low[3];
        const Float none {};
        const Float limit = bits < 0 ? none - quarterTurn : none + quarterTurn;
        return magnitudeBits > 0x7f800000 ? x + x
             : magnitudeBits >= 0x4c000000 ? limit
             : magnitudeBits < 0x31000000 ? x
             : result;
    }

    template <typename Float, typename Int>
    LANES_INLINE void run (int n, const float* in, float* out) noexcept
    {
        constexpr int width = (int) (sizeof (Float) / sizeof (float));
        int i = 0;

        for (; i + width <= n; i += width)
        {
            Float x;
            std::memcpy (&x, in + i, sizeof x);
            const Float y = arctangent<Float, Int> (x);
            std::memcpy (out + i, &y, sizeof y);
        }

        if (i < n)
        {
            Float x {};
            std::memcpy (&x, in + i, sizeof (float) * (size_t) (n - i));
            const Float y = arctangent<Float, Int> (x);
            std::memcpy (out + i, &y, sizeof (float) * (size_t) (n - i));
        }
    }

}

// Eight lanes where the processor has them: the same operations in each lane.
LANES_WIDE void arctangentsInEightLanes (int n, const float* in, float* out) noexcept
{
    run<Float8, Int8> (n, in, out);
}

void arctangentsInFourLanes (int n, const float* in, float* out) noexcept
{
    run<Float4, Int4> (n, in, out);
}

bool canRunEightLanes() noexcept
{
    return Lanes::hasWideVectors();
}

void arctangents (int n, const float* in, float* out) noexcept
{
    if (canRunEightLanes())
        arctangentsInEightLanes (n, in, out);
    else
        arctangentsInFourLanes (n, in, out);
}
