/*
 * Runs each block in place: process copies the input to the output, sets three smoother targets
 * from the parameters, then run drives, quantises toward zero, soft clips and samples-and-holds
 * each sample. Step count, drive and hold length glide at separate rates, each smoother advanced
 * once per sample, while the hold counter and held value carry over between blocks.
 */
#include "carts/BitBoy.h"

#include "dsp/FreshSmoother.h"
#include "dsp/VectorOps.h"

#include <cmath>
#include <cstdint>

struct BitBoy::impl
{
    explicit impl (std::uint32_t rate)
        : levels (makeFreshSmoother (0.0f, smootherStepsInFloat ((float) rate, 1.5f))),
          drive (makeFreshSmoother (0.0f, smootherStepsInFloat ((float) rate, 25.0f))),
          holdLength (makeFreshSmoother (0.0f, smootherStepsInFloat ((float) rate, 55.5f))),
          sampleRate (rate)
    {
    }

    void setTargets (float a, float b, float c) noexcept
    {
        const auto fs = (float) sampleRate;
        // The hold length runs from this minimum up to 64 samples scaled by the rate: at 48 kHz, b
        // = 0 gives 4 samples and b = 1 gives 64.
        const float shortest = fs / 12000.0f;

        // The step count is exponential in a: about 3.2 steps at a = 0 and about 90.5 at a = 1.
        levels.setTarget (0.5f * std::pow (2.0f, 4.8f * a + 2.7f));
        holdLength.setTarget (shortest + (64.0f - shortest) * b * fs / 48000.0f);
        drive.setTarget (1.0f + 2.725f * c);
    }

    // Close to the identity up to about 0.75, levelling off near 1.048; the
    // denominator stays well above zero for every non-negative input.
    static float softClip (float u) noexcept
    {
        const double sign = u >= 0.0f ? 1.0 : -1.0;
        const float v = std::abs (u);
        const float v2 = v * v;
        const float v3 = v2 * v;
        const float v4 = v3 * v;
        const float v5 = v4 * v;

        const double num = 1.0019832965021991 - 1.3833119578177586 * v + 1.1618347886407245 * v2
                         - 1.3261159232251056 * v3 + 0.91688459640646436 * v4;
        const double den = 1.0 - 1.2971652673587155 * v + 0.50956744352379957 * v2
                         + 0.48247631001995372 * v3 - 1.1884567077852513 * v4 + 0.87465827036465793 * v5;

        return (float) (sign * v * num / den);
    }

    void run (int numSamples, float* samples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float steps = levels.getNext();
            const float gain = drive.getNext();

            // Rounding toward zero gates everything quieter than one step.
            const float p = samples[i] * gain;
            // For example, p = 0.3 at 3.2 steps gives 0.96, which rounds to 0 and silences the
            // sample.
            const float q = p > 0.0f ? std::floor (p * steps) : std::ceil (p * steps);
            const float y = softClip (q / steps);

            const float h = holdLength.getNext();

            // Subtracting h instead of zeroing keeps the fractional remainder, so a non-whole hold
            // length holds for h samples on average; with h = 4, a new value is taken every fourth
            // sample.
            if (holdCounter > h)
            {
                heldValue = y;
                holdCounter -= h;
            }

            // Dividing by the smoothed gain offsets the level boost the drive added before
            // quantising.
            samples[i] = 2.5f / gain * heldValue;
            holdCounter += 1.0f;
        }
    }

    OnePoleSmoother levels;
    OnePoleSmoother drive;
    OnePoleSmoother holdLength;
    float holdCounter = 0.0f;
    float heldValue = 0.0f;
    std::uint32_t sampleRate;
};

BitBoy::~BitBoy() = default;

const std::array<std::string, 3>& BitBoy::getParameterNames()
{
    static const std::array<std::string, 3> names { "NUTRITION", "PATHOGEN", "PURGE" };
    return names;
}

void BitBoy::prepareImpl()
{
    impl = std::make_shared<struct impl> ((std::uint32_t) sampleRate);
}

void BitBoy::process (int numSamples, const float* input, float* output)
{
    impl->setTargets (param[0], param[1], param[2]);
    vectorCopy (numSamples, input, output);
    impl->run (numSamples, output);
}
