#pragma once

#include "carts/HardCart.h"

// Placeholder: carries the kind's identity; its sound arrives with its own processing.
class IM final : public EffectCart<IM>
{
public:
    static constexpr CartTypeId typeId = 0xe51a7c16f2cb7133ull;
    static const std::array<std::string, 3>& getParameterNames();

    IM() : EffectCart ("IM Cart") {}

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override {}
};
