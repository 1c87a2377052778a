#include "carts/APMod.h"

#include "dsp/AllpassDelay.h"
#include "dsp/Arctangents.h"
#include "dsp/IntegerDelayLine.h"
#include "dsp/PitchDetectZC2.h"

#include <algorithm>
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
        // The line holds ten times the delay, which never moves.
        Voice (float fs, const VoiceSettings& settings)
            : first (fs, settings.firstMs),
              second (fs, settings.secondMs),
              delay (std::max (1, (int) std::floor ((double) fs * 10.0 * settings.delayMs / 1000.0)),   // not 0 at a few Hz
                     (int) std::floor ((double) fs * settings.delayMs / 1000.0)),
              weight (settings.weight),
              feed (settings.feed)
        {
        }

        AllpassDelay first;
        AllpassDelay second;
        IntegerDelayLine delay;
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
        // Sections 1000 Hz wide, or less where that reaches Nyquist (a rate of a few kHz
        // and below), past which the sections turn unstable.
        const double width = std::min (1000.0, 0.45 * (double) fs);
        const auto t = (float) std::tan (3.141592653589793 * width / (double) fs);
        stageCoefficient = (float) (((double) t - 1.0) / ((double) t + 1.0));

        voices.reserve (std::size (voiceSettings));

        for (const auto& settings : voiceSettings)
            voices.emplace_back (fs, settings);
    }

    void process (int numSamples, const float* input, float* output) noexcept
    {
        phaseIncrement = (double) (sweepRate / sampleRate);

        // Voice 6's line is read ahead for a whole pass (see below): a pass may not
        // be longer than that line's delay less one, or it would read its own writes.
        const int longest = std::clamp (voices.back().delay.delay - 1, 1, chunk);

        for (int done = 0; done < numSamples; done += longest)
            processChunk (std::min (longest, numSamples - done), input + done, output + done);
    }

    // A sample's work is done in passes over a few samples, each in the same order
    // as before: the two cosines of a sample do not depend on the signal, a voice
    // depends on the one before it only through that voice's delayed output, and
    // the arctangents feed only the output sum. So the library calls of neighbouring
    // samples overlap instead of waiting for each other, and each voice's lines stay
    // in registers for the whole pass.
    static constexpr int chunk = 16;
    static constexpr size_t numVoices = std::size (voiceSettings);

    void processChunk (int numSamples, const float* input, float* output) noexcept
    {
        const float r = stageCoefficient;
        const auto oneMinusR = (float) (1.0 - (double) r);
        float v[chunk];
        double phaseAfter[chunk];

        // 1. Pitch, sweep and the sections' coefficient.
        for (int n = 0; n < numSamples; ++n)
        {
            detector.processSample (input[n]);

            // The same division of the same values: worked out only when the period changes.
            if (detector.getPeriod() != pitchPeriod)
            {
                pitchPeriod = detector.getPeriod();
                pitch = detector.getFrequency();
            }

            const float centre = (1.0f - blend) * ((float) phase * pitch) + blend * pitch;
            const double lfo = std::cos (twoPi * phase);

            // Every section has the same depth, so one centre frequency serves all three.
            const auto f = (float) (lfo * stageDepth + centre);
            v[n] = (float) (-std::cos (twoPi * f / (double) sampleRate)) * oneMinusR;

            phase = phase + phaseIncrement;

            // A whole number of cycles off: at a few hundred hertz a sweep can step more than one.
            if (phase >= 1.0)
                phase = phase - std::floor (phase);

            phaseAfter[n] = phase;
        }

        // 2. The three sections, each sample with its own coefficient (in v until then).
        for (int n = 0; n < numSamples; ++n)
        {
            const float c = v[n];
            v[n] = input[n];

            for (auto& stage : stages)
                v[n] = stage.process (v[n], c, r);
        }

        // 3. The voices, up to the arguments of their arctangents. What voice 6
        // returns in a sample is fed back into voice 1 of that sample.
        float carry[chunk];
        float arguments[chunk][numVoices];

        for (int n = 0; n < numSamples; ++n)
            carry[n] = 0.1f * voices.back().delay.readAhead (n);

        for (size_t k = 0; k < numVoices; ++k)
        {
            auto& voice = voices[k];
            const float weightTimesDrive = voice.weight * drive;
            float u[chunk], w[chunk];

            for (int n = 0; n < numSamples; ++n)
                u[n] = v[n] + carry[n];

            // Every line is longer than a pass: each runs the pass in one go.
            voice.first.processBlock (numSamples, u, u);
            voice.second.processBlock (numSamples, u, u);
            voice.delay.processBlock (numSamples, u, w);

            for (int n = 0; n < numSamples; ++n)
            {
                arguments[n][k] = weightTimesDrive * w[n];
                carry[n] = (float) ((double) w[n] * phaseAfter[n] * voice.feed);
            }
        }

        // 4. The saturated voices, summed in voice order.
        arctangents (numSamples * (int) numVoices, &arguments[0][0], &arguments[0][0]);

        for (int n = 0; n < numSamples; ++n)
        {
            float sum = 0.0f;

            for (size_t k = 0; k < numVoices; ++k)
                sum = sum + arguments[n][k];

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
    float pitchPeriod = -1.0f;   // the period the pitch was last worked out for
    float pitch = 0.0f;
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
