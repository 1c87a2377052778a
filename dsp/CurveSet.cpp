#include "dsp/CurveSet.h"

#include "dsp/FreshSmoother.h"

CurveSet::CurveSet (float sampleRate)
    : position (makeFreshSmoother (0.0f, static_cast<int> (sampleRate * 0.05f)))
{
}

void CurveSet::addCurve (const float* points, unsigned count, unsigned size, bool cubic, bool findZero)
{
    auto& curve = curves.emplace_back();
    curve.build (points, count, size, cubic);

    if (! findZero || curve.count == 0)
        return;

    for (unsigned k = 1; k < curve.count; ++k)
    {
        if (curve.samples[k] >= 0.0f && curve.samples[k - 1] < 0.0f)
        {
            curve.centre = static_cast<float> (k);
            break;
        }
    }

    curve.negativeScale = curve.centre;
    curve.positiveScale = static_cast<float> (curve.count) - curve.centre;
    curve.samples[(size_t) curve.centre] = 0.0f;
}
