#include "carts/TiltCart.h"

#include <algorithm>

const std::array<std::string, 3>& TiltCart::getParameterNames()
{
    static const std::array<std::string, 3> names { "ACID VAPOR", "VORTEX", "CHOKE" };
    return names;
}

void TiltCart::process (int numSamples, const float* input, float* output)
{
    if (input != output && numSamples > 0)
        std::copy (input, input + numSamples, output);
}
