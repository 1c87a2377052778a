#include "carts/IM.h"

#include "dsp/HilbertTransformer.h"
#include "dsp/OnePoleSmoother.h"

#include <cmath>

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
        threshold = (1.0f - b) * 0.09999f + 0.00001f;
        fold.setTarget (c * 2.14159f + 1.0f);
    }

    void run (int numSamples, const float* input, float* output) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = input[i];

            float outA, outB;
            hilbert.process (x, outA, outB);
            const float amplitude = std::sqrt (outA * outA + outB * outB);

            const float v = (x < threshold - 0.00001f || amplitude < threshold) ? amplitude : x;
            const float a = blend.getNext();
            const float y = (1.0f - a) * x + a * v;

            const float h = fold.getNext();
            const float k = h / 3.14159f;
            output[i] = std::sin (std::atan (y) * h) * k + (1.0f - k) * y;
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
