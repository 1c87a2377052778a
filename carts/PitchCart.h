#pragma once

#include "carts/HardCart.h"

// Placeholder: carries the kind's identity; its sound arrives with its own processing.
class PitchCart final : public EffectCart<PitchCart>
{
public:
    static constexpr CartTypeId typeId = 0xa9a35402303612f2ull;
    static const std::array<std::string, 3>& getParameterNames();

    PitchCart() : EffectCart ("Pitch Cart") {}

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override {}
};
