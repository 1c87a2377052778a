#include "carts/APMod.h"

#include <algorithm>

const std::array<std::string, 3>& APMod::getParameterNames()
{
    static const std::array<std::string, 3> names { "CHARGE", "TARGETING", "CASUALTY" };
    return names;
}

void APMod::process (int numSamples, const float* input, float* output)
{
    if (input != output && numSamples > 0)
        std::copy (input, input + numSamples, output);
}
