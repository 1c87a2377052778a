/*
 * Block processing in chunks of 16: the Hilbert filter fills each chunk's quadrature samples, then
 * follow() steps the state, held in locals and written back once at the end.
 */
#include "dsp/OctaveDivider.h"

#include <algorithm>

OctaveDivider::OctaveDivider (float sampleRate)
    : offsetLifetime ((int) ((double) sampleRate / 5.0))
{
}

void OctaveDivider::processBlock (int n, const float* input, float* output) noexcept
{
    constexpr int chunk = 16;
    float quadrature[chunk];
    auto state = save();

    for (int done = 0; done < n; done += chunk)
    {
        const int m = std::min (chunk, n - done);
        hilbert.processBlockB (m, input + done, quadrature);

        for (int i = 0; i < m; ++i)
            output[done + i] = follow (state, input[done + i], quadrature[i], offsetLifetime);
    }

    restore (state);
}
