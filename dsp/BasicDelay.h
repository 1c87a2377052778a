#pragma once

#include "dsp/FractionalDelay.h"

// A delay line that writes and reads in one call: with delay d, process returns
// the sample given d calls earlier.
class BasicDelay : public FractionalDelay
{
public:
    using FractionalDelay::FractionalDelay;

    float process (float x) noexcept
    {
        buffer[(size_t) writePos] = x;
        const float y = read();
        advance();
        return y;
    }

    // n calls of process, in place or not.
    void processBlock (int n, const float* input, float* output) noexcept
    {
        auto smoother = delaySmoother;

        for (int i = 0; i < n; ++i)
        {
            buffer[(size_t) writePos] = input[i];
            output[i] = readAt (smoother.getNext(), 0);
            advance();
        }

        delaySmoother = smoother;
    }

    // Ends any glide and silences what the next reads would return, so that a
    // line switched back into use does not replay stale audio.
    void clearPending() noexcept;
};
