#pragma once

#include "carts/HardCart.h"

// Placeholder: carries the kind's identity; its sound arrives with its own processing.
class DESCart final : public EffectCart<DESCart>
{
public:
    static constexpr CartTypeId typeId = 0xf04c76fef98e8998ull;
    static const std::array<std::string, 3>& getParameterNames();

    DESCart() : EffectCart ("DES Cart") {}

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override {}
};
