#include "dsp/CrossoverLR.h"

#include <cmath>

CrossoverLR::CrossoverLR (int newSampleRate, float newLowHz, float newHighHz) noexcept
    : sampleRate (newSampleRate), lowHz (newLowHz), highHz (newHighHz)
{
    designLow();
    designHigh();
}

void CrossoverLR::designLow() noexcept
{
    design (lowHz, lowPassLow, highPassLow);
}

void CrossoverLR::designHigh() noexcept
{
    design (highHz, lowPassHigh, highPassHigh);

    allPassHigh.a1 = lowPassHigh.a1;
    allPassHigh.a2 = lowPassHigh.a2;
    allPassHigh.b0 = lowPassHigh.a2;
    allPassHigh.b1 = lowPassHigh.a1;
    allPassHigh.b2 = 1.0f;
}

void CrossoverLR::design (float hz, Section& lowPass, Section& highPass) const noexcept
{
    constexpr float pi = 3.14159265358979f;
    const float nyquist = static_cast<float> (sampleRate) / 2.0f;

    // At Nyquist the poles sit on the unit circle and the sections ring for ever
    // (a high band of 10 kHz reaches it at rates up to 20 kHz): stay just below it.
    const float limit = nyquist * 0.99f;
    const float w = (hz < limit ? hz : limit) * pi / nyquist;

    const float alpha = std::sin (w) * 0.70710677f;
    const float norm = 1.0f + alpha;
    const float a1 = -2.0f * std::cos (w) / norm;
    const float a2 = (1.0f - alpha) / norm;

    const float sinHalf = std::sin (w / 2.0f);
    const float cosHalf = std::cos (w / 2.0f);
    const float sinSquared = sinHalf * sinHalf;
    const float cosSquared = cosHalf * cosHalf;

    lowPass.a1 = highPass.a1 = a1;
    lowPass.a2 = highPass.a2 = a2;

    lowPass.b0 = lowPass.b2 = sinSquared / norm;
    lowPass.b1 = 2.0f * sinSquared / norm;

    highPass.b0 = highPass.b2 = cosSquared / norm;
    highPass.b1 = -2.0f * cosSquared / norm;
}
