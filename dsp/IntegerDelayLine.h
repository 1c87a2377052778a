#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

// A circular line read a fixed whole number of samples behind its write position,
// without FractionalDelay's glide and interpolation. It returns exactly what
// FractionalDelay's interpolating read returns at such a delay: there the fraction
// is 0, and 0 x (next - this) still turns a -0 into +0 and an infinity into NaN,
// so that term stays. The buffer holds one more sample, a copy of the first, so
// that the sample after the last needs no wrap.
class IntegerDelayLine
{
public:
    // delay in 0 .. length - 1; a delay of 0 reads the sample written length calls ago.
    IntegerDelayLine (int lengthInSamples, int delayInSamples)
        : length (lengthInSamples),
          buffer ((size_t) lengthInSamples + 1, 0.0f),
          readPos (delayInSamples > 0 ? lengthInSamples - delayInSamples : 0),
          delay (delayInSamples)
    {
    }

    // The sample the next write lands delay samples ahead of.
    float read() const noexcept
    {
        const float here = buffer[(size_t) readPos];
        return here + (buffer[(size_t) readPos + 1] - here) * 0.0f;
    }

    // What read() will give after `ahead` more writes, provided those writes do not
    // reach the two samples it reads (ahead below the delay).
    float readAhead (int ahead) const noexcept
    {
        int here = readPos + ahead;
        here = here >= length ? here - length : here;
        return buffer[(size_t) here] + (buffer[(size_t) here + 1] - buffer[(size_t) here]) * 0.0f;
    }

    void write (float x) noexcept
    {
        store (x);
        advance();
    }

    // Writes, then reads: with delay d, the sample given d calls earlier.
    float process (float x) noexcept
    {
        store (x);
        const float y = read();
        advance();
        return y;
    }

    // n calls of process, out[k] getting what process (in[k]) gives; in and out
    // must not overlap. Runs shorter than the delay read only samples written
    // before them, so their reads and their writes can each go in one pass.
    void processBlock (int n, const float* in, float* out) noexcept
    {
        if (n >= delay)
        {
            for (int k = 0; k < n; ++k)
                out[k] = process (in[k]);

            return;
        }

        readAheadBlock (n, out);
        writeBlock (n, in);
    }

    // out[k] = readAhead (k) for k below n; n below the length.
    void readAheadBlock (int n, float* out) const noexcept
    {
        const int first = std::min (n, length - readPos);
        readRun (buffer.data() + readPos, first, out);
        readRun (buffer.data(), n - first, out + first);
    }

    // n calls of write; n below the length.
    void writeBlock (int n, const float* in) noexcept
    {
        const int first = std::min (n, length - writePos);
        copyRun (in, first, buffer.data() + writePos);
        copyRun (in + first, n - first, buffer.data());

        if (writePos == 0 || first < n)
            buffer[(size_t) length] = buffer[0];

        writePos = writePos + n >= length ? writePos + n - length : writePos + n;
        readPos = readPos + n >= length ? readPos + n - length : readPos + n;
    }

    int length;
    std::vector<float> buffer;
    int writePos = 0;
    int readPos;
    int delay;

private:
    // A copy in whole 16-byte pieces, the last one overlapping, as plain vector moves:
    // the string copy the compiler otherwise makes of a loop of copies takes longer to
    // start than a run of a few dozen floats takes to move. The empty statement holds
    // each piece in a register, so the loop is not recognised as one copy.
    static void copyRun (const float* in, int n, float* out) noexcept
    {
        using Piece = float __attribute__ ((vector_size (16)));

        if (n < 4)
        {
            if (n > 0) out[0] = in[0];
            if (n > 1) out[1] = in[1];
            if (n > 2) out[2] = in[2];
            return;
        }

        Piece piece;

        for (int k = 0; k + 4 <= n; k += 4)
        {
            std::memcpy (&piece, in + k, sizeof (piece));
            asm ("" : "+x" (piece));
            std::memcpy (out + k, &piece, sizeof (piece));
        }

        std::memcpy (out + n - 4, in + n - 4, sizeof (piece));
    }

    // What read() gives at each of n positions in a row.
    static void readRun (const float* samples, int n, float* out) noexcept
    {
        for (int k = 0; k < n; ++k)
            out[k] = samples[k] + (samples[k + 1] - samples[k]) * 0.0f;
    }

    void store (float x) noexcept
    {
        buffer[(size_t) writePos] = x;

        if (writePos == 0)
            buffer[(size_t) length] = x;
    }

    void advance() noexcept
    {
        writePos = writePos + 1 == length ? 0 : writePos + 1;
        readPos = readPos + 1 == length ? 0 : readPos + 1;
    }
};
