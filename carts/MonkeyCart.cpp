#include "carts/MonkeyCart.h"

#include "dsp/SinesCosines.h"

#include <algorithm>
#include <cmath>

struct MonkeyCart::impl
{
    // Set by every process call before any sample is shaped.
    float steepness;
    float foldShare;
    float foldFrequency;
};

MonkeyCart::~MonkeyCart() = default;

const std::array<std::string, 3>& MonkeyCart::getParameterNames()
{
    static const std::array<std::string, 3> names { "CURSED", "FINGERS", "CURL" };
    return names;
}

void MonkeyCart::prepareImpl()
{
    impl = std::make_shared<struct impl>();
}

void MonkeyCart::process (int numSamples, const float* input, float* output)
{
    auto& s = *impl;
    s.steepness = 0.1f + 29.9f * param[0];
    s.foldShare = 0.15f + 0.70000005f * param[1];
    s.foldFrequency = 3.0f + 6.0f * param[2];

    const float k = s.steepness;
    const float b = s.foldShare;
    const float f = s.foldFrequency;

    // The clip at full scale: dividing by it makes the clean part reach 1 at |x| = 1.
    const float fullScale = 2.0f / (std::exp (-k) + 1.0f) - 1.0f;

    // The folds' sines a run at a time, in vector lanes.
    constexpr int chunk = 16;
    float folds[chunk];

    for (int done = 0; done < numSamples; done += chunk)
    {
        const int count = std::min (chunk, numSamples - done);
        const float* x = input + done;

        for (int i = 0; i < count; ++i)
            folds[i] = f * std::abs (x[i]) * fullScale * fullScale;

        sines (count, folds, folds);

        for (int i = 0; i < count; ++i)
        {
            const float sign = x[i] >= 0.0f ? 1.0f : -1.0f;
            const float m = std::abs (x[i]);
            const float clipped = 2.0f / (std::exp (-k * m) + 1.0f) - 1.0f;
            output[done + i] = ((folds[i] * clipped) * b + (1.0f - b) * (clipped / fullScale)) * sign;
        }
    }
}
