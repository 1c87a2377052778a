#include "dsp/WowDelay.h"

#include "dsp/FreshSmoother.h"

#include <cmath>

namespace
{
    constexpr float sweepHz = 0.20225425f;

    // Raised by the length as often as needed: the swept delay can exceed the buffer.
    inline int wrappedIndex (float position, int length) noexcept
    {
        const auto size = (float) length;

        while (position < 0.0f)
            position += size;

        return (int) position % length;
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
    if (baseDelaySamples < length)
        baseDelay = baseDelaySamples;
}

float WowDelay::Line::process (float x) noexcept
{
    buffer[(size_t) writeIndex] = x;

    // The unswept line skips the cosine: its sweep term is 0 whatever the phase.
    float sweep = 0.0f;

    if (depth != 0.0f)
    {
        const double c = std::cos (phase * 6.2831854820251465);
        sweep = (float) ((1.0 - (c + 1.0) * 0.5) * (double) depth);
    }

    phase += phaseIncrement;

    if (phase >= 1.0)
        phase -= 1.0;

    delay.setTarget (sweep + (float) baseDelay);
    const float d = delay.getNext();

    const auto size = (float) length;
    float p = (float) writeIndex - d;

    if (p < 0.0f)
        p += size;

    if (p >= size)
        p -= size;

    const float frac = p - std::floor (p);
    const float upper = buffer[(size_t) wrappedIndex (p + 1.0f, length)];
    const float lower = buffer[(size_t) wrappedIndex (p, length)];

    if (++writeIndex == length)
        writeIndex = 0;

    return (upper - lower) * frac + lower;
}

WowDelay::WowDelay (unsigned channels, float sampleRate)
{
    const int rate = (int) sampleRate;

    const int length1 = 2 * (int) (sampleRate * 0.00666f);
    const float v = (float) rate * 0.001618034f;
    const float depth1 = v >= (float) length1 ? (float) (length1 - 1) : v / sweepHz;

    const int length2 = 2 * (int) (2.0f * (sampleRate * 0.00666f));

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
