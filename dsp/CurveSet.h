#pragma once

#include "dsp/CurveTable.h"
#include "dsp/OnePoleSmoother.h"

#include <cmath>

#include <vector>

// Several transfer curves crossfaded by a position in 0..1 that glides with a
// 50 ms time constant.
class CurveSet
{
public:
    explicit CurveSet (float sampleRate);

    // With findZero the curve's centre moves to its first rising zero crossing,
    // so input 0 maps to exactly 0 and the halves scale to the table's ends.
    void addCurve (const float* points, unsigned count, unsigned size, bool cubic, bool findZero);

    float process (float newPosition, float x) noexcept
    {
        position.setTarget (newPosition);

        const float highest = static_cast<float> (curves.size() - 1);
        float q = position.getNext();
        q = std::max (0.0f, q);
        q = std::min (highest, q);

        // The weight is the fraction of q itself, not of K: with three or more
        // curves the blend jumps where q crosses a multiple of 1 / H.
        const float k = highest * q;
        const float floorK = std::floor (k);
        lower = static_cast<int> (floorK);
        upper = floorK < highest ? static_cast<int> (k + 1.0f) : lower;

        const float w = q - std::floor (q);
        lowerWeight = 1.0f - w;
        upperWeight = w;
        lowerValue = curves[(size_t) lower].lookup (x);
        upperValue = curves[(size_t) upper].lookup (x);
        return lowerValue * lowerWeight + upperValue * upperWeight;
    }

    const std::vector<CurveTable>& getCurves() const noexcept { return curves; }

private:
    std::vector<CurveTable> curves;
    OnePoleSmoother position;
    int lower = 0, upper = 0;
    float lowerWeight = 1.0f, upperWeight = 0.0f;
    float lowerValue = 0.0f, upperValue = 0.0f;
};
