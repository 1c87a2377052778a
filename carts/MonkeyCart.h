#pragma once

#include "carts/HardCart.h"

// Placeholder: carries the kind's identity; its sound arrives with its own processing.
class MonkeyCart final : public EffectCart<MonkeyCart>
{
public:
    static constexpr CartTypeId typeId = 0x8b3af0c60cab111dull;
    static const std::array<std::string, 3>& getParameterNames();

    MonkeyCart() : EffectCart ("Monkey Paw Cart") {}

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override {}
};
