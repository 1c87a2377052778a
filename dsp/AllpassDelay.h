#pragma once

#include "dsp/IntegerDelayLine.h"

#include <algorithm>
#include <cmath>

// The feedback gain of the all-pass delay; g + g^2 = 1.
inline const float inverseGoldenRatio = (std::sqrt (5.0f) - 1.0f) * 0.5f;

// A fixed delay of L samples in comb all-pass form:
// H(z) = ((1 + g) z^-L - 1) / (1 - g z^-L), flat at a gain of 1 / g.
class AllpassDelay
{
public:
    AllpassDelay (double sampleRate, double milliseconds);

    float process (float x) noexcept
    {
        const float a = delay.read();   // written L calls ago
        delay.write (x + inverseGoldenRatio * a);
        return a - x;
    }

    // n calls of process; in and out may be the same buffer. In runs shorter than
    // the line, every sample read was written before the run.
    void processBlock (int n, const float* in, float* out) noexcept
    {
        constexpr int run = 64;
        float read[run], written[run];

        for (int done = 0; done < n;)
        {
            const int m = std::min ({ n - done, run, delay.length - 1 });

            if (m < 1)
            {
                out[done] = process (in[done]);
                ++done;
                continue;
            }

            delay.readAheadBlock (m, read);

            for (int k = 0; k < m; ++k)
            {
                const float x = in[done + k];
                written[k] = x + inverseGoldenRatio * read[k];
                out[done + k] = read[k] - x;
            }

            delay.writeBlock (m, written);
            done += m;
        }
    }

    IntegerDelayLine delay;
};
