#include "carts/JitterCart.h"

#include <algorithm>

const std::array<std::string, 3>& JitterCart::getParameterNames()
{
    static const std::array<std::string, 3> names { "FLAVOUR", "AROMA", "MOUTH FEEL" };
    return names;
}

void JitterCart::process (int numSamples, const float* input, float* output)
{
    if (input != output && numSamples > 0)
        std::copy (input, input + numSamples, output);
}
