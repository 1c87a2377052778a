#include "dsp/FractionalDelay.h"

// The smoother's defaults (0, coefficient 1, fresh) make the first delay set exact.
FractionalDelay::FractionalDelay (int lengthInSamples)
    : delaySamples (lengthInSamples),
      length (lengthInSamples),
      buffer ((size_t) lengthInSamples, 0.0f)
{
}
