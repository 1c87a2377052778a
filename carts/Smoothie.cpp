#include "carts/Smoothie.h"

#include <algorithm>

const std::array<std::string, 3>& Smoothie::getParameterNames()
{
    static const std::array<std::string, 3> names { "THREAT", "EXTINCTION", "SUFFERING" };
    return names;
}

void Smoothie::process (int numSamples, const float* input, float* output)
{
    if (input != output && numSamples > 0)
        std::copy (input, input + numSamples, output);
}
