#pragma once

#include "carts/HardCart.h"

// Placeholder: carries the kind's identity; its sound arrives with its own processing.
class JitterCart final : public EffectCart<JitterCart>
{
public:
    static constexpr CartTypeId typeId = 0x02249455efb58653ull;
    static const std::array<std::string, 3>& getParameterNames();

    JitterCart() : EffectCart ("Jitter Cart") {}

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override {}
};
