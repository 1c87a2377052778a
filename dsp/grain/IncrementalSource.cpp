#include "dsp/grain/IncrementalSource.h"

#include <algorithm>

namespace Grain
{
    void IncrementalSource::append (unsigned n, const float* input) noexcept
    {
        const unsigned k = std::min (n, size() - writeIndex);
        std::copy (input, input + k, samples.data() + writeIndex);
        writeIndex += k;

        // Round again from the start as often as needed: at a few hertz the store can be
        // shorter than a block.
        for (unsigned done = k; done < n;)
        {
            const unsigned m = std::min (n - done, size());
            std::copy (input + done, input + done + m, samples.data());
            writeIndex = m;
            done += m;
        }
    }

    double IncrementalSource::advance (double delta) noexcept
    {
        const auto n = static_cast<double> (size());
        readPosition += delta;

        if (readPosition >= n)
        {
            while (readPosition >= n)
                readPosition -= n;
        }
        else
        {
            while (readPosition < 0.0)
                readPosition += n;
        }

        return readPosition;
    }
}
