#include "carts/Blaster.h"

#include <algorithm>

const std::array<std::string, 3>& Blaster::getParameterNames()
{
    static const std::array<std::string, 3> names { "LEAKAGE", "OVERFLOW", "VISCOSITY" };
    return names;
}

void Blaster::process (int numSamples, const float* input, float* output)
{
    if (input != output && numSamples > 0)
        std::copy (input, input + numSamples, output);
}
