#pragma once

#include "dsp/OnePoleSmoother.h"

#include <memory>
#include <vector>

// Two short delay lines per channel, one swept by a slow cosine, mixed half and
// half with the dry signal. The swept line's delay can exceed its buffer: the
// read position then wraps round to a short delay.
class WowDelay
{
public:
    struct Line
    {
        Line (float sampleRate, int bufferLength, int baseDelaySamples, float sweepDepth);

        float process (float x) noexcept
        {
            float y;
            processBlock (1, &x, &y);
            return y;
        }

        // n calls of process (in place or not), with the line's state in locals meanwhile.
        void processBlock (int n, const float* input, float* output) noexcept;

        int rate;
        float depth;
        int baseDelay = 0;
        int length;
        std::vector<float> buffer;
        double phase = 0.0;
        double phaseIncrement;
        float sweepFrequency;
        int writeIndex = 0;
        OnePoleSmoother delay;
    };

    WowDelay (unsigned channels, float sampleRate);

    float process (float x, int channel) noexcept
    {
        float sum = 0.0f;

        for (auto& line : lines[(size_t) channel])
            sum += line->process (x);

        const float m = mix[(size_t) channel].getNext();
        return sum * 0.5f * m + (1.0f - m) * x;
    }

    // n calls of process for one channel, in place or not.
    void processBlock (int n, const float* input, float* output, int channel) noexcept;

    std::vector<std::vector<std::shared_ptr<Line>>> lines;
    std::vector<OnePoleSmoother> mix;
};
