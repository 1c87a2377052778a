#include "dsp/CrossoverLR.h"

#include "dsp/Lanes.h"

#include <cmath>

namespace
{
    using Lanes::Float4;

    // Four direct-form-I sections side by side, one per lane, each with the
    // previous and oldest values of its own input and output. Each lane computes
    // exactly what one scalar section does.
    struct Sections4
    {
        Float4 b0, b1, b2, a1, a2;
        Float4 inPrevious, inOldest, outPrevious, outOldest;

        LANES_INLINE Float4 process (Float4 in) noexcept
        {
            const Float4 y = b0 * in + b1 * inPrevious + b2 * inOldest - a1 * outPrevious - a2 * outOldest;
            inOldest = inPrevious;
            inPrevious = in;
            outOldest = outPrevious;
            outPrevious = y;
            return y;
        }
    };

    inline float& lane (Float4& v, int i) noexcept { return reinterpret_cast<float*> (&v)[i]; }
}

// The nine sections of two crossovers (lanes a and b) by depth in the split:
//   first:  all-pass of the high split and first high-pass of the low split (input x),
//   second: first low-pass of the low split (input all-pass) and second high-pass (input h1),
//   third:  the low band's last section and the mid band's first low-pass (both inputs of the second group),
//           with the high band's first high-pass (input h2) alongside, a copy of the low band in its spare lanes,
//   fourth: the mid and high bands' last sections.
// Lanes 0 and 1 hold crossovers a and b of the first section named, lanes 2 and 3 of the second.
struct CrossoverLanes
{
    Sections4 first, second, third, thirdHigh, fourth;

    static void load (Sections4& to, int i, const CrossoverLR::Section& s, const float (&in)[2], const float (&out)[2]) noexcept
    {
        lane (to.b0, i) = s.b0;
        lane (to.b1, i) = s.b1;
        lane (to.b2, i) = s.b2;
        lane (to.a1, i) = s.a1;
        lane (to.a2, i) = s.a2;
        lane (to.inPrevious, i) = in[0];
        lane (to.inOldest, i) = in[1];
        lane (to.outPrevious, i) = out[0];
        lane (to.outOldest, i) = out[1];
    }

    static void store (float (&to)[2], const Float4& previous, const Float4& oldest, int i) noexcept
    {
        to[0] = previous[i];
        to[1] = oldest[i];
    }

    // Crossover c into lane i (0 or 1) of every group.
    void load (const CrossoverLR& c, int i) noexcept
    {
        const auto& m = c.memory;
        load (first, i, c.allPassHigh, m.input, m.allPass);
        load (first, i + 2, c.highPassLow, m.input, m.highPassLowStage);
        load (second, i, c.lowPassLow, m.allPass, m.lowStage);
        load (second, i + 2, c.highPassLow, m.highPassLowStage, m.highPassLowOut);
        load (third, i, c.lowPassLow, m.lowStage, m.lowOut);
        load (third, i + 2, c.lowPassHigh, m.highPassLowOut, m.midStage);
        load (thirdHigh, i, c.lowPassLow, m.lowStage, m.lowOut);
        load (thirdHigh, i + 2, c.highPassHigh, m.highPassLowOut, m.highStage);
        load (fourth, i, c.lowPassHigh, m.midStage, m.midOut);
        load (fourth, i + 2, c.highPassHigh, m.highStage, m.highOut);
    }

    void store (CrossoverLR& c, int i) const noexcept
    {
        auto& m = c.memory;
        store (m.input, first.inPrevious, first.inOldest, i);
        store (m.allPass, first.outPrevious, first.outOldest, i);
        store (m.highPassLowStage, first.outPrevious, first.outOldest, i + 2);
        store (m.lowStage, second.outPrevious, second.outOldest, i);
        store (m.highPassLowOut, second.outPrevious, second.outOldest, i + 2);
        store (m.lowOut, third.outPrevious, third.outOldest, i);
        store (m.midStage, third.outPrevious, third.outOldest, i + 2);
        store (m.highStage, thirdHigh.outPrevious, thirdHigh.outOldest, i + 2);
        store (m.midOut, fourth.outPrevious, fourth.outOldest, i);
        store (m.highOut, fourth.outPrevious, fourth.outOldest, i + 2);
    }

