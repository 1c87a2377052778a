#pragma once

// The pitch-detector interface. Detectors are value members of their owners and
// are never deleted through this interface, so the destructor is not virtual.
class PitchDetect
{
public:
    virtual void process (const float* samples, unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
            processSample (samples[i]);
    }

    // Feeds one sample and returns the current period in samples.
    virtual float processSample (float x) = 0;
    virtual float getFrequency() const = 0;
    virtual bool hasPitch() const = 0;

protected:
    PitchDetect() = default;
    PitchDetect (const PitchDetect&) = default;
    PitchDetect& operator= (const PitchDetect&) = default;
    ~PitchDetect() = default;
};
