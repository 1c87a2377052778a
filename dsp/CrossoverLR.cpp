#include "dsp/CrossoverLR.h"

#include "dsp/Lanes.h"

#include <cmath>

namespace
{
    using Lanes::Float4;

    // One direct-form-I section on a value type: a float, or a vector whose lanes
    // are separate crossovers. Each lane computes exactly what the scalar does.
    template <typename V>
    struct Section
    {
        V a1, a2, b0, b1, b2;
    };

    template <typename V>
    struct Signal
    {
        V previous, oldest;

        void push (V now) noexcept
        {
            oldest = previous;
            previous = now;
        }
    };

    template <typename V>
    V run (const Section<V>& s, V in, const Signal<V>& inHistory, const Signal<V>& outHistory) noexcept
    {
        return s.b0 * in + s.b1 * inHistory.previous + s.b2 * inHistory.oldest
             - s.a1 * outHistory.previous - s.a2 * outHistory.oldest;
    }

    template <typename V>
    struct Kernel
    {
        Section<V> allPassHigh, highPassLow, lowPassLow, lowPassHigh, highPassHigh;
        Signal<V> input, allPass, highPassLowStage, highPassLowOut, lowStage, lowOut, midStage, midOut, highStage, highOut;

        void process (V x, V& low, V& mid, V& high) noexcept
        {
            const V ap = run (allPassHigh, x, input, allPass);
            const V h1 = run (highPassLow, x, input, highPassLowStage);
            const V h2 = run (highPassLow, h1, highPassLowStage, highPassLowOut);
            const V l1 = run (lowPassLow, ap, allPass, lowStage);
            low = run (lowPassLow, l1, lowStage, lowOut);
            const V m1 = run (lowPassHigh, h2, highPassLowOut, midStage);
            mid = run (lowPassHigh, m1, midStage, midOut);
            const V hh = run (highPassHigh, h2, highPassLowOut, highStage);
            high = run (highPassHigh, hh, highStage, highOut);

            input.push (x);
            allPass.push (ap);
            highPassLowStage.push (h1);
            highPassLowOut.push (h2);
            lowStage.push (l1);
            lowOut.push (low);
            midStage.push (m1);
            midOut.push (mid);
            highStage.push (hh);
            highOut.push (high);
        }
    };

    // Lane access that works for floats and vectors alike.
    inline float& lane (float& v, int) noexcept { return v; }
    inline float lane (const float& v, int) noexcept { return v; }
    inline float& lane (Float4& v, int i) noexcept { return reinterpret_cast<float*> (&v)[i]; }
    inline float lane (const Float4& v, int i) noexcept { return v[i]; }
}

// Moves sections and memories between crossovers and the lanes of a kernel.
struct CrossoverLanes
{
    template <typename V>
    static void load (Section<V>& to, const CrossoverLR::Section& from, int i) noexcept
    {
        lane (to.a1, i) = from.a1;
        lane (to.a2, i) = from.a2;
        lane (to.b0, i) = from.b0;
        lane (to.b1, i) = from.b1;
        lane (to.b2, i) = from.b2;
    }

    template <typename V>
    static void load (Signal<V>& to, const float (&from)[2], int i) noexcept
    {
        lane (to.previous, i) = from[0];
        lane (to.oldest, i) = from[1];
    }

    template <typename V>
    static void store (float (&to)[2], const Signal<V>& from, int i) noexcept
    {
        to[0] = lane (from.previous, i);
        to[1] = lane (from.oldest, i);
    }

    template <typename V, typename Crossover>
    static void load (Kernel<V>& k, const Crossover& c, int i) noexcept
    {
        load (k.allPassHigh, c.allPassHigh, i);
        load (k.highPassLow, c.highPassLow, i);
        load (k.lowPassLow, c.lowPassLow, i);
        load (k.lowPassHigh, c.lowPassHigh, i);
        load (k.highPassHigh, c.highPassHigh, i);

        const auto& m = c.memory;
        load (k.input, m.input, i);
        load (k.allPass, m.allPass, i);
        load (k.highPassLowStage, m.highPassLowStage, i);
        load (k.highPassLowOut, m.highPassLowOut, i);
        load (k.lowStage, m.lowStage, i);
        load (k.lowOut, m.lowOut, i);
        load (k.midStage, m.midStage, i);
        load (k.midOut, m.midOut, i);
        load (k.highStage, m.highStage, i);
        load (k.highOut, m.highOut, i);
    }

