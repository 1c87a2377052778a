#include "dsp/SinesCosines.h"
#include "dsp/Lanes.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <immintrin.h>

namespace
{
    // The library's two coefficient sets: the second serves the quadrants where
    // both cosine and sine change sign. Per set: the signs of the quadrants, 2/pi
    // scaled by 2^24, pi/2, then the cosine (c0..c4) and sine (s1..s3) terms.
    struct Terms
    {
        double sign[4], halfPiInverse, halfPi, c0, c1, s1, c2, s2, c3, s3, c4;
    };

    constexpr Terms terms[2] {
        { { 1.0, -1.0, -1.0, 1.0 }, 0x1.45f306dc9c883p+23, 0x1.921fb54442d18p+0,
          1.0, -0x1.ffffffd0c621cp-2, -0x1.555545995a603p-3, 0x1.55553e1068f19p-5,
          0x1.1107605230bc4p-7, -0x1.6c087e89a359dp-10, -0x1.994eb3774cf24p-13, 0x1.99343027bf8c3p-16 },
        { { 1.0, -1.0, -1.0, 1.0 }, 0x1.45f306dc9c883p+23, 0x1.921fb54442d18p+0,
          -1.0, 0x1.ffffffd0c621cp-2, -0x1.555545995a603p-3, -0x1.55553e1068f19p-5,
          0x1.1107605230bc4p-7, 0x1.6c087e89a359dp-10, -0x1.994eb3774cf24p-13, -0x1.99343027bf8c3p-16 },
    };

    // The top twelve bits of |x| that choose the library's path.
    constexpr int belowQuarterPi = 0x3f3;   // at or below: no reduction
    constexpr int belowTiny = 0x397;        // at or below: the sine is x, the cosine 1
    constexpr int belowFastReduction = 0x42e;   // above (|x| >= 120, inf, NaN): the library's own call

    // The sine polynomial serves even quadrants of the sine and odd ones of the
    // cosine; the cosine polynomial the others. Below pi/4 the input goes
    // unreduced, as quadrant 0, into set 0.
    template <bool sine>
    __attribute__ ((target ("avx2,fma"), always_inline)) inline __m128 fourInLanes (__m128 y) noexcept
    {
        const __m128i top = _mm_and_si128 (_mm_srli_epi32 (_mm_castps_si128 (y), 20), _mm_set1_epi32 (0x7ff));
        const __m256d x = _mm256_cvtps_pd (y);

        // The reduction by multiples of pi/2, and the quadrant.
        const __m128i truncated = _mm256_cvttpd_epi32 (_mm256_mul_pd (x, _mm256_set1_pd (terms[0].halfPiInverse)));
        const __m128i quadrantFast = _mm_srai_epi32 (_mm_add_epi32 (truncated, _mm_set1_epi32 (0x800000)), 24);
        const __m256d reduced = _mm256_fnmadd_pd (_mm256_cvtepi32_pd (quadrantFast), _mm256_set1_pd (terms[0].halfPi), x);

        const __m128i small = _mm_cmpgt_epi32 (_mm_set1_epi32 (belowQuarterPi + 1), top);
        const __m128i quadrant = _mm_andnot_si128 (small, quadrantFast);
        const __m256d r = _mm256_blendv_pd (reduced, x, _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (small)));

