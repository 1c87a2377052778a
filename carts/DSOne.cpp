#include "carts/DSOne.h"

#include <algorithm>

const std::array<std::string, 3>& DSOne::getParameterNames()
{
    static const std::array<std::string, 3> names { "HAMMER", "BLAST FORCE", "NEUTER" };
    return names;
}

void DSOne::process (int numSamples, const float* input, float* output)
{
    if (input != output && numSamples > 0)
        std::copy (input, input + numSamples, output);
}
