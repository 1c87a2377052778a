/*
 * Replaces samples that lie below a threshold, or whose Hilbert amplitude does, with that
 * amplitude, then folds the result through a sine of its arctangent. run works in 16-sample
 * chunks: the transformer's two outputs give the amplitude, and the first macro's smoother blends
 * the substitution in. The third macro's smoother sets both the sine's angle scale and its
 * crossfade with the blended signal. The threshold follows the second macro at once, unsmoothed,
 * while the transformer and smoothers keep their state across calls.
 */
#include "carts/IM.h"

#include "dsp/Arctangents.h"
#include "dsp/HilbertTransformer.h"
#include "dsp/Lanes.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/SinesCosines.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <immintrin.h>

struct IM::impl
{
    explicit impl (float fs)
    {
        blend.reset (0.0, (double) fs, (double) 0.002f);
        fold.reset (0.0, (double) fs, (double) 0.003f);
    }

    void setTargets (float a, float b, float c) noexcept
    {
        blend.setTarget (a * 0.952f + 0.048f);
        // A macro of 0 gives 0.1 and a macro of 1 gives 0.00001, so raising the macro lowers the
        // threshold.
        threshold = (1.0f - b) * 0.09999f + 0.00001f;
        fold.setTarget (c * 2.14159f + 1.0f);
    }

    void run (int numSamples, const float* input, float* output) noexcept
    {
        using Lanes::Float4;
        constexpr int chunk = 16;
        alignas (16) float x[chunk] {}, outA[chunk] {}, outB[chunk] {}, substituted[chunk];
        float blended[chunk], angle[chunk];

        for (int done = 0; done < numSamples; done += chunk)
        {
            const int count = std::min (chunk, numSamples - done);
            hilbert.processBlock (count, input + done, outA, outB);
            std::copy (input + done, input + done + count, x);

            // The amplitude, and where it replaces the input, in vector lanes: the same
            // steps as one sample at a time, and no branch to mispredict on noise.
            const float low = threshold - 0.00001f;
            const Float4 lowThreshold { low, low, low, low };
            const Float4 amplitudeThreshold { threshold, threshold, threshold, threshold };

            // Steps by four, so a short last chunk also fills lanes past count; the loops below
            // never read those results.
            for (int i = 0; i < count; i += 4)
            {
                Float4 xs, a, b;
                std::memcpy (&xs, x + i, sizeof xs);
                std::memcpy (&a, outA + i, sizeof a);
                std::memcpy (&b, outB + i, sizeof b);
                const auto amplitude = (Float4) _mm_sqrt_ps ((__m128) (a * a + b * b));
                // Example at threshold 0.1: a sample of 0.5 with amplitude 0.05 becomes 0.05, and
                // a sample of -0.2 with amplitude 0.3 becomes 0.3.
                const Float4 v = ((xs < lowThreshold) | (amplitude < amplitudeThreshold)) ? amplitude : xs;
                std::memcpy (substituted + i, &v, sizeof v);
            }

            for (int i = 0; i < count; ++i)
            {
                const float a = blend.getNext();
                blended[i] = (1.0f - a) * x[i] + a * substituted[i];
            }

            arctangents (count, blended, angle);

            float folds[chunk], sine[chunk];

            for (int i = 0; i < count; ++i)
            {
                folds[i] = fold.getNext();
                sine[i] = angle[i] * folds[i];
            }

            sines (count, sine, sine);

            for (int i = 0; i < count; ++i)
            {
                const float y = blended[i];
                // fold runs 1..3.14159, so k runs from about 0.318 to 1; at the third macro's top,
                // the output is the sine alone.
                const float k = folds[i] / 3.14159f;
                output[done + i] = sine[i] * k + (1.0f - k) * y;
            }
        }
    }

    OnePoleSmoother blend;
    float threshold = 0.1f;
    OnePoleSmoother fold;
    HilbertTransformer hilbert;
};

IM::~IM() = default;

const std::array<std::string, 3>& IM::getParameterNames()
{
    static const std::array<std::string, 3> names { "REALIZATION", "PAIN THRESH", "DENIAL" };
    return names;
}

void IM::prepareImpl()
{
    impl = std::make_shared<struct impl> (sampleRate);
}

void IM::process (int numSamples, const float* input, float* output)
{
    impl->setTargets (param[0], param[1], param[2]);
    impl->run (numSamples, input, output);
}
