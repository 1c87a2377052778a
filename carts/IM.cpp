#include "carts/IM.h"

#include <algorithm>

const std::array<std::string, 3>& IM::getParameterNames()
{
    static const std::array<std::string, 3> names { "REALIZATION", "PAIN THRESH", "DENIAL" };
    return names;
}

void IM::process (int numSamples, const float* input, float* output)
{
    if (input != output && numSamples > 0)
        std::copy (input, input + numSamples, output);
}
