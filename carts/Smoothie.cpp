#include "carts/Smoothie.h"

#include "carts/SmoothieCurves.h"
#include "dsp/CurveSet.h"
#include "dsp/DCBlocker.h"
#include "dsp/OctaveDivider.h"
#include "dsp/FreshSmoother.h"

#include <algorithm>
#include <iterator>

namespace
{
    template <size_t count>
    void addSmoothieCurve (CurveSet& set, const float (&points)[count])
    {
        set.addCurve (points, (unsigned) count, 4096, true, true);
    }

    // The time constants are single-precision constants, counted in double.
    int stepsFor (float sampleRate, float seconds)
    {
        return (int) ((double) sampleRate * (double) seconds);
    }
}

struct Smoothie::impl
{
    explicit impl (float fs)
        : shape (makeFreshSmoother (0.01f, stepsFor (fs, 0.01f))),
          mix (makeFreshSmoother (0.0f, stepsFor (fs, 0.02f))),
          subAmount (makeFreshSmoother (0.0f, stepsFor (fs, 0.02f))),
          divider (fs),
          curveSet1 (fs),
          curveSet2 (fs)
    {
        addSmoothieCurve (curveSet1, SmoothieCurves::curve1a);
        addSmoothieCurve (curveSet1, SmoothieCurves::curve1b);
        addSmoothieCurve (curveSet2, SmoothieCurves::curve2a);
        addSmoothieCurve (curveSet2, SmoothieCurves::curve2b);
    }

    // Each chunk in stages: every glide, the divider and the DC blocker carry state
    // from sample to sample, but a sample's lookups and mixes do not. Each stage
    // takes its values in sample order, so every value stays what it was.
    void process (int numSamples, const float* input, float* output) noexcept
    {
        constexpr int chunk = 16;
        float sub[chunk], amounts[chunk], positions[chunk], shaped[chunk], stage1[chunk], stage2[chunk];

        for (int done = 0; done < numSamples; done += chunk)
        {
            const int count = std::min (chunk, numSamples - done);
            const float* x = input + done;
            divider.processBlock (count, x, sub);
            glide (subAmount, count, amounts);

            for (int i = 0; i < count; ++i)
            {
                const float s = sub[i];

                // The sub-octave, smoothed inside the set, moves the first stage from soft to hard.
                positions[i] = std::min (1.0f, std::max (0.0f, (s + 1.0f) * 0.5f));
                shaped[i] = (float) ((double) (amounts[i] * s) * 0.75 + (double) x[i]);
            }

            curveSet1.processBlock (count, positions, shaped, stage1);

            glide (shape, count, positions);
            curveSet2.processBlock (count, positions, stage1, stage2);

            glide (mix, count, amounts);

            for (int i = 0; i < count; ++i)
            {
                const float m = amounts[i];
                output[done + i] = (1.0f - m) * stage1[i] + m * stage2[i];
            }
        }

        dcBlocker.run (numSamples, output);
    }

    // n steps of a smoother, in a local so that no store can be taken to touch it.
    static void glide (OnePoleSmoother& smoother, int n, float* out) noexcept
    {
        auto s = smoother;

        for (int i = 0; i < n; ++i)
            out[i] = s.getNext();

        smoother = s;
    }

    OnePoleSmoother shape;       // position of curve set 2
    OnePoleSmoother mix;         // weight of the second stage
    OnePoleSmoother subAmount;   // share of the sub-octave in the input
    OctaveDivider divider;
    CurveSet curveSet1;
    CurveSet curveSet2;
    DCBlocker dcBlocker { 0.99f };
};

Smoothie::~Smoothie() = default;

const std::array<std::string, 3>& Smoothie::getParameterNames()
{
    static const std::array<std::string, 3> names { "THREAT", "EXTINCTION", "SUFFERING" };
    return names;
}

void Smoothie::process (int numSamples, const float* input, float* output)
{
    impl->shape.setTarget (param[0] * 0.94f + 0.01f);
    impl->mix.setTarget (param[1] * 0.5f + 0.25f);
    impl->subAmount.setTarget (param[2]);
    impl->process (numSamples, input, output);
}

void Smoothie::prepareImpl()
{
    impl = std::make_shared<struct impl> (sampleRate);
}
