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

    struct Section
    {
        float a1 = 0.0f, a2 = 0.0f, b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    };

    // The two previous values of every signal inside the split, for the
    // sections' direct form I.
    struct Memory
    {
        float input[2] {}, allPass[2] {};
        float highPassLowStage[2] {}, highPassLowOut[2] {};
        float lowStage[2] {}, lowOut[2] {};
        float midStage[2] {}, midOut[2] {};
        float highStage[2] {}, highOut[2] {};
    };

private:
    friend struct CrossoverLanes;

    void designLow() noexcept;
    void designHigh() noexcept;
    void design (float hz, Section& lowPass, Section& highPass) const noexcept;

    int sampleRate;
    float lowHz, highHz;
    Section lowPassLow, highPassLow, lowPassHigh, highPassHigh, allPassHigh;
    Memory memory;
};
