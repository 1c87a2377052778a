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
        if (n > 0 && processWholeDelay (n, input, output))
            return;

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

private:
    // A delay at rest on a whole number of samples: the interpolating read's
    // position is that whole number and its fraction 0, so the two samples can
    // be found without float arithmetic. The sum keeps the fraction's term,
    // which turns a -0 into +0 and an infinity into NaN. False when the delay
    // glides or is not whole.
    bool processWholeDelay (int n, const float* input, float* output) noexcept
    {
        const float d = delaySmoother.current;

        if (d != delaySmoother.target || ! (d >= 0.0f && d < static_cast<float> (length)) || d != std::floor (d))
            return false;

        delaySmoother.fresh = false;   // what getNext would have done
        const int behind = static_cast<int> (d);

        // A run shorter than both the delay and what the line holds beyond it reads
        // only samples written before the run or earlier in it, never one the run
        // writes later: the run can write first and then read, each a plain loop.
        const int runLength = std::min (behind, length - behind) - 1;

        if (runLength < 1)
            return processWholeDelaySampleBySample (n, behind, input, output);

        float* data = buffer.data();

        for (int done = 0; done < n;)
        {
            const int m = std::min (n - done, runLength);
            const int r = writePos - behind < 0 ? writePos - behind + length : writePos - behind;
            const int first = std::min (m, length - writePos);
            std::copy_n (input + done, first, data + writePos);
            std::copy_n (input + done + first, m - first, data);
            readWhole (m, r, output + done);
            writePos = writePos + m >= length ? writePos + m - length : writePos + m;
            done += m;
        }

        return true;
    }

    bool processWholeDelaySampleBySample (int n, int behind, const float* input, float* output) noexcept
    {
        float* data = buffer.data();
        int w = writePos;

        for (int i = 0; i < n; ++i)
        {
            data[w] = input[i];
            const int r = w - behind < 0 ? w - behind + length : w - behind;
            const int next = r + 1 == length ? 0 : r + 1;
            output[i] = data[r] + (data[next] - data[r]) * 0.0f;
            w = w + 1 == length ? 0 : w + 1;
        }

        writePos = w;
        return true;
    }
};
