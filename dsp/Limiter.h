#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// Lookahead peak limiter: the signal is delayed by about 1 ms while an envelope
// follows the held peak, so the gain is already down when a peak leaves the ring.
// Not a brick wall: a short peak can pass the ceiling by a few per cent.
class Limiter
{
public:
    Limiter (double sampleRate, int ringLength);

    float process (float x) noexcept
    {
        const float peak = std::max (std::abs (x), static_cast<float> (ceiling));

        if (holdCount > lookahead || peak > heldPeak)
        {
            heldPeak = peak;
            holdCount = 0;
        }

        ++holdCount;

        const float target = static_cast<float> (heldPeak);

        if (std::abs (target - envelope) < 0.01f)
            envelope = target;

        const float coefficient = target > envelope ? attack : release;
        envelope = envelope + (target - envelope) * coefficient;

        const int mask = ringSize - 1;
        const float delayed = ring[(size_t) ((ringPos - lookahead) & mask)];
        ring[(size_t) ringPos] = x;
        ringPos = (ringPos + 1) & mask;

        const double gain = std::min (1.0, ceiling / envelope);
        return static_cast<float> (gain * delayed);
    }

    double sampleRate;
    float sampleRateFloat;
    float halfRate;
    float attack;
    float release;
    float envelope;
    double ceiling;
    double heldPeak;
    int lookahead;
    int holdCount = 0;
    int ringPos = 0;
    int ringSize;
    std::vector<float> ring;
};
