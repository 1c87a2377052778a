#pragma once

#include "dsp/OnePoleSmoother.h"

#include <algorithm>
#include <cmath>
#include <vector>

// A circular delay line read at a smoothed, fractional distance behind the write
// position, with linear interpolation between neighbouring samples.
class FractionalDelay
{
public:
    // Starts with a delay of 0 samples and an unsmoothed delay time.
    explicit FractionalDelay (int length);

    // Delays of the line's length or more are ignored.
    void setDelay (float samples) noexcept
    {
        if (samples < static_cast<float> (length))
        {
            delaySamples = static_cast<int> (samples);
            delaySmoother.setTarget (samples);
        }
    }

    // Changes the glide of later delay changes, keeping the current delay.
    void setSmoothingCoefficient (float coefficient) noexcept
    {
        delaySmoother.coefficient = coefficient;
    }

    // Silences the line (no allocation); the delay stays.
    void clear() noexcept { std::fill (buffer.begin(), buffer.end(), 0.0f); }

    // Reading at offset k before a run of writes sees the sample that will lie
    // the smoothed delay behind the k-th of them.
    float read (int offset = 0) noexcept
    {
        return readAt (delaySmoother.getNext(), offset);
    }

    void write (float x) noexcept
    {
        buffer[(size_t) writePos] = x;
        advance();
    }

    // read (i) for i = 0 .. n - 1, with the glide held in a local meanwhile.
    void readBlock (int n, float* output) noexcept
    {
        // A delay at rest gives every read the same position behind the write.
        if (n > 0 && delaySmoother.current == delaySmoother.target)
        {
            delaySmoother.fresh = false;   // what getNext would have done
            const float behind = positionBehindWrite (delaySmoother.current);

            if (behind >= 0.0f && behind < static_cast<float> (length) && behind == std::floor (behind)
                && length + n <= wholeFloats)
                return readWhole (n, static_cast<int> (behind), output);

            for (int i = 0; i < n; ++i)
                output[i] = readAtPosition (behind + static_cast<float> (i));

            return;
        }

        auto smoother = delaySmoother;

        for (int i = 0; i < n; ++i)
            output[i] = readAt (smoother.getNext(), i);

        delaySmoother = smoother;
    }

    // n calls of write.
    void writeBlock (int n, const float* input) noexcept
    {
        float* data = buffer.data();
        int position = writePos;

        for (int i = 0; i < n; ++i)
        {
            data[position] = input[i];

            if (++position == length)
                position = 0;
        }

        writePos = position;
    }

    int delaySamples;
    int length;
    std::vector<float> buffer;
    int writePos = 0;
    OnePoleSmoother delaySmoother;

protected:
    float readAt (float delay, int offset) const noexcept
    {
        return readAtPosition (positionBehindWrite (delay) + static_cast<float> (offset));
    }

    float readAtPosition (float p) const noexcept
    {
        const float frac = p - std::floor (p);
        const int i0 = wrapIndex (static_cast<int> (p));
        const int i1 = wrapIndex (static_cast<int> (p + 1.0f));
        return buffer[(size_t) i0] + (buffer[(size_t) i1] - buffer[(size_t) i0]) * frac;
    }

    static constexpr int wholeFloats = 1 << 24;   // every whole number up to here is a float

    // Reads from a whole position: every read position is whole as well, so each fraction is 0
    // and the neighbours follow without float arithmetic. The sums keep the
    // fraction's term, which turns a -0 into +0 and an infinity into NaN; runs that
    // do not wrap are plain loops, in vector lanes.
    void readWhole (int n, int position, float* output) const noexcept
    {
        const float* data = buffer.data();

        for (int done = 0; done < n;)
        {
            const int run = std::min (n - done, length - 1 - position);

            for (int i = 0; i < run; ++i)
                output[done + i] = data[position + i] + (data[position + i + 1] - data[position + i]) * 0.0f;

            done += run;
            position += run;

            if (done < n)
            {
                output[done] = data[position] + (data[0] - data[position]) * 0.0f;
                ++done;
                position = 0;
            }
        }
    }

    float positionBehindWrite (float delay) const noexcept
    {
        const float size = static_cast<float> (length);
        float p = static_cast<float> (writePos) - delay;

        if (p < 0.0f)
            p += size;

        if (p >= size)
            p -= size;

        return p;
    }

    int wrapIndex (int i) const noexcept
    {
        if (i >= 0 && i < length)
            return i;

        if (i >= length && i < 2 * length)
            return i - length;

        i %= length;
        return i < 0 ? i + length : i;
    }

    void advance() noexcept
    {
        if (++writePos == length)
            writePos = 0;
    }
};
