#include "dsp/CrossoverLR.h"

#include "dsp/Lanes.h"

#include <cmath>
#include <cstring>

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

    using Lanes::Float2;

    LANES_INLINE Float2 loadPair (const float (&values)[2]) noexcept
    {
        Float2 v;
        std::memcpy (&v, values, sizeof (v));
        return v;
    }

    // Lanes 0 and 2 from crossover a's pair, 1 and 3 from b's.
    LANES_INLINE Float4 interleave (const float (&a)[2], const float (&b)[2]) noexcept
    {
        return __builtin_shufflevector (loadPair (a), loadPair (b), 0, 2, 1, 3);
    }

    // Lanes i and i + 2 back into a pair.
    LANES_INLINE void storePair (float (&values)[2], Float4 v, int i) noexcept
    {
        const Float2 pair = i == 0 ? __builtin_shufflevector (v, v, 0, 2) : __builtin_shufflevector (v, v, 1, 3);
        std::memcpy (values, &pair, sizeof (pair));
    }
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

    // Two crossovers' sections of one group: a in lanes 0 and 2, b in 1 and 3.
    LANES_INLINE static void load (Sections4& to, const CrossoverLR::LanePair& a, const CrossoverLR::LanePair& b) noexcept
    {
        to.b0 = interleave (a.b0, b.b0);
        to.b1 = interleave (a.b1, b.b1);
        to.b2 = interleave (a.b2, b.b2);
        to.a1 = interleave (a.a1, b.a1);
        to.a2 = interleave (a.a2, b.a2);
        to.inPrevious = interleave (a.inPrevious, b.inPrevious);
        to.inOldest = interleave (a.inOldest, b.inOldest);
        to.outPrevious = interleave (a.outPrevious, b.outPrevious);
        to.outOldest = interleave (a.outOldest, b.outOldest);
    }

    // The memories of lanes i and i + 2 of a group back into one crossover's pair.
    LANES_INLINE static void store (CrossoverLR::LanePair& to, const Sections4& from, int i) noexcept
    {
        storePair (to.inPrevious, from.inPrevious, i);
        storePair (to.inOldest, from.inOldest, i);
        storePair (to.outPrevious, from.outPrevious, i);
        storePair (to.outOldest, from.outOldest, i);
    }

    LANES_INLINE void load (const CrossoverLR& a, const CrossoverLR& b) noexcept
    {
        load (first, a.groups[0], b.groups[0]);
        load (second, a.groups[1], b.groups[1]);
        load (third, a.groups[2], b.groups[2]);
        load (thirdHigh, a.groups[3], b.groups[3]);
        load (fourth, a.groups[4], b.groups[4]);
    }

    LANES_INLINE void store (CrossoverLR& c, int i) const noexcept
    {
        store (c.groups[0], first, i);
        store (c.groups[1], second, i);
        store (c.groups[2], third, i);
        store (c.groups[3], thirdHigh, i);
        store (c.groups[4], fourth, i);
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
        k.load (a, b);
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
    placeCoefficients();
}

// Each group's two sections, in the order of the kernel's groups.
void CrossoverLR::placeCoefficients() noexcept
{
    const Section* const sections[5][2] { { &allPassHigh, &highPassLow }, { &lowPassLow, &highPassLow },
                                          { &lowPassLow, &lowPassHigh }, { &lowPassLow, &highPassHigh },
                                          { &lowPassHigh, &highPassHigh } };

    for (int g = 0; g < 5; ++g)
    {
        for (int k = 0; k < 2; ++k)
        {
            const auto& s = *sections[g][k];
            auto& to = groups[g];
            to.b0[k] = s.b0;
            to.b1[k] = s.b1;
            to.b2[k] = s.b2;
            to.a1[k] = s.a1;
            to.a2[k] = s.a2;
        }
    }
}

void CrossoverLR::designHigh() noexcept
{
    design (highHz, lowPassHigh, highPassHigh);

    allPassHigh.a1 = lowPassHigh.a1;
    allPassHigh.a2 = lowPassHigh.a2;
    allPassHigh.b0 = lowPassHigh.a2;
    allPassHigh.b1 = lowPassHigh.a1;
    allPassHigh.b2 = 1.0f;
    placeCoefficients();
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

void CrossoverLR::processPairPlain (CrossoverLR& a, CrossoverLR& b, int n,
                                    const float* inA, const float* inB,
                                    float* lowA, float* midA, float* highA,
                                    float* lowB, float* midB, float* highB) noexcept
{
    CrossoverLanes::run (a, b, n, inA, inB, lowA, midA, highA, lowB, midB, highB);
}

void CrossoverLR::reset() noexcept
{
    for (auto& group : groups)
        for (int k = 0; k < 2; ++k)
            group.inPrevious[k] = group.inOldest[k] = group.outPrevious[k] = group.outOldest[k] = 0.0f;
}
