/*
 * Flips the sign of part of the input on a clock whose interval follows the detected period, and
 * adds the RMS envelope as a square that changes polarity on every second flip. setTargets sets
 * the depth, the period scale and the output level once per block. run then works sample by
 * sample, and the flip counter, sign and toggle carry over between blocks.
 */
#include "carts/Supervoid.h"

#include "dsp/FreshSmoother.h"
#include "dsp/PitchDetectZC.h"
#include "dsp/RMSDetector.h"

#include <cmath>

namespace
{
    // Output level at full UNREALITY: -8 dB.
    const float levelFloor = (float) std::pow (10.0, -0.4);
}

struct Supervoid::impl
{
    explicit impl (float fs)
        : periodOffset ((float) ((double) fs * 0.0002)),
          flipLength (makeFreshSmoother (0.0f, (int) ((double) fs * 0.0002))),
          pitch (fs, 20.0f, 10000.0f),
          levelAmount (makeFreshSmoother (0.0f, (int) ((double) fs * 0.02)))
    {
        envelope.prepare (fs, 0.01f);
    }

    void setTargets (float a, float b, float c) noexcept
    {
        depth = a;
        // This is 2^b - 1, so b from 0 to 1 scales the detected period by 0 to 1; b = 0.5 gives
        // about 0.414.
        periodScale = (float) (std::exp ((double) b * 0.69314718055995) - 1.0) + 0.0f;
        levelAmount.setTarget (c);
        // Depth 0 keeps unity gain; depth 1 gives the floor, about 0.398.
        outputLevel = (levelFloor - 1.0f) * depth + 1.0f;
    }

    void run (int numSamples, const float* input, float* output) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = input[i];
            float e = envelope.process (x);
            const float period = pitch.processSample (x);

            flipLength.setTarget (periodScale * period + periodOffset);
            const float length = flipLength.getNext();

            // The flip comes once the counter passes the length: with a length of 9.6 the counter
            // reaches 10, and the sign flips, on the eleventh sample after the last flip.
            if (length - flipCounter < 0.0f)
            {
                sign = -sign;
                flipCounter = 0.0f;
                const bool positive = sign > 0.0f;

                // The envelope square changes polarity on every second flip.
                if (positive && ! previousPositive)
                    toggle = ! toggle;

                previousPositive = positive;
            }
            else
            {
                flipCounter += 1.0f;
            }

            // With sign +1 the input is scaled by 1 - 2(depth + 0.01), and with sign -1 by 1 +
            // 2(depth + 0.01); at depth 0.49 the two factors are 0 and 2.
            float y = x - (((depth + 0.01f) * x) * 2.0f) * sign;

            if (toggle)
                e = -e;

            y = e * levelAmount.getNext() + y;
            output[i] = outputLevel * y;
        }
    }

    float depth = 0.0f;
    float periodScale = 0.0f;
    float flipCounter = 0.0f;
    float periodOffset;
    float sign = 1.0f;
    OnePoleSmoother flipLength;
    PitchDetectZC pitch;
    bool previousPositive = false;
    bool toggle = false;
    OnePoleSmoother levelAmount;
    RMSDetector envelope;

    // ((K - 1) depth + 1): depends only on the block's depth.
    float outputLevel = 1.0f;
};

Supervoid::~Supervoid() = default;

const std::array<std::string, 3>& Supervoid::getParameterNames()
{
    static const std::array<std::string, 3> names { "UNREALITY", "VOID RATIO", "DILATION" };
    return names;
}

void Supervoid::prepareImpl()
{
    impl = std::make_shared<struct impl> (sampleRate);
}

void Supervoid::process (int numSamples, const float* input, float* output)
{
    impl->setTargets (param[0], param[1], param[2]);
    impl->run (numSamples, input, output);
}
