#pragma once

#include "carts/HardCart.h"

// Placeholder: carries the kind's identity; its sound arrives with its own processing.
class Smoothie final : public EffectCart<Smoothie>
{
public:
    static constexpr CartTypeId typeId = 0x85fb43944e8fd387ull;
    static const std::array<std::string, 3>& getParameterNames();

    Smoothie() : EffectCart ("Smoothie Cart") {}

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override {}
};
