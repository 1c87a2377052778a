#pragma once

#include <algorithm>
#include <utility>
#include <vector>

// The sorted breakpoints joined by straight lines on a grid of d points across
// -1..+1, d fine enough for their closest pair, plus a copy of the last point.
std::vector<float> curveGrid (const std::vector<std::pair<double, double>>& sortedPoints);

// Resamples breakpoints (x, y) over -1..+1 into size entries plus a copy of the
// last one, read off the grid linearly or with the four-point cubic.
std::vector<float> resampleCurvePoints (std::vector<std::pair<double, double>> points, unsigned size, bool cubic);

// One transfer curve sampled over the input range -1..+1, looked up with linear
// interpolation. Input 0 sits at centre; the two halves may have different scales.
struct CurveTable
{
    unsigned count = 0;           // index of the last entry
    float centre = 0.0f;          // table position of input 0
    float positiveScale = 0.0f;   // table positions per unit of positive input
    float negativeScale = 0.0f;
    std::vector<float> samples;   // count + 1 entries

    // count floats read as (x, y) pairs; a size of 0 means count.
    void build (const float* points, unsigned pointCount, unsigned size, bool cubic);

    // Raw samples; a copy of the last one is appended so a lookup's second point exists.
    void setSamples (const float* values, unsigned n);

    // What a lookup reads, copied out: a loop that holds one in locals need not
    // reload it after each store of its output.
    struct Reader
    {
        const float* samples;
        float centre, last;
        float scales[2];   // negative, positive

        float lookup (float x) const noexcept
        {
            // Picked by index, not by a branch: the sign of noise cannot be foreseen.
            const float s = scales[x >= 0.0f ? 1 : 0];

            // Constant first: a NaN input lands on entry 0 instead of an undefined index.
            float p = s * x + centre;
            p = std::max (0.0f, p);
            p = std::min (last, p);

            const auto i = static_cast<unsigned> (p);
            const float f = p - static_cast<float> (i);
            return (1.0f - f) * samples[i] + f * samples[i + 1];
        }
    };

    Reader reader() const noexcept
    {
        return { samples.data(), centre, static_cast<float> (count - 1), { negativeScale, positiveScale } };
    }

    float lookup (float x) const noexcept { return reader().lookup (x); }

private:
    void resetPositions (unsigned newCount);
};
