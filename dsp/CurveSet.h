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

    // The readers point into the curves' own samples.
    CurveSet (const CurveSet&) = delete;
    CurveSet& operator= (const CurveSet&) = delete;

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
    static void moveCentreToRisingZero (CurveTable& curve);

    // The two curves and their weights for one glided position.
    struct Blend
    {
        Blend (const CurveSet& set, float glided) noexcept
        {
            const float top = set.highest;
            float q = glided;
            q = std::max (0.0f, q);
            q = std::min (top, q);
            clamped = q;

            // The weight is the fraction of q itself, not of K: with three or more
            // curves the blend jumps where q crosses a multiple of 1 / H. Neither is
            // negative, so truncation is their floor. Just below the top, k + 1
            // rounds up to the count of curves: the last curve is the upper one then.
            // q is clamped to H, not to 1: with three or more curves a position above
            // 1 gives a K past the last curve, which then stands in for it.
            const float k = top * q;
            const int lower = std::min (static_cast<int> (k), set.lastIndex);
            const float floorK = static_cast<float> (lower);
            const int upper = floorK < top ? std::min (static_cast<int> (k + 1.0f), set.lastIndex) : lower;

            const float w = q - static_cast<float> (static_cast<int> (q));
            lowerWeight = 1.0f - w;
            upperWeight = w;
            lowerCurve = set.readers[(size_t) lower];
            upperCurve = set.readers[(size_t) upper];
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
    std::vector<CurveTable::Reader> readers;   // one per curve, taken after each addition
    float highest = 0.0f;                      // the last curve's index, as a float
    int lastIndex = 0;
    OnePoleSmoother position;
};
