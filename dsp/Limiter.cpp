#include "dsp/Limiter.h"

namespace
{
    int powerOfTwoAtLeast (int n)
    {
        int size = 1;

        while (size < n)
            size *= 2;

        return size;
    }
}

Limiter::Limiter (double sr, int ringLength)
    : sampleRate (sr),
      sampleRateFloat (static_cast<float> (sr)),
      halfRate (sampleRateFloat * 0.5f),
      attack (1.0f - std::exp (-1000.0f / halfRate)),
      release (1.0f - std::exp (-66.666664f / halfRate)),
      envelope (static_cast<float> (std::pow (10.0, -0.075))),
      ceiling (envelope),
      heldPeak (ceiling),
      lookahead (static_cast<int> (sr * 0.001f))
{
    // A ring shorter than lookahead + 1 (or empty, below 750 Hz) would not delay by
    // the lookahead; such a request gets the smallest ring that does.
    ringSize = powerOfTwoAtLeast (std::max (ringLength, lookahead + 1));
    ring.assign ((size_t) ringSize, 0.0f);
}

void Limiter::reset() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    envelope = static_cast<float> (ceiling);
    heldPeak = static_cast<double> (envelope);
}
