#pragma once

#include "dsp/PitchDetectZC.h"

// The zero-crossing detector with a dead band: a sample counts as negative only
// below -10^-1.5, so low-level noise around zero crosses nothing.
class PitchDetectZC2 : public PitchDetectZC
{
public:
    using PitchDetectZC::PitchDetectZC;

    static constexpr float negativeThreshold = -0.031622775f;

    float processSample (float x) override
    {
        return countSample (! (x < negativeThreshold));
    }
};
