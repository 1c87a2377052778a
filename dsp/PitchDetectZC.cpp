/*
 * Sets the period bounds from the frequency range and turns the last crossing spacing into a
 * frequency.
 */
#include "dsp/PitchDetectZC.h"

PitchDetectZC::PitchDetectZC (float fs, float minimumHz, float maximumHz)
    : sampleRate (fs),
      minimumFrequency (minimumHz),
      maximumFrequency (maximumHz),
      minimumPeriod ((int) (fs / maximumHz)),
      maximumPeriod ((int) (fs / minimumHz)),
      period (maximumPeriod),
      periodOut (fs / minimumHz)
{
}

float PitchDetectZC::getFrequency() const
{
    if (periodOut == 0.0f)
        return minimumFrequency;

    // A spacing of 100 samples at 48000 Hz reads 960 Hz.
    return (float) (((double) sampleRate + (double) sampleRate) / (double) periodOut);
}
