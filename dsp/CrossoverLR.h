#pragma once

// Three-band Linkwitz-Riley split. The low band also runs through the high
// crossover's all-pass, so the three bands sum to an all-pass of the input.
class CrossoverLR
{
public:
    CrossoverLR (int sampleRate, float lowHz, float highHz) noexcept;

    // Cheap when nothing changed: the engine calls this every sample.
    void setFrequencies (float newLowHz, float newHighHz) noexcept
    {
        if (newLowHz != lowHz)
        {
            lowHz = newLowHz;
            designLow();
        }

        if (newHighHz != highHz)
        {
            highHz = newHighHz;
            designHigh();
        }
    }

    void process (float x, float& low, float& mid, float& high) noexcept
    {
        const int previous = ringPosition;
        const int now = previous == 2 ? 0 : previous + 1;
        const int oldest = previous == 0 ? 2 : previous - 1;
        ringPosition = now;
        input[now] = x;

        const Ring ring { now, previous, oldest };
        ring.run (allPassHigh, input, allPass);

        ring.run (highPassLow, input, highPassLowPath.stage);
        ring.run (highPassLow, highPassLowPath.stage, highPassLowPath.out);

        ring.run (lowPassLow, allPass, lowPath.stage);
        low = ring.run (lowPassLow, lowPath.stage, lowPath.out);

        ring.run (lowPassHigh, highPassLowPath.out, midPath.stage);
        mid = ring.run (lowPassHigh, midPath.stage, midPath.out);

        ring.run (highPassHigh, highPassLowPath.out, highPath.stage);
        high = ring.run (highPassHigh, highPath.stage, highPath.out);
    }

private:
    struct Section
    {
        float a1 = 0.0f, a2 = 0.0f, b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    };

    // Two second-order sections in series, each with a history of its output.
    struct Path
    {
        float stage[3] {};
        float out[3] {};
    };

    struct Ring
    {
        int now, previous, oldest;

        // Direct form I on three-deep histories.
        float run (const Section& s, const float* in, float* out) const noexcept
        {
            out[now] = s.b0 * in[now] + s.b1 * in[previous] + s.b2 * in[oldest]
                     - s.a1 * out[previous] - s.a2 * out[oldest];
            return out[now];
        }
    };

    void designLow() noexcept;
    void designHigh() noexcept;
    void design (float hz, Section& lowPass, Section& highPass) const noexcept;

    int sampleRate;
    float lowHz, highHz;
    Section lowPassLow, highPassLow, lowPassHigh, highPassHigh, allPassHigh;
    int ringPosition = 0;
    float input[3] {};
    float allPass[3] {};
    Path highPassLowPath, lowPath, midPath, highPath;
};
