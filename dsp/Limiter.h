#pragma once

#include "dsp/Lanes.h"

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
        float y;
        processBlock (1, &x, &y);
        return y;
    }

    // A silent ring and the envelope at rest, as a new limiter has them (no allocation;
    // with the held peak on the ceiling, the hold count and ring position change nothing).
    void reset() noexcept;

    // n calls of process (in place or not), with the envelope held in locals.
    void processBlock (int n, const float* input, float* output) noexcept
    {
        if (restsBelowCeiling (n, input))
            return delayAtRest (n, input, output);

        const int mask = ringSize - 1;
        const float ceilingFloat = static_cast<float> (ceiling);
        float* delayLine = ring.data();
        double held = heldPeak;
        int hold = holdCount;
        int position = ringPos;
        float env = envelope;

        // The gain depends only on the envelope, which rests at the ceiling until a
        // peak passes it: the division is repeated only when the envelope moves.
        float gainEnvelope = std::nanf ("");
        double gain = 1.0;

        for (int i = 0; i < n; ++i)
        {
            const float x = input[i];
            const float peak = std::max (std::abs (x), ceilingFloat);

            if (hold > lookahead || peak > held)
            {
                held = peak;
                hold = 0;
            }

            ++hold;

            const float target = static_cast<float> (held);

            if (std::abs (target - env) < 0.01f)
                env = target;

            const float coefficient = target > env ? attack : release;
            env = env + (target - env) * coefficient;

            const float delayed = delayLine[(position - lookahead) & mask];
            delayLine[position] = x;
            position = (position + 1) & mask;

            if (env != gainEnvelope)
            {
                gainEnvelope = env;
                gain = std::min (1.0, ceiling / env);
            }

            output[i] = static_cast<float> (gain * delayed);
        }

        heldPeak = held;
        holdCount = hold;
        ringPos = position;
        envelope = env;
    }

private:
    // At rest the held peak and the envelope sit exactly on the ceiling. While no
    // sample of a block rises above it, every step of the general loop re-takes
    // the same peak and leaves the envelope (and so the gain) where it is: only
    // the ring and the hold count move.
    bool restsBelowCeiling (int n, const float* input) const noexcept
    {
        const float ceilingFloat = static_cast<float> (ceiling);

        if (! (heldPeak == static_cast<double> (ceilingFloat) && envelope == ceilingFloat))
            return false;

        // Counted in whole numbers, which the loop can gather in vector lanes.
        int above = 0;

        for (int i = 0; i < n; ++i)
            above |= std::abs (input[i]) <= ceilingFloat ? 0 : 1;

        return above == 0;
    }

    void delayAtRest (int n, const float* input, float* output) noexcept
    {
        const double gain = std::min (1.0, ceiling / envelope);
        holdCount = holdAfter (n);

        // A run no longer than the lookahead reads only samples written before it:
        // its reads can all come first, then its writes, each run of the ring a
        // loop in vector lanes.
        constexpr int longestRun = 32;
        const int runLength = std::min (lookahead, longestRun);

        if (runLength < 1)
            return delaySampleBySample (n, input, output, gain);

        const int mask = ringSize - 1;
        float* delayLine = ring.data();
        float y[longestRun];

        for (int done = 0; done < n;)
        {
            const int m = std::min (n - done, runLength);
            const int from = (ringPos - lookahead) & mask;
            const int firstReads = std::min (m, ringSize - from);
            const int firstWrites = std::min (m, ringSize - ringPos);

            for (int i = 0; i < firstReads; ++i)
                y[i] = static_cast<float> (gain * delayLine[from + i]);

            for (int i = firstReads; i < m; ++i)
                y[i] = static_cast<float> (gain * delayLine[i - firstReads]);

            const float* x = input + done;
            float* out = output + done;

            LANES_NO_OVERLAP
            for (int i = 0; i < firstWrites; ++i)
            {
                delayLine[ringPos + i] = x[i];
                out[i] = y[i];
            }

            LANES_NO_OVERLAP
            for (int i = firstWrites; i < m; ++i)
            {
                delayLine[i - firstWrites] = x[i];
                out[i] = y[i];
            }

            ringPos = (ringPos + m) & mask;
            done += m;
        }
    }

    // The hold count after n steps of (hold > lookahead ? 0 : hold) + 1, which from
    // 0 counts 1, 2, ..., lookahead + 1 and round again.
    int holdAfter (int n) const noexcept
    {
        int hold = holdCount;

        if (n < 1)
            return hold;

        if (hold < 0)
        {
            for (int i = 0; i < n; ++i)
                hold = (hold > lookahead ? 0 : hold) + 1;

            return hold;
        }

        const int start = hold > lookahead ? 0 : hold;
        return (start + n - 1) % (lookahead + 1) + 1;
    }

    void delaySampleBySample (int n, const float* input, float* output, double gain) noexcept
    {
        const int mask = ringSize - 1;
        float* delayLine = ring.data();
        int position = ringPos;

        for (int i = 0; i < n; ++i)
        {
            const float x = input[i];
            const float delayed = delayLine[(position - lookahead) & mask];
            delayLine[position] = x;
            position = (position + 1) & mask;
            output[i] = static_cast<float> (gain * delayed);
        }

        ringPos = position;
    }

public:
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
