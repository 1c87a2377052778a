#include "dsp/CurveSet.h"

#include "dsp/FreshSmoother.h"

#include <algorithm>

CurveSet::CurveSet (float sampleRate)
    : position (makeFreshSmoother (0.0f, static_cast<int> (sampleRate * 0.05f)))
{
}

void CurveSet::addCurve (const float* points, unsigned count, unsigned size, bool cubic, bool findZero)
{
    auto& curve = curves.emplace_back();
    curve.build (points, count, size, cubic);

    if (findZero && curve.count != 0)
        moveCentreToRisingZero (curve);

    highest = static_cast<float> (curves.size() - 1);
    lastIndex = static_cast<int> (curves.size() - 1);
    readers.clear();

    for (const auto& c : curves)
        readers.push_back (c.reader());
}

void CurveSet::moveCentreToRisingZero (CurveTable& curve)
{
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

void CurveSet::processBlock (int n, const float* newPositions, const float* x, float* out) noexcept
{
    constexpr int chunk = 16;
    float glided[chunk];

    for (int done = 0; done < n; done += chunk)
    {
        const int count = std::min (chunk, n - done);

        // The glide in a local, so that the output stores cannot be taken to touch it.
        auto glide = position;

        for (int i = 0; i < count; ++i)
        {
            glide.setTarget (newPositions[done + i]);
            glided[i] = glide.getNext();
        }

        position = glide;

        // The blend is a function of the clamped position alone, and a position equal
        // to a clamped one clamps to its very bits (-0 clamps to +0): a settled glide
        // works it out once.
        Blend blend (*this, glided[0]);

        for (int i = 0; i < count; ++i)
        {
            if (! (glided[i] == blend.clamped))
                blend = Blend (*this, glided[i]);

            out[done + i] = blend.apply (x[done + i]);
        }
    }
}