    template <typename V, typename Crossover>
    static void store (Crossover& c, const Kernel<V>& k, int i) noexcept
    {
        auto& m = c.memory;
        store (m.input, k.input, i);
        store (m.allPass, k.allPass, i);
        store (m.highPassLowStage, k.highPassLowStage, i);
        store (m.highPassLowOut, k.highPassLowOut, i);
        store (m.lowStage, k.lowStage, i);
        store (m.lowOut, k.lowOut, i);
        store (m.midStage, k.midStage, i);
        store (m.midOut, k.midOut, i);
        store (m.highStage, k.highStage, i);
        store (m.highOut, k.highOut, i);
    }
};

CrossoverLR::CrossoverLR (int newSampleRate, float newLowHz, float newHighHz) noexcept
    : sampleRate (newSampleRate), lowHz (newLowHz), highHz (newHighHz)
{
    designLow();
    designHigh();
}

void CrossoverLR::designLow() noexcept
{
    design (lowHz, lowPassLow, highPassLow);
}

void CrossoverLR::designHigh() noexcept
{
    design (highHz, lowPassHigh, highPassHigh);

    allPassHigh.a1 = lowPassHigh.a1;
    allPassHigh.a2 = lowPassHigh.a2;
    allPassHigh.b0 = lowPassHigh.a2;
    allPassHigh.b1 = lowPassHigh.a1;
    allPassHigh.b2 = 1.0f;
}

void CrossoverLR::design (float hz, Section& lowPass, Section& highPass) const noexcept
{
    constexpr float pi = 3.14159265358979f;
    const float nyquist = static_cast<float> (sampleRate) / 2.0f;

    // At Nyquist the poles sit on the unit circle and the sections ring for ever
    // (a high band of 10 kHz reaches it at rates up to 20 kHz): stay just below it.
    const float limit = nyquist * 0.99f;
    const float w = (hz < limit ? hz : limit) * pi / nyquist;

    const float alpha = std::sin (w) * 0.70710677f;
    const float norm = 1.0f + alpha;
    const float a1 = -2.0f * std::cos (w) / norm;
    const float a2 = (1.0f - alpha) / norm;

    const float sinHalf = std::sin (w / 2.0f);
    const float cosHalf = std::cos (w / 2.0f);
    const float sinSquared = sinHalf * sinHalf;
    const float cosSquared = cosHalf * cosHalf;

    lowPass.a1 = highPass.a1 = a1;
    lowPass.a2 = highPass.a2 = a2;

    lowPass.b0 = lowPass.b2 = sinSquared / norm;
    lowPass.b1 = 2.0f * sinSquared / norm;

    highPass.b0 = highPass.b2 = cosSquared / norm;
    highPass.b1 = -2.0f * cosSquared / norm;
}

void CrossoverLR::processBlock (int n, const float* in, float* low, float* mid, float* high) noexcept
{
    Kernel<float> k;
    CrossoverLanes::load (k, *this, 0);

    for (int i = 0; i < n; ++i)
        k.process (in[i], low[i], mid[i], high[i]);

    CrossoverLanes::store (*this, k, 0);
}

void CrossoverLR::processPair (CrossoverLR& a, CrossoverLR& b, int n,
                               const float* inA, const float* inB,
                               float* lowA, float* midA, float* highA,
                               float* lowB, float* midB, float* highB) noexcept
{
    Kernel<Float4> k {};
    CrossoverLanes::load (k, a, 0);
    CrossoverLanes::load (k, b, 1);

    for (int i = 0; i < n; ++i)
    {
        Float4 low, mid, high;
        k.process (Float4 { inA[i], inB[i], 0.0f, 0.0f }, low, mid, high);
        lowA[i] = low[0];
        midA[i] = mid[0];
        highA[i] = high[0];
        lowB[i] = low[1];
        midB[i] = mid[1];
        highB[i] = high[1];
    }

    CrossoverLanes::store (a, k, 0);
    CrossoverLanes::store (b, k, 1);
}
