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
        return Blend (*this, position.getNext()).apply (x);
    }

    // n calls of process(), sample i with newPositions[i] and x[i]. The glide runs
    // first, then the lookups, which do not depend on each other; samples whose
    // position repeats the previous one reuse its curves and weights.
    void processBlock (int n, const float* newPositions, const float* x, float* out) noexcept;

    const std::vector<CurveTable>& getCurves() const noexcept { return curves; }

private:
    // The two curves and their weights for one glided position.
    struct Blend
    {
        Blend (const CurveSet& set, float glided) noexcept
        {
            const float highest = static_cast<float> (set.curves.size() - 1);
            float q = glided;
            q = std::max (0.0f, q);
            q = std::min (highest, q);
            clamped = q;

            // The weight is the fraction of q itself, not of K: with three or more
            // curves the blend jumps where q crosses a multiple of 1 / H. Neither is
            // negative, so truncation is their floor. Just below the top, k + 1
            // rounds up to the count of curves: the last curve is the upper one then.
            const float k = highest * q;
            const int lower = static_cast<int> (k);
            const float floorK = static_cast<float> (lower);
            const int last = static_cast<int> (set.curves.size() - 1);
            const int upper = floorK < highest ? std::min (static_cast<int> (k + 1.0f), last) : lower;

            const float w = q - static_cast<float> (static_cast<int> (q));
            lowerWeight = 1.0f - w;
            upperWeight = w;
            lowerCurve = set.curves[(size_t) lower].reader();
            upperCurve = set.curves[(size_t) upper].reader();
        }

        float apply (float x) const noexcept
        {
            return lowerCurve.lookup (x) * lowerWeight + upperCurve.lookup (x) * upperWeight;
        }

        float clamped;   // the position the rest was worked out from
        float lowerWeight, upperWeight;
        CurveTable::Reader lowerCurve;
        CurveTable::Reader upperCurve;
    };

    std::vector<CurveTable> curves;
    OnePoleSmoother position;
};
