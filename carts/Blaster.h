#pragma once

#include "carts/HardCart.h"

// Placeholder: carries the kind's identity; its sound arrives with its own processing.
class Blaster final : public EffectCart<Blaster>
{
public:
    static constexpr CartTypeId typeId = 0x0b47717852f4eb81ull;
    static const std::array<std::string, 3>& getParameterNames();

    Blaster() : EffectCart ("Blaster Cart") {}

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override {}
};
