#pragma once

class FilterMS20;
class HighPassSVF;
class RMSDetector;
struct OnePoleSmoother;

// The two channels' parts of the main filter, run side by side: each channel gets
// exactly what the one-channel loop gives it.
struct MainFilterChannels
{
    RMSDetector& detectorL;
    RMSDetector& detectorR;
    OnePoleSmoother& typeL;
    OnePoleSmoother& typeR;
    OnePoleSmoother& bypassL;
    OnePoleSmoother& bypassR;
    FilterMS20& lowPassL;
    FilterMS20& lowPassR;
    HighPassSVF& highPassL;
    HighPassSVF& highPassR;

    // n samples of both channels in place, with the fades' targets already set.
    void run (int n, float* const* samples, float cutoffHz, float resonance) const noexcept;

    // The two builds run chooses between, for the tests: the plain one runs anywhere.
    void runPlain (int n, float* const* samples, float cutoffHz, float resonance) const noexcept;
    void runWithManyRegisters (int n, float* const* samples, float cutoffHz, float resonance) const noexcept;
    static bool canRunWithManyRegisters() noexcept;
};
