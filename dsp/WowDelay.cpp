/*
 * Runs each channel's delay lines over a block in chunks of 16 samples, sums their outputs and
 * blends that sum with the dry input by a per-channel smoothed mix amount. Each Line keeps a ring
 * buffer, a write index, a sweep phase and a delay smoother; its processBlock copies these into
 * locals and writes them back at the end. The constructor gives every channel the same pair of
 * lines, a swept one and an unswept one of about twice its length, and a mix smoother.
 */
#include "dsp/WowDelay.h"

#include "dsp/FreshSmoother.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Cycles per second of the swept line's cosine: the phase advances by sweepHz / rate each
    // sample.
    constexpr float sweepHz = 0.20225425f;

    // Raised by the length as often as needed: the swept delay can exceed the buffer.
    inline int wrappedIndex (float position, int length) noexcept
    {
        const auto size = (float) length;

        // A negative position is raised by whole lengths, so -3.5 with a length of 100 becomes
        // 96.5.
        while (position < 0.0f)
            position += size;

        // The remainder, without a division for the indices a line meets (below two lengths).
        const int i = (int) position;
        // With a length of 100, 150.2 gives 50 by subtraction, and only 250.3 or more takes the
        // modulo (250 % 100 = 50).
        return i < length ? i : (i < 2 * length ? i - length : i % length);
    }
}

WowDelay::Line::Line (float sampleRate, int bufferLength, int baseDelaySamples, float sweepDepth)
    : rate ((int) sampleRate),
      depth (sweepDepth),
      length (bufferLength),
      buffer ((size_t) bufferLength, 0.0f),
      phaseIncrement (1.0 / (double) ((float) (int) sampleRate / sweepHz)),
      sweepFrequency (sweepHz),
      delay (makeFreshSmoother (0.0f, (int) ((float) (int) sampleRate * 0.003f)))
{
    // A base delay at or beyond the buffer leaves baseDelay at 0.
    if (baseDelaySamples < length)
        baseDelay = baseDelaySamples;
}

void WowDelay::Line::processBlock (int n, const float* input, float* output) noexcept
{
    constexpr int chunk = 16;
    float targets[chunk];
    float* const samples = buffer.data();
    const auto size = (float) length;
    const auto base = (float) baseDelay;
    // Working copies, stored back into the line after the last chunk.
    auto smoother = delay;
    double ph = phase;
    int w = writeIndex;

    for (int done = 0; done < n; done += chunk)
    {
        const int m = std::min (chunk, n - done);

        // The sweep's cosines first, in a loop of their own, so that the library calls
        // follow one another without waiting on the smoothing and the reads. The
        // unswept line skips the cosine: its sweep term is 0 whatever the phase.
        for (int i = 0; i < m; ++i)
        {
            float sweep = 0.0f;

            if (depth != 0.0f)
            {
                const double c = std::cos (ph * 6.2831854820251465);
                // This is (1 - c) / 2 times depth: a delay of 0 at phase 0, rising to depth at
                // phase 0.5.
                sweep = (float) ((1.0 - (c + 1.0) * 0.5) * (double) depth);
            }

            ph += phaseIncrement;

            if (ph >= 1.0)
                ph -= 1.0;

            targets[i] = sweep + base;
        }

        for (int i = 0; i < m; ++i)
        {
            const float x = input[done + i];
            // Written before the read, so a delay of 0 reads this same input back.
            samples[w] = x;

            smoother.setTarget (targets[i]);
            const float d = smoother.getNext();

            float p = (float) w - d;

            // One correction each way; a delay beyond the buffer can leave p out of range, which
            // wrappedIndex resolves.
            if (p < 0.0f)
                p += size;

            if (p >= size)
                p -= size;

            const float frac = p - std::floor (p);
            const float upper = samples[wrappedIndex (p + 1.0f, length)];
            const float lower = samples[wrappedIndex (p, length)];

            if (++w == length)
                w = 0;

            // Linear interpolation between the two neighbouring stored samples.
            output[done + i] = (upper - lower) * frac + lower;
        }
    }

    delay = smoother;
    phase = ph;
    writeIndex = w;
}

void WowDelay::processBlock (int n, const float* input, float* output, int channel) noexcept
{
    constexpr int chunk = 16;
    float sums[chunk], line[chunk];
    auto& m = mix[(size_t) channel];

    for (int done = 0; done < n; done += chunk)
    {
        const int count = std::min (chunk, n - done);
        const float* x = input + done;

        for (int i = 0; i < count; ++i)
            sums[i] = 0.0f;

        for (auto& l : lines[(size_t) channel])
        {
            l->processBlock (count, x, line);

            for (int i = 0; i < count; ++i)
                sums[i] += line[i];
        }

        for (int i = 0; i < count; ++i)
        {
            const float amount = m.getNext();
            // An amount of 1 gives half the lines' sum, and 0 the dry input alone.
            output[done + i] = sums[i] * 0.5f * amount + (1.0f - amount) * x[i];
        }
    }
}

WowDelay::WowDelay (unsigned channels, float sampleRate)
{
    const int rate = (int) sampleRate;

    // At least one sample each: at a few hundred hertz the lengths round down to 0.
    const int length1 = std::max (1, 2 * (int) (sampleRate * 0.00666f));
    const float v = (float) rate * 0.001618034f;
    // At 48 kHz v is about 77.7, below 638, so the depth is v / sweepHz, about 384 samples, taking
    // base plus sweep past the buffer's length.
    const float depth1 = v >= (float) length1 ? (float) (length1 - 1) : v / sweepHz;

    const int length2 = std::max (1, 2 * (int) (2.0f * (sampleRate * 0.00666f)));

    for (unsigned channel = 0; channel < channels; ++channel)
    {
        std::vector<std::shared_ptr<Line>> channelLines;
        channelLines.push_back (std::make_shared<Line> (sampleRate, length1, (int) ((float) rate * 0.00666f), depth1));
        channelLines.push_back (std::make_shared<Line> (sampleRate, length2, (int) ((float) rate * 0.0107761063f), 0.0f));
        lines.push_back (std::move (channelLines));

        OnePoleSmoother m;
        m.reset (0.5, (double) sampleRate, 0.002);
        mix.push_back (m);
    }
}
