#include "carts/DESCart.h"

#include <algorithm>

const std::array<std::string, 3>& DESCart::getParameterNames()
{
    static const std::array<std::string, 3> names { "THE THRILL", "THE HUNT", "SPORTING" };
    return names;
}

void DESCart::process (int numSamples, const float* input, float* output)
{
    if (input != output && numSamples > 0)
        std::copy (input, input + numSamples, output);
}
