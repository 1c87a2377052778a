#pragma once

#include "carts/HardCart.h"

// Placeholder: carries the kind's identity; its sound arrives with its own processing.
class Supervoid final : public EffectCart<Supervoid>
{
public:
    static constexpr CartTypeId typeId = 0x251ead850304b46dull;
    static const std::array<std::string, 3>& getParameterNames();

    Supervoid() : EffectCart ("Supervoid Cart") {}

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override {}
};
