#include "carts/Supervoid.h"

#include <algorithm>

const std::array<std::string, 3>& Supervoid::getParameterNames()
{
    static const std::array<std::string, 3> names { "UNREALITY", "VOID RATIO", "DILATION" };
    return names;
}

void Supervoid::process (int numSamples, const float* input, float* output)
{
    if (input != output && numSamples > 0)
        std::copy (input, input + numSamples, output);
}
