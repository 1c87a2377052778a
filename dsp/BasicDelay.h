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

    // Ends any glide and silences what the next reads would return, so that a
    // line switched back into use does not replay stale audio.
    void clearPending() noexcept;
};
