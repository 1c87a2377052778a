/*
 * Copies input to output, skipping in-place calls and empty blocks.
 */
#include "carts/EmptyCart.h"

#include <algorithm>

void EmptyCart::process (int numSamples, const float* input, float* output)
{
    if (input != output && numSamples > 0)
        std::copy (input, input + numSamples, output);
}