    // A wavefront over the four depths: while the first group takes sample s, the
    // group at depth d takes sample s - d. Every section still sees its samples in
    // order with the same arithmetic, but the chain of four sections per sample no
    // longer waits for itself. Deeper groups go first, each taking what the group
    // before it left in the previous step.
    struct Run
    {
        CrossoverLanes& k;
        int start, end;
        const float* inA;
        const float* inB;
        float* lowA;
        float* midA;
        float* highA;
        float* lowB;
        float* midB;
        float* highB;
        Float4 toSecond {}, toThird {}, toFourth {};

        bool busy (int step, int depth) const noexcept { return step - depth >= start && step - depth < end; }

        template <bool everyDepthBusy>
        LANES_INLINE void step (int s) noexcept
        {
            if (everyDepthBusy || busy (s, 3))
            {
                const Float4 y = k.fourth.process (toFourth);
                const int i = s - 3;
                midA[i] = y[0];
                highA[i] = y[2];

                if (midB != nullptr)
                {
                    midB[i] = y[1];
                    highB[i] = y[3];
                }
            }

            if (everyDepthBusy || busy (s, 2))
            {
                const Float4 y = k.third.process (toThird);
                const Float4 high = k.thirdHigh.process (toThird);
                const int i = s - 2;
                lowA[i] = y[0];

                if (lowB != nullptr)
                    lowB[i] = y[1];

                toFourth = __builtin_shufflevector (y, high, 2, 3, 6, 7);
            }

            if (everyDepthBusy || busy (s, 1))
                toThird = k.second.process (toSecond);

            if (everyDepthBusy || busy (s, 0))
            {
                const float a = inA[s], b = inB[s];
                toSecond = k.first.process (Float4 { a, b, a, b });
            }
        }

        LANES_INLINE void operator()() noexcept
        {
            int s = start;

            for (; s < end + 3 && s < start + 3; ++s)
                step<false> (s);

            for (; s < end; ++s)
                step<true> (s);

            for (; s < end + 3; ++s)
                step<false> (s);
        }
    };

    // Crossover a in lanes 0 and 2, b in 1 and 3; b may be a (then the b outputs are null).
    static void process (CrossoverLR& a, CrossoverLR& b, int n, const float* inA, const float* inB,
                         float* lowA, float* midA, float* highA, float* lowB, float* midB, float* highB) noexcept
    {
        if (Lanes::hasManyRegisters())
            processWithManyRegisters (a, b, n, inA, inB, lowA, midA, highA, lowB, midB, highB);
        else
            run (a, b, n, inA, inB, lowA, midA, highA, lowB, midB, highB);
    }

    LANES_MANY_REGISTERS static void processWithManyRegisters (CrossoverLR& a, CrossoverLR& b, int n, const float* inA, const float* inB,
                                                               float* lowA, float* midA, float* highA,
                                                               float* lowB, float* midB, float* highB) noexcept
    {
        run (a, b, n, inA, inB, lowA, midA, highA, lowB, midB, highB);
    }

    LANES_INLINE static void run (CrossoverLR& a, CrossoverLR& b, int n, const float* inA, const float* inB,
                                  float* lowA, float* midA, float* highA, float* lowB, float* midB, float* highB) noexcept
    {
        CrossoverLanes k;
        k.load (a, 0);
        k.load (b, 1);
        Run { k, 0, n, inA, inB, lowA, midA, highA, lowB, midB, highB }();
        k.store (a, 0);

        if (lowB != nullptr)
            k.store (b, 1);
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
    CrossoverLanes::process (*this, *this, n, in, in, low, mid, high, nullptr, nullptr, nullptr);
}

void CrossoverLR::processPair (CrossoverLR& a, CrossoverLR& b, int n,
                               const float* inA, const float* inB,
                               float* lowA, float* midA, float* highA,
                               float* lowB, float* midB, float* highB) noexcept
{
    CrossoverLanes::process (a, b, n, inA, inB, lowA, midA, highA, lowB, midB, highB);
}
