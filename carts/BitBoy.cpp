#include "carts/BitBoy.h"

#include <algorithm>

const std::array<std::string, 3>& BitBoy::getParameterNames()
{
    static const std::array<std::string, 3> names { "NUTRITION", "PATHOGEN", "PURGE" };
    return names;
}

void BitBoy::process (int numSamples, const float* input, float* output)
{
    if (input != output && numSamples > 0)
        std::copy (input, input + numSamples, output);
}
