#include "carts/APMod.h"

#include "dsp/AllpassDelay.h"
#include "dsp/BasicDelay.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/PitchDetectZC2.h"

#include <cmath>
#include <vector>

namespace
{
    constexpr double twoPi = 6.283185307179586;

    struct VoiceSettings
    {
        float firstMs, secondMs, delayMs, weight, feed;
    };

    constexpr VoiceSettings voiceSettings[] {
        { 1.5f,    1.99f, 3.5f,  0.166f, 0.35f },
        { 0.79f,   5.97f, 3.7f,  0.166f, 0.25f },
        { 0.9361f, 1.4f,  3.9f,  0.266f, 0.2f },
        { 5.1f,    1.1f,  4.1f,  0.166f, 0.1f },
        { 3.27f,   3.57f, 4.3f,  0.166f, 0.1f },
        { 4.79f,   2.92f, 4.57f, 0.166f, 0.0f },   // reaches voice 1 through the global feedback
    };

    // One second-order all-pass section: (-r + C z^-1 + z^-2) / (1 + C z^-1 - r z^-2).
    struct Stage
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;

        float process (float v, float c, float r) noexcept
        {
            const float y = (((x1 * c - r * v) + x2) - y1 * c) + r * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            return y;
        }
    };

    struct Voice
    {
        Voice (float fs, const VoiceSettings& settings)
            : first (fs, settings.firstMs),
              second (fs, settings.secondMs),
              delay ((int) std::floor ((double) fs * 10.0 * settings.delayMs / 1000.0)),
              weight (settings.weight),
              feed (settings.feed)
        {
            delay.setDelay ((float) std::floor ((double) fs * settings.delayMs / 1000.0));

            // The delay never moves; its glide time is set only for completeness.
            delay.setSmoothingCoefficient (OnePoleSmoother::coefficientFor ((int) ((double) fs * 0.1)));
        }

        AllpassDelay first;
        AllpassDelay second;
        BasicDelay delay;
        float weight;
        float feed;
    };
}

struct APMod::impl
{
    explicit impl (float fs)
        : sampleRate (fs),
          detector (fs, 10.0f, 3000.0f)
    {
        // Sections 1000 Hz wide.
        const auto t = (float) std::tan (3.141592653589793 * 1000.0 / (double) fs);
        stageCoefficient = (float) (((double) t - 1.0) / ((double) t + 1.0));

        voices.reserve (std::size (voiceSettings));

        for (const auto& settings : voiceSettings)
            voices.emplace_back (fs, settings);
    }

    void process (int numSamples, const float* input, float* output) noexcept
    {
        const float r = stageCoefficient;
        const auto oneMinusR = (float) (1.0 - (double) r);
        phaseIncrement = (double) (sweepRate / sampleRate);

        for (int n = 0; n < numSamples; ++n)
        {
            const float x = input[n];

            detector.processSample (x);
            const float pitch = detector.getFrequency();
            const float centre = (1.0f - blend) * ((float) phase * pitch) + blend * pitch;
            const double lfo = std::cos (twoPi * phase);

            // Every section has the same depth, so one centre frequency serves all three.
            const auto f = (float) (lfo * stageDepth + centre);
            const float c = (float) (-std::cos (twoPi * f / (double) sampleRate)) * oneMinusR;
            float v = x;

            for (auto& stage : stages)
                v = stage.process (v, c, r);

            phase = phase + phaseIncrement;

            if (phase >= 1.0)
                phase = phase - 1.0;

            // What voice 6 returns later in this sample, fed back into voice 1.
            float carry = 0.1f * voices.back().delay.read();
            float sum = 0.0f;

            for (auto& voice : voices)
            {
                const float u = voice.second.process (voice.first.process (v + carry));
                const float w = voice.delay.process (u);
                sum = sum + std::atan (voice.weight * drive * w);
                carry = (float) ((double) w * phase * voice.feed);
            }

            output[n] = sum;
        }
    }

    float sampleRate;
    float blend = 0.0f;        // weight of the tracked pitch against the sweep
    float sweepRate = 0.0f;    // Hz
    float stageCoefficient = 0.0f;
    double phaseIncrement = 0.0;
    double phase = 0.0;        // sawtooth, 0..1
    float drive = 1.0f;
    static constexpr float stageDepth = 1.0f;   // Hz of sweep cosine added to the centre
    Stage stages[3];
    PitchDetectZC2 detector;
    std::vector<Voice> voices;
};

APMod::~APMod() = default;

const std::array<std::string, 3>& APMod::getParameterNames()
{
    static const std::array<std::string, 3> names { "CHARGE", "TARGETING", "CASUALTY" };
    return names;
}

void APMod::process (int numSamples, const float* input, float* output)
{
    impl->sweepRate = 0.5f + 799.5f * param[0];
    impl->blend = 0.0666f + 0.9334f * param[1];
    impl->drive = 1.0f + 2.0f * param[2];
    impl->process (numSamples, input, output);
}

void APMod::prepareImpl()
{
    impl = std::make_shared<struct impl> (sampleRate);
}
