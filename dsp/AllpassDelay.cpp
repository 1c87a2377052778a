#include "dsp/AllpassDelay.h"

#include <algorithm>

AllpassDelay::AllpassDelay (double sampleRate, double milliseconds)
    // At least one sample: at a few hertz a few milliseconds round down to 0.
    : delay (std::max (1, static_cast<int> (sampleRate * milliseconds / 1000.0)), 0)
{
}
