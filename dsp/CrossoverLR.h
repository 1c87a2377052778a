#pragma once

// Three-band Linkwitz-Riley split. The low band also runs through the high
// crossover's all-pass, so the three bands sum to an all-pass of the input.
class CrossoverLR
{
public:
    CrossoverLR (int sampleRate, float lowHz, float highHz) noexcept;

    // Silent memories, as a new crossover has them (no allocation).
    void reset() noexcept;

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
        processBlock (1, &x, &low, &mid, &high);
    }

    // n calls of process, with the filter memories held in registers meanwhile.
    void processBlock (int n, const float* input, float* low, float* mid, float* high) noexcept;

    // Two crossovers (the two channels of a slot, or two slots) side by side in
    // the lanes of one vector: the same results as processBlock on each.
    static void processPair (CrossoverLR& a, CrossoverLR& b, int n,
                             const float* inputA, const float* inputB,
                             float* lowA, float* midA, float* highA,
                             float* lowB, float* midB, float* highB) noexcept;

    // processPair in the plain build, which runs anywhere (processPair may take one
    // for more registers): for the tests.
    static void processPairPlain (CrossoverLR& a, CrossoverLR& b, int n,
                                  const float* inputA, const float* inputB,
                                  float* lowA, float* midA, float* highA,
                                  float* lowB, float* midB, float* highB) noexcept;

    struct Section
    {
        float a1 = 0.0f, a2 = 0.0f, b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    };

    // Two sections of a crossover as they sit in its two lanes of one group of the
    // vector kernel (see CrossoverLR.cpp): every field holds the first section's
    // value, then the second's. The memories are the previous and oldest values
    // of each section's input and output, for the direct form I; a signal that
    // two sections share is kept by both, equal.
    struct LanePair
    {
        float b0[2] {}, b1[2] {}, b2[2] {}, a1[2] {}, a2[2] {};
        float inPrevious[2] {}, inOldest[2] {}, outPrevious[2] {}, outOldest[2] {};
    };

private:
    friend struct CrossoverLanes;

    void designLow() noexcept;
    void designHigh() noexcept;
    void design (float hz, Section& lowPass, Section& highPass) const noexcept;
    void placeCoefficients() noexcept;

    int sampleRate;
    float lowHz, highHz;
    Section lowPassLow, highPassLow, lowPassHigh, highPassHigh, allPassHigh;
    LanePair groups[5];
};
