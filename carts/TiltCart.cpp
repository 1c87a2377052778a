/*
 * Records the input into a loop while reading it back through a two-speed map, so each pass plays
 * its first half slowly and its second half quickly. setTargets runs once per block and only marks
 * a new length or warp as pending. run applies pending values when a pass ends, so a pass never
 * changes its size or shape midway.
 */
#include "carts/TiltCart.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

struct TiltCart::impl
{
    explicit impl (float fs) : sampleRate (fs)
    {
        // A second of capacity covers the longest loop, so end-of-pass resizes never allocate;
        // at a few hertz the shortest pass (4) sets it, and the first loop holds a sample.
        loop.reserve (std::max ((size_t) fs, (size_t) 4));
        loop.resize (std::max ((size_t) (fs * 0.1f), (size_t) 1), 0.0f);
    }

    void setTargets (float a, float b, float c) noexcept
    {
        const float newWarp = a * 0.47000003f + 0.51f;

        if (! warpTarget.has_value() || newWarp != *warpTarget)
        {
            warpTarget = newWarp;
            warpPending = true;
        }

        loopTime = b * 299.0f + 1.0f;
        resizePending = true;
        divisor = c * 15.0f + 1.0f;
    }

    void endPass (bool& resized, bool& warpTaken) noexcept
    {
        if (resizePending && loopTime.has_value())
        {
            // 100 ms at 48 kHz with a divisor of 4 gives 1200 samples; below 4 the loop is held at
            // 4.
            const int length = (int) ((double) *loopTime / 1000.0 * (double) sampleRate / (double) divisor);
            loop.resize ((size_t) (length < 4 ? 4 : length), 0.0f);
            resized = true;
        }

        if (warpPending && warpTarget.has_value())
        {
            warp = *warpTarget;
            warpTaken = true;
        }

        position = 0;
    }

    void run (int numSamples, const float* input, float* output) noexcept
    {
        bool resized = false;
        bool warpTaken = false;

        for (int i = 0; i < numSamples; ++i)
        {
            const int length = (int) loop.size();
            const int p = position;
            loop[(size_t) p] = input[i];

            // Half the pass is read while the writer covers the knee, the other half after it.
            const float knee = (float) length * warp;
            const float half = (float) length * 0.5f;
            // A piecewise linear map from write position to read position: with length 100 and
            // warp 0.75 the knee is 75, so p = 30 reads at 20, p = 75 at 50 and p = 90 at 80,
            // two-thirds speed and then double.
            const float r = knee >= (float) p ? (float) p / knee * half
                                              : ((float) p - knee) / ((float) length - knee) * half + half;

            const float frac = r - std::floor (r);
            // The map keeps r at or below p, but r + 1 can pass it, so the upper index is clamped
            // to the sample written just now.
            const int upper = clampIndex (r + 1.0f, p);
            const int lower = clampIndex (r, p);
            output[i] = (loop[(size_t) upper] - loop[(size_t) lower]) * frac + loop[(size_t) lower];

            position = p + 1;

            if (position == length)
                endPass (resized, warpTaken);
        }

        // The pending flags stay set through the whole block, so every pass that ends in it
        // applies them; they clear only if some pass ended.
        if (resized)
            resizePending = false;

        if (warpTaken)
            warpPending = false;
    }

    static int clampIndex (float r, int p) noexcept
    {
        if (r < 0.0f)
            return 0;

        if (r > (float) p)
            return p;

        return (int) r;
    }

    float sampleRate;
    std::optional<float> loopTime;    // unset until the first block, so that block always counts as a change
    std::optional<float> warpTarget;
    float divisor = 1.0f;
    float warp = 0.75f;
    bool resizePending = false;
    bool warpPending = false;
    int position = 0;
    std::vector<float> loop;
};

TiltCart::~TiltCart() = default;

const std::array<std::string, 3>& TiltCart::getParameterNames()
{
    static const std::array<std::string, 3> names { "ACID VAPOR", "VORTEX", "CHOKE" };
    return names;
}

void TiltCart::prepareImpl()
{
    impl = std::make_shared<struct impl> (sampleRate);
}

void TiltCart::process (int numSamples, const float* input, float* output)
{
    impl->setTargets (param[0], param[1], param[2]);
    impl->run (numSamples, input, output);
}
