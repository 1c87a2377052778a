#pragma once

#include "dsp/PitchDetect.h"

// Zero-crossing pitch detector: the period it reports is the spacing of
// consecutive accepted zero crossings, half a plain tone's period.
class PitchDetectZC : public PitchDetect
{
public:
    PitchDetectZC (float sampleRate, float minimumFrequency, float maximumFrequency);

    float processSample (float x) override
    {
        return countSample (x >= 0.0f);
    }

    // Twice the rate over the crossing spacing (two crossings per cycle).
    float getFrequency() const override;
    bool hasPitch() const override { return periodOut != 0.0f; }

    float getPeriod() const noexcept { return periodOut; }

protected:
    // The counting shared by every sign test: a sign change at least the minimum
    // period after the last accepted crossing is accepted.
    float countSample (bool nonNegative) noexcept
    {
        // Stops just above the longest period, so hours of DC cannot overflow it.
        if (count <= maximumPeriod)
            ++count;

        if (count >= minimumPeriod && nonNegative != lastNonNegative)
        {
            period = count < maximumPeriod ? count : maximumPeriod;
            count = 0;
        }

        lastNonNegative = nonNegative;
        periodOut = (float) period;
        return periodOut;
    }

    float sampleRate;
    float minimumFrequency;
    float maximumFrequency;
    int minimumPeriod;     // crossings closer than this are ignored
    int maximumPeriod;     // the longest period reported
    int period;
    int count = 0;         // samples since the last accepted crossing
    bool lastNonNegative = false;
    float periodOut;
};