        const __m256d second = _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (
            _mm_cmpeq_epi32 (_mm_and_si128 (quadrant, _mm_set1_epi32 (2)), _mm_set1_epi32 (2))));
        const __m256d sinePolynomial = _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (
            _mm_cmpeq_epi32 (_mm_and_si128 (quadrant, _mm_set1_epi32 (1)), _mm_set1_epi32 (sine ? 0 : 1))));

        const __m256d r2 = _mm256_mul_pd (r, r);

        // Set 1 is set 0 with every cosine term negated, and the sine terms alike. Each
        // fused step rounds to nearest, so negated terms give exactly the negated
        // polynomial (never 0 here, so no sign of zero to tell apart).
        const __m256d r4 = _mm256_mul_pd (r2, r2);
        const __m256d c01 = _mm256_fmadd_pd (r2, _mm256_set1_pd (terms[0].c1), _mm256_set1_pd (terms[0].c0));
        const __m256d c34 = _mm256_fmadd_pd (r2, _mm256_set1_pd (terms[0].c4), _mm256_set1_pd (terms[0].c3));
        const __m256d r6 = _mm256_mul_pd (r2, r4);
        const __m256d c012 = _mm256_fmadd_pd (r4, _mm256_set1_pd (terms[0].c2), c01);
        const __m256d signBit = _mm256_set1_pd (-0.0);
        const __m256d cosine = _mm256_xor_pd (_mm256_fmadd_pd (c34, r6, c012), _mm256_and_pd (second, signBit));

        // The quadrant's sign {1, -1, -1, 1}: multiplying by -1 only flips the sign bit.
        const __m128i negative = _mm_and_si128 (_mm_xor_si128 (quadrant, _mm_srli_epi32 (quadrant, 1)), _mm_set1_epi32 (1));
        const __m256d signBits = _mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_cvtepi32_epi64 (negative), 63));
        const __m256d rs = _mm256_xor_pd (r, signBits);
        const __m256d s23 = _mm256_fmadd_pd (r2, _mm256_set1_pd (terms[0].s3), _mm256_set1_pd (terms[0].s2));
        const __m256d r3 = _mm256_mul_pd (r2, rs);
        const __m256d r5 = _mm256_mul_pd (r2, r3);
        const __m256d s1 = _mm256_fmadd_pd (r3, _mm256_set1_pd (terms[0].s1), rs);
        const __m256d sinus = _mm256_fmadd_pd (s23, r5, s1);

        const __m128 result = _mm256_cvtpd_ps (_mm256_blendv_pd (cosine, sinus, sinePolynomial));
        const __m128i tiny = _mm_cmpgt_epi32 (_mm_set1_epi32 (belowTiny + 1), top);
        return _mm_blendv_ps (result, sine ? y : _mm_set1_ps (1.0f), _mm_castsi128_ps (tiny));
    }

    // Inputs of 120 or more in size, inf and NaN: the library's own call.
    template <bool sine>
    __attribute__ ((target ("avx2,fma"), always_inline)) inline void fixBeyond (__m128 y, float* out, int count) noexcept
    {
        const __m128i top = _mm_and_si128 (_mm_srli_epi32 (_mm_castps_si128 (y), 20), _mm_set1_epi32 (0x7ff));
        const int beyond = _mm_movemask_ps (_mm_castsi128_ps (_mm_cmpgt_epi32 (top, _mm_set1_epi32 (belowFastReduction))));

        if (beyond == 0)
            return;

        float values[4];
        _mm_storeu_ps (values, y);

        for (int i = 0; i < count; ++i)
            if ((beyond >> i) & 1)
                out[i] = sine ? std::sin (values[i]) : std::cos (values[i]);
    }

    template <bool sine>
    __attribute__ ((target ("avx2,fma"), always_inline)) inline void inLanes (int n, const float* in, float* out) noexcept
    {
        int done = 0;

        for (; done + 4 <= n; done += 4)
        {
            const __m128 y = _mm_loadu_ps (in + done);
            _mm_storeu_ps (out + done, fourInLanes<sine> (y));
            fixBeyond<sine> (y, out + done, 4);
        }

        if (done < n)
        {
            const int count = n - done;
            float values[4] { 0.0f, 0.0f, 0.0f, 0.0f }, results[4];
            std::memcpy (values, in + done, sizeof (float) * (size_t) count);
            const __m128 y = _mm_loadu_ps (values);
            _mm_storeu_ps (results, fourInLanes<sine> (y));
            fixBeyond<sine> (y, results, count);
            std::memcpy (out + done, results, sizeof (float) * (size_t) count);
        }
    }
}

__attribute__ ((target ("avx2,fma"))) void sinesInLanes (int n, const float* in, float* out) noexcept
{
    inLanes<true> (n, in, out);
}

__attribute__ ((target ("avx2,fma"))) void cosinesInLanes (int n, const float* in, float* out) noexcept
{
    inLanes<false> (n, in, out);
}


namespace
{
    // Asked once when the library loads, so that no audio thread waits on a first-use guard.
    const bool fusedInLanes = (__builtin_cpu_init(), __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"));
}

bool canRunSinesCosinesInLanes() noexcept
{
    return fusedInLanes && ! Lanes::arePlainPathsForced();
}

void sines (int n, const float* in, float* out) noexcept
{
    if (canRunSinesCosinesInLanes())
        sinesInLanes (n, in, out);
    else
        for (int i = 0; i < n; ++i)
            out[i] = std::sin (in[i]);
}

void cosines (int n, const float* in, float* out) noexcept
{
    if (canRunSinesCosinesInLanes())
        cosinesInLanes (n, in, out);
    else
        for (int i = 0; i < n; ++i)
            out[i] = std::cos (in[i]);
}
