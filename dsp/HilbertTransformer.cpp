#include "dsp/HilbertTransformer.h"

namespace
{
    // Polyphase half-band design; the two chains end up in quadrature.
    constexpr double designA[] { 0.6923878, 0.9360654322959, 0.9882295226860, 0.9987488452737 };
    constexpr double designB[] { 0.4021921162426, 0.8561710882420, 0.9722909545651, 0.9952884791278 };

    std::vector<HilbertTransformer::AllpassSection> makeChain (const double (&design)[4])
    {
        std::vector<HilbertTransformer::AllpassSection> chain;
        chain.reserve (4);

        for (const double c : design)
        {
            HilbertTransformer::AllpassSection section;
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
