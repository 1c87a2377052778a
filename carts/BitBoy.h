#pragma once

#include "carts/HardCart.h"

// Placeholder: carries the kind's identity; its sound arrives with its own processing.
class BitBoy final : public EffectCart<BitBoy>
{
public:
    static constexpr CartTypeId typeId = 0xeb851fc87448c689ull;
    static const std::array<std::string, 3>& getParameterNames();

    BitBoy() : EffectCart ("BitBoy Cart") {}

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override {}
};
