#include "carts/Blaster.h"

#include "dsp/OctaveDivider.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/WowDelay.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    OnePoleSmoother freshSmoother (double value, float fs)
    {
        OnePoleSmoother s;
        s.reset (value, (double) fs, (double) 0.02f);
        return s;
    }

    // f(y) = 1 + 0.7 (y - 1) + (0.786 (y - 1))^5: f(1) = 1, f(2) close to 2, f(0) a
    // few millionths, steep below zero; lowered by up to a half above |y| = 1.
    inline float shape (float y, float level) noexcept
    {
        const auto r = (float) ((double) y - 1.0);
        const float l = std::min (1.0f, std::max (0.0f, std::abs (y) - 1.0f));
        const auto m = (float) ((double) r * 0.786);
        const float m5 = m * m * m * m * m;
        const float factor = (1.0f - 0.5f * l) * level;
        return (float) ((double) factor * ((double) m5 + 1.0 + (double) (0.7f * r)));
    }
}

struct Blaster::impl
{
    explicit impl (float fs)
        : level (freshSmoother (1.0, fs)),
          gain (freshSmoother (0.0, fs)),
          blend (freshSmoother (0.0, fs)),
          divider (fs),
          wow (1, fs)
    {
    }

    void setTargets (float a, float b, float c) noexcept
    {
        level.setTarget (1.1f - 0.5f * a);
        // The same power of the same macro value: worked out only when the macro moves.
        if (b != gainMacro)
        {
            gainMacro = b;
            gainTarget = (float) std::pow (10.0, (double) (6.0f * b + 0.0f) * 0.05);
        }

        gain.setTarget (gainTarget);
        blend.setTarget (c);
    }

    // The sub-octave through the wow delay for a few samples at a time, then the
    // blend and the curve: the same steps per sample as one loop would take.
    void run (int numSamples, const float* input, float* output) noexcept
    {
        constexpr int chunk = 16;
        float wet[chunk];

        for (int done = 0; done < numSamples; done += chunk)
        {
            const int n = std::min (chunk, numSamples - done);
            const float* in = input + done;
            divider.processBlock (n, in, wet);
            wow.processBlock (n, wet, wet, 0);

            for (int i = 0; i < n; ++i)
            {
                const float x = in[i];
                const float w = wet[i];
                const float e = blend.getNext();
                const float g = gain.getNext();
                const float y = g * ((1.0f - e) * x + e * w);
                output[done + i] = shape (y, level.getNext());
            }
        }
    }

    OnePoleSmoother level;
    OnePoleSmoother gain;
    float gainMacro = std::numeric_limits<float>::quiet_NaN(), gainTarget = 1.0f;
    OnePoleSmoother blend;
    OctaveDivider divider;
    WowDelay wow;
};

Blaster::~Blaster() = default;

const std::array<std::string, 3>& Blaster::getParameterNames()
{
    static const std::array<std::string, 3> names { "LEAKAGE", "OVERFLOW", "VISCOSITY" };
    return names;
}

void Blaster::prepareImpl()
{
    impl = std::make_shared<struct impl> (sampleRate);
}

void Blaster::process (int numSamples, const float* input, float* output)
{
    impl->setTargets (param[0], param[1], param[2]);
    impl->run (numSamples, input, output);
}
