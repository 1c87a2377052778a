#include "carts/GutCut.h"

#include "dsp/Arctangents.h"
#include "dsp/DCBlocker.h"
#include "dsp/FreshSmoother.h"
#include "dsp/Lanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    const float mirrorUpper = (float) std::pow (10.0, -1.5);
    const float mirrorLower = (float) -std::pow (10.0, -1.45);

    // One mirroring about whichever threshold the sample lies beyond, lane by lane.
    inline Lanes::Float4 mirrorStep (Lanes::Float4 r) noexcept
    {
        const float upper = mirrorUpper, lower = mirrorLower;
        const Lanes::Float4 above = r - 2.0f * (r - upper);
        const Lanes::Float4 below = r - 2.0f * (r - lower);
        return r > upper ? above : (r < lower ? below : r);
    }
}

struct GutCut::impl
{
    impl (float fs, int bufferSize)
        : rectify1 (makeFreshSmoother (0.0f, smootherStepsInFloat (fs, 30.0f))),
          rectify2 (makeFreshSmoother (0.0f, smootherStepsInFloat (fs, 50.0f))),
          fold (makeFreshSmoother (0.0f, smootherStepsInFloat (fs, 250.0f))),
          blend (makeFreshSmoother (0.0f, smootherStepsInFloat (fs, 33.0f))),
          work ((size_t) bufferSize, 0.0f),
          dry ((size_t) bufferSize, 0.0f),
          saturated ((size_t) bufferSize, 0.0f)
    {
    }

    void setTargets (float a, float b, float c) noexcept
    {
        rectify1.setTarget (b);
        rectify2.setTarget (b / 3.0f);
        fold.setTarget (6.0f * a);
        blend.setTarget (89.0f * c + 11.0f);
    }

    // c whole mirrorings, the fractional part crossfading to one more; up to 6 dB of
    // gain. The fold amounts (and their gains) go first, one sample at a time; the
    // mirrorings then run in vector lanes, where the thresholds leave no branch to
    // mispredict on noise-like input: each lane takes the steps one sample would.
    void mirror (int numSamples, const float* in, float* out) noexcept
    {
        using Lanes::Float4;
        constexpr int chunk = 16;
        alignas (16) float fracs[chunk], gains[chunk], values[chunk], results[chunk];
        alignas (16) int steps[chunk];

        for (int done = 0; done < numSamples; done += chunk)
        {
            const int count = std::min (chunk, numSamples - done);
            int mostSteps = 0;

            for (int i = 0; i < count; ++i)
            {
                const float c = fold.getNext();
                steps[i] = (int) std::floor (c);
                fracs[i] = c - (float) steps[i];
                mostSteps = std::max (mostSteps, steps[i]);

                if (c != gainFoldAmount)
                {
                    gainFoldAmount = c;
                    gain = (float) std::pow (10.0, (double) c * 0.05);
                }

                gains[i] = gain;
                values[i] = in[done + i];
            }

            for (int i = count; i < chunk; ++i)
            {
                steps[i] = 0;
                fracs[i] = gains[i] = values[i] = 0.0f;
            }

            for (int i = 0; i < count; i += 4)
            {
                Float4 r, frac, g;
                Lanes::Int4 n;
                std::memcpy (&r, values + i, sizeof r);
                std::memcpy (&frac, fracs + i, sizeof frac);
                std::memcpy (&g, gains + i, sizeof g);
                std::memcpy (&n, steps + i, sizeof n);

                for (int step = 0; step < mostSteps; ++step)
                    r = step < n ? mirrorStep (r) : r;

                const Float4 m = mirrorStep (r);
                const Float4 f = (m * frac + (1.0f - frac) * r) * g;
                std::memcpy (results + i, &f, sizeof f);
            }

            std::copy (results, results + count, out + done);
        }
    }

    // numSamples is at most the buffer size.
    void run (int numSamples, const float* input, float* output) noexcept
    {
        std::copy (input, input + numSamples, dry.begin());
        std::copy (input, input + numSamples, work.begin());
        rectify (numSamples, rectify1);
        blocker1.run (numSamples, work.data());
        rectify (numSamples, rectify2);
        blocker2.run (numSamples, work.data());
        mirror (numSamples, work.data(), work.data());

        for (int i = 0; i < numSamples; ++i)
        {
            const float w = blend.getNext();
            output[i] = (1.0f - w) * dry[(size_t) i] + work[(size_t) i] * w;
        }
    }

    // The work buffer's values blended with the arctangent of twice their size.
    void rectify (int numSamples, OnePoleSmoother& amount) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            saturated[(size_t) i] = 2.0f * std::abs (work[(size_t) i]);

        arctangents (numSamples, saturated.data(), saturated.data());

        for (int i = 0; i < numSamples; ++i)
        {
            const float a = amount.getNext();
            work[(size_t) i] = saturated[(size_t) i] * a + (1.0f - a) * work[(size_t) i];
        }
    }

    OnePoleSmoother rectify1;
    OnePoleSmoother rectify2;
    OnePoleSmoother fold;
    OnePoleSmoother blend;
    DCBlocker blocker1 { 0.995f };
    DCBlocker blocker2 { 0.995f };
    std::vector<float> work;
    std::vector<float> dry;
    std::vector<float> saturated;

    // The gain depends only on the fold amount: recomputed only when it moves.
    float gainFoldAmount = 0.0f;
    float gain = 1.0f;
};

GutCut::~GutCut() = default;

const std::array<std::string, 3>& GutCut::getParameterNames()
{
    static const std::array<std::string, 3> names { "TERROR", "DESCENT", "CORRUPTION" };
    return names;
}

void GutCut::prepareImpl()
{
    impl = std::make_shared<struct impl> (sampleRate, std::max (1, blockSize));
}

void GutCut::process (int numSamples, const float* input, float* output)
{
    impl->setTargets (param[0], param[1], param[2]);

    // The work buffers hold one prepared block; a longer call runs in pieces.
    const int chunk = (int) impl->work.size();

    for (int start = 0; start < numSamples; start += chunk)
        impl->run (std::min (chunk, numSamples - start), input + start, output + start);
}
