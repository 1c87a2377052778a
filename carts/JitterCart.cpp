/*
 * Reads each input sample back from a 32-sample ring at a fractional delay: a smoothed depth times
 * a blend of noise and a sine. process maps the three parameters to the sine's rate, its share and
 * the depth target, then the impl runs the block. The ring, write index and sine phase carry over
 * between blocks, and prepareImpl must have created the impl first.
 */
#include "carts/JitterCart.h"

#include "dsp/Interpolation.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/RandomGen.h"
#include "dsp/SinesCosines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

struct JitterCart::impl
{
    explicit impl (float fs)
        : inverseSampleRate (1.0f / fs)
    {
        depth.reset (0.0, fs, 0.01);
    }

    void process (int numSamples, const float* input, float* output) noexcept
    {
        // The sine's phases a run ahead, so that its values come from vector lanes.
        constexpr int chunk = 16;
        float sines[chunk];
        // Phase counts cycles, so the increment is hertz over the sample rate: 440 Hz at 48 kHz
        // advances the phase by about 0.0092 per sample.
        phaseIncrement = sineRate * inverseSampleRate;

        for (int done = 0; done < numSamples; done += chunk)
        {
            const int count = std::min (chunk, numSamples - done);

            for (int n = 0; n < count; ++n)
            {
                // Each value is the phase before this sample's step, turned into radians for the
                // vector sine below.
                sines[n] = phase * 6.2831855f;
                phase = phase + phaseIncrement;

                if (phase >= 1.0f)
                    phase = phase - 1.0f;
            }

            ::sines (count, sines, sines);

            for (int n = 0; n < count; ++n)
            {
                // Written backwards: ring[(writeIndex + k) & mask] is the sample from k ago.
                writeIndex = (writeIndex - 1) & mask;
                ring[writeIndex] = input[done + n];

                // Maps the sine from [-1, 1] to [0, 1].
                const float sine = (sines[n] + 1.0f) * 0.5f;
                const float u = noise.next();
                const float d = depth.getNext();
                const float g = (1.0f - sineShare) * u + sineShare * sine;

                // Both reads wrap at 32: past 31 samples the second one is the newest sample.
                const float delay = d * g;
                // For a non-negative delay the truncation is the floor: a delay of 3.5 gives k = 3
                // and frac = 0.5, halfway between the samples 3 and 4 ago.
                const auto k = static_cast<std::uint64_t> (static_cast<int> (delay));
                const float frac = delay - static_cast<float> (k);
                output[done + n] = lerp (ring[(writeIndex + k) & mask], ring[(writeIndex + k + 1) & mask], frac);
            }
        }
    }

    float sineRate = 0.0f;
    float sineShare = 0.0f;
    OnePoleSmoother depth;   // samples
    RandomGen noise { 0.0f, 1.0f, 222 };
    std::uint64_t writeIndex = 0;
    std::uint64_t mask = 31;
    std::array<float, 32> ring {};
    float inverseSampleRate;
    float phase = 0.0f;
    float phaseIncrement = 0.0f;
};

JitterCart::~JitterCart() = default;

const std::array<std::string, 3>& JitterCart::getParameterNames()
{
    static const std::array<std::string, 3> names { "FLAVOUR", "AROMA", "MOUTH FEEL" };
    return names;
}

void JitterCart::process (int numSamples, const float* input, float* output)
{
    impl->sineRate = 0.55f + 439.45f * param[2];
    impl->sineShare = 0.98f * param[1];
    impl->depth.setTarget (1.0f + 31.0f * param[0]);
    impl->process (numSamples, input, output);
}

void JitterCart::prepareImpl()
{
    impl = std::make_shared<struct impl> (sampleRate);
}
