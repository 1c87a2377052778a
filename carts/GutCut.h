#pragma once

#include "carts/HardCart.h"

// Placeholder: carries the kind's identity; its sound arrives with its own processing.
class GutCut final : public EffectCart<GutCut>
{
public:
    static constexpr CartTypeId typeId = 0x29af2127e8923747ull;
    static const std::array<std::string, 3>& getParameterNames();

    GutCut() : EffectCart ("GutCut Cart") {}

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override {}
};
