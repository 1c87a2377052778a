#pragma once

#include "carts/HardCart.h"

// Placeholder: carries the kind's identity; its sound arrives with its own processing.
class APMod final : public EffectCart<APMod>
{
public:
    static constexpr CartTypeId typeId = 0x9263619fc720cfb7ull;
    static const std::array<std::string, 3>& getParameterNames();

    APMod() : EffectCart ("APMod Cart") {}

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override {}
};
