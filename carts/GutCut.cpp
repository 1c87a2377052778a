#include "carts/GutCut.h"

#include <algorithm>

const std::array<std::string, 3>& GutCut::getParameterNames()
{
    static const std::array<std::string, 3> names { "TERROR", "DESCENT", "CORRUPTION" };
    return names;
}

void GutCut::process (int numSamples, const float* input, float* output)
{
    if (input != output && numSamples > 0)
        std::copy (input, input + numSamples, output);
}
