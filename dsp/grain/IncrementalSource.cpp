#include "dsp/grain/IncrementalSource.h"

#include <algorithm>

namespace Grain
{
    void IncrementalSource::append (unsigned n, const float* input) noexcept
    {
        const unsigned k = std::min (n, size() - writeIndex);
        std::copy (input, input + k, samples.begin() + writeIndex);
        writeIndex += k;

        if (k < n)
        {
            std::copy (input + k, input + n, samples.begin());
            writeIndex = n - k;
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
