#include "carts/MonkeyCart.h"

#include <algorithm>

const std::array<std::string, 3>& MonkeyCart::getParameterNames()
{
    static const std::array<std::string, 3> names { "CURSED", "FINGERS", "CURL" };
    return names;
}

void MonkeyCart::process (int numSamples, const float* input, float* output)
{
    if (input != output && numSamples > 0)
        std::copy (input, input + numSamples, output);
}
