#include "dsp/PinkNoiseGen.h"

#include <algorithm>
#include <cmath>

#include <xmmintrin.h>

PinkNoiseGen::PinkNoiseGen (int seed)
    : NoiseGen (seed),
      rows (16, 0.0f)
{
}

float PinkNoiseGen::next() noexcept
{
    // The remainder without a division while the count stays below the modulus.
    const auto c = counter + 1;
    counter = c < counterModulus ? c : c % counterModulus;

    if (counter == 0)
        return 0.0f;

    // The row is the number of trailing zero bits of the (non-zero) counter.
    const int k = __builtin_ctz (counter);

    const float u = uniform();
    total = (u - rows[(size_t) k]) + total;
    rows[(size_t) k] = u;

    const float w = gaussian();
    return (w + total) / 17.0f;
}

void PinkNoiseGen::nextBlock (int n, float* output) noexcept
{
    constexpr int chunk = 32;

    // Per call: the total it adds to, and where its Gaussian term comes from (a pair
    // drawn in this chunk, its first or its second value; or the value cached before).
    float totals[chunk];
    int pairOf[chunk];
    bool second[chunk], silent[chunk];
    // At most one new pair per call. Four spare slots let the last vector run over.
    alignas (16) float ps[chunk + 4], qs[chunk + 4], ss[chunk + 4], factors[chunk + 4];

    for (int done = 0; done < n; done += chunk)
    {
        const int m = std::min (chunk, n - done);
        const float carriedNormal = cachedNormal;
        int pairs = 0;

        {
            // The state in locals: the stores to the rows could otherwise be taken
            // to overwrite it, and every value would go through memory.
            MersenneTwister::Run draw (engine);
            float* const row = rows.data();
            float sum = total;
            std::uint32_t count = counter;
            bool cached = hasCachedNormal;
            const float low = uniformMin, range = uniformMax - uniformMin;

            for (int i = 0; i < m; ++i)
            {
                const auto c = count + 1;
                count = c < counterModulus ? c : c % counterModulus;
                silent[i] = count == 0;

                if (silent[i])
                    continue;

                const int k = __builtin_ctz (count);
                const float u = low + range * RandomGen::canonical (draw());
                sum = (u - row[k]) + sum;
                row[k] = u;
                totals[i] = sum;

                if (cached)
                {
                    cached = false;
                    pairOf[i] = pairs - 1;   // -1: the value cached before this chunk
                    second[i] = true;
                    continue;
                }

                // The polar method's draws, as gaussian() takes them.
                float p, q, s;

                do
                {
                    p = 2.0f * RandomGen::canonical (draw()) - 1.0f;
                    q = 2.0f * RandomGen::canonical (draw()) - 1.0f;
                    s = p * p + q * q;
                }
                while (! (s < 1.0f && p != 0.0f && q != 0.0f));

                ps[pairs] = p;
                qs[pairs] = q;
                ss[pairs] = s;
                pairOf[i] = pairs++;
                second[i] = false;
                cached = true;
            }

            total = sum;
            counter = count;
            hasCachedNormal = cached;
        }

        for (int j = 0; j < pairs; ++j)
            factors[j] = std::log (ss[j]);

        for (int j = pairs; j < ((pairs + 3) & ~3); ++j)
            factors[j] = ss[j] = 1.0f;

        // The same IEEE operations as gaussian(), four lanes at a time.
        for (int j = 0; j < pairs; j += 4)
        {
            const __m128 logs = _mm_load_ps (factors + j);
            const __m128 ratio = _mm_div_ps (_mm_mul_ps (_mm_set1_ps (-2.0f), logs), _mm_load_ps (ss + j));
            _mm_store_ps (factors + j, _mm_sqrt_ps (ratio));
        }

        for (int i = 0; i < m; ++i)
        {
            if (silent[i])
            {
                output[done + i] = 0.0f;
                continue;
            }

            const int j = pairOf[i];
            const float value = j < 0 ? carriedNormal : factors[j] * (second[i] ? qs[j] : ps[j]);
            const float w = value * standardDeviation + mean;
            output[done + i] = (w + totals[i]) / 17.0f;
        }

        if (hasCachedNormal && pairs > 0)
            cachedNormal = factors[pairs - 1] * qs[pairs - 1];
    }
}

void PinkNoiseGen::reset() noexcept
{
    total = 0.0f;
    counter = 0;
    std::fill (rows.begin(), rows.end(), 0.0f);
}
