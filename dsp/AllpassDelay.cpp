#include "dsp/AllpassDelay.h"

AllpassDelay::AllpassDelay (double sampleRate, double milliseconds)
    : delay (static_cast<int> (sampleRate * milliseconds / 1000.0), 0)
{
}
