/*
 * Runs the two all-pass chains of the transformer over blocks of samples. The constructor squares
 * each design coefficient into a four-section chain. Each block loop copies the sections' memories
 * into locals: a Chain of floats, or a Chain of four-lane vectors with chain A in lane 0 and chain
 * B in lane 1. After the block it copies the memories back, so block and per-sample calls can be
 * mixed. Each loop is compiled twice, once plain and once for processors with 32 vector registers.
 * Lanes::hasManyRegisters() picks between the two on each call.
 */
#include "dsp/HilbertTransformer.h"

#include "dsp/Lanes.h"

#include <cstddef>

namespace
{
    // Polyphase half-band design; the two chains end up in quadrature.
    constexpr double designA[] { 0.6923878, 0.9360654322959, 0.9882295226860, 0.9987488452737 };
    constexpr double designB[] { 0.4021921162426, 0.8561710882420, 0.9722909545651, 0.9952884791278 };

    // Four sections of a chain in locals, on floats or on vectors whose lanes are
    // separate chains; each lane computes exactly what AllpassSection::process does.
    template <typename V>
    struct Chain
    {
        V coefficient[4], y1[4], y2[4], x1[4], x2[4];

        LANES_INLINE V process (V v) noexcept
        {
            for (int i = 0; i < 4; ++i)
            {
                // The same recurrence as AllpassSection::process. x2 and y2 are read before being
                // shifted, so the state updates must stay in this order.
                const V y = coefficient[i] * (v + y2[i]) - x2[i];
                x2[i] = x1[i];
                x1[i] = v;
                y2[i] = y1[i];
                y1[i] = y;
                v = y;
            }

            return v;
        }
    };

    inline float& lane (float& v, int) noexcept { return v; }
    inline float lane (const float& v, int) noexcept { return v; }
    // Writes go through the vector's own storage; i must lie in 0 .. 3.
    inline float& lane (Lanes::Float4& v, int i) noexcept { return reinterpret_cast<float*> (&v)[i]; }
    inline float lane (const Lanes::Float4& v, int i) noexcept { return v[i]; }

    template <typename V>
    void load (Chain<V>& chain, const std::vector<HilbertTransformer::AllpassSection>& sections, int l) noexcept
    {
        // Exactly four sections are read, so a chain shorter than makeChain's four would be read
        // past its end.
        for (int i = 0; i < 4; ++i)
        {
            const auto& s = sections[(size_t) i];
            lane (chain.coefficient[i], l) = s.coefficient;
            lane (chain.y1[i], l) = s.y1;
            lane (chain.y2[i], l) = s.y2;
            lane (chain.x1[i], l) = s.x1;
            lane (chain.x2[i], l) = s.x2;
        }
    }

    template <typename V>
    void store (std::vector<HilbertTransformer::AllpassSection>& sections, const Chain<V>& chain, int l) noexcept
    {
        // Coefficients are not stored back: the block loops never change them.
        for (int i = 0; i < 4; ++i)
        {
            auto& s = sections[(size_t) i];
            s.y1 = lane (chain.y1[i], l);
            s.y2 = lane (chain.y2[i], l);
            s.x1 = lane (chain.x1[i], l);
            s.x2 = lane (chain.x2[i], l);
        }
    }

    std::vector<HilbertTransformer::AllpassSection> makeChain (const double (&design)[4])
    {
        std::vector<HilbertTransformer::AllpassSection> chain;
        chain.reserve (4);

        for (const double c : design)
        {
            HilbertTransformer::AllpassSection section;
            // A section takes c squared, as in the header's H(z).
            section.coefficient = static_cast<float> (c * c);
            chain.push_back (section);
        }

        return chain;
    }
}

HilbertTransformer::HilbertTransformer()
    : chainA (makeChain (designA)),
      chainB (makeChain (designB))
{
}

namespace
{
    // The two block loops, inlined into a build for few and one for many registers.
    LANES_INLINE void runBoth (HilbertTransformer& h, int n, const float* x, float* outA, float* outB) noexcept
    {
        // Chain A in lane 0, chain B in lane 1 (the other two lanes stay 0).
        Chain<Lanes::Float4> chains {};
        // Lanes 2 and 3 start at zero and only ever see zero input, so they stay zero.
        load (chains, h.chainA, 0);
        load (chains, h.chainB, 1);
        float delayed = h.delayedA;

        for (int k = 0; k < n; ++k)
        {
            const auto v = chains.process (Lanes::Float4 { x[k], x[k], 0.0f, 0.0f });
            // outA takes the previous sample's chain A result, giving the same one-sample lag as
            // process. delayedA carries that result across blocks.
            outA[k] = delayed;
            delayed = v[0];
            outB[k] = v[1];
        }

        store (h.chainA, chains, 0);
        store (h.chainB, chains, 1);
        h.delayedA = delayed;
    }

    LANES_INLINE void runB (HilbertTransformer& h, int n, const float* x, float* outB) noexcept
    {
        Chain<float> chain;
        load (chain, h.chainB, 0);

        for (int k = 0; k < n; ++k)
            outB[k] = chain.process (x[k]);

        store (h.chainB, chain, 0);
    }

    // The same inlined loop built for AVX-512VL; it uses the same 128-bit operations, so it gives
    // the same results with fewer spills.
    LANES_MANY_REGISTERS void runBothWithManyRegisters (HilbertTransformer& h, int n, const float* x, float* outA, float* outB) noexcept
    {
        runBoth (h, n, x, outA, outB);
    }

    LANES_MANY_REGISTERS void runBWithManyRegisters (HilbertTransformer& h, int n, const float* x, float* outB) noexcept
    {
        runB (h, n, x, outB);
    }
}

void HilbertTransformer::processBlock (int n, const float* x, float* outA, float* outB) noexcept
{
    if (Lanes::hasManyRegisters())
        runBothWithManyRegisters (*this, n, x, outA, outB);
    else
        runBoth (*this, n, x, outA, outB);
}

void HilbertTransformer::processBlockB (int n, const float* x, float* outB) noexcept
{
    // Chain A and delayedA are left untouched here, whichever build runs.
    if (Lanes::hasManyRegisters())
        runBWithManyRegisters (*this, n, x, outB);
    else
        runB (*this, n, x, outB);
}
