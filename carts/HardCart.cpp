/*
 * Implements the bookkeeping every cart shares: its name, rate, block size and three macros.
 */
#include "carts/HardCart.h"

#include <utility>

HardCart::HardCart (std::string cartName) : name (std::move (cartName)) {}

HardCart::~HardCart() = default;

std::string HardCart::getParameterName (unsigned index) const
{
    static const char* const defaults[] { "A", "B", "C" };
    return defaults[index < 3 ? index : 0];
}

void HardCart::prepare (float newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    // Called after both fields are stored, so derived carts build their state from the new values.
    prepareImpl();
}

void HardCart::setParameter (unsigned index, float value)
{
    if (index < 3)
        param[index] = value;
}
