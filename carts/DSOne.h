#pragma once

#include "carts/HardCart.h"

// Placeholder: carries the kind's identity; its sound arrives with its own processing.
class DSOne final : public EffectCart<DSOne>
{
public:
    static constexpr CartTypeId typeId = 0x68b6ce288e8f6dd8ull;
    static const std::array<std::string, 3>& getParameterNames();

    DSOne() : EffectCart ("DSOne Cart") {}

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override {}
};
