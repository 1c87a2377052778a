#pragma once

#include "carts/HardCart.h"

// Placeholder: carries the kind's identity; its sound arrives with its own processing.
class TiltCart final : public EffectCart<TiltCart>
{
public:
    static constexpr CartTypeId typeId = 0x7315954e6f6e3bebull;
    static const std::array<std::string, 3>& getParameterNames();

    TiltCart() : EffectCart ("Tilt Cart") {}

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override {}
};
