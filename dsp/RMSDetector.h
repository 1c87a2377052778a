#pragma once

#include <cmath>

// Smoothed RMS level, scaled so that a full-scale sine reads about 1.
class RMSDetector
{
public:
    // Until prepare() runs the object has no defined state.
    void prepare (float newSampleRate, float seconds) noexcept
    {
        sampleRate = newSampleRate;
        coefficient = static_cast<float> (1.0 - std::exp (-1.0 / (2.0 * static_cast<double> (seconds)
                                                                    * static_cast<double> (sampleRate))));
        meanSquare = 0.0f;
    }

    // Level 0, as prepare leaves it.
    void reset() noexcept { meanSquare = 0.0f; }

    float process (float x) noexcept
    {
        const float d = x * x - meanSquare;

        // A step smaller than the coefficient is taken whole, so silence reaches 0.
        if (std::abs (d) > coefficient)
            meanSquare += coefficient * d;
        else
            meanSquare += d;

        if (meanSquare < 1.0e-27)
            meanSquare = 0.0f;

        return static_cast<float> (std::sqrt (meanSquare) * std::sqrt (2.0));
    }

private:
    float coefficient = 0.0f;
    float sampleRate = 0.0f;
    float meanSquare = 0.0f;
};
