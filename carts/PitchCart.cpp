#include "carts/PitchCart.h"

#include <algorithm>

const std::array<std::string, 3>& PitchCart::getParameterNames()
{
    static const std::array<std::string, 3> names { "GRAVITY", "PARTICULATE", "ORBIT" };
    return names;
}

void PitchCart::process (int numSamples, const float* input, float* output)
{
    if (input != output && numSamples > 0)
        std::copy (input, input + numSamples, output);
}
