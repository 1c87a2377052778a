/*
 * Settles the glide at its target, then zeroes the buffer from that delay's read position up to
 * the write position, wrapping past the end when needed.
 */
#include "dsp/BasicDelay.h"

#include <algorithm>

void BasicDelay::clearPending() noexcept
{
    delaySmoother.current = delaySmoother.target;
    delaySmoother.fresh = true;

    const int r = wrapIndex (static_cast<int> (positionBehindWrite (delaySmoother.current)));
    const auto begin = buffer.begin();

    if (r < writePos)
    {
        std::fill (begin + r, begin + writePos, 0.0f);
    }
    else if (r > writePos)
    {
        std::fill (begin, begin + writePos, 0.0f);
        std::fill (begin + r, buffer.end(), 0.0f);
    }
}
