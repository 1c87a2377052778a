#pragma once

#include "carts/HardCart.h"

#include <memory>

// Slew-dependent waveshaper: samples that rise at least as steeply as the
// threshold are shaped by one set of curves, all others by a second set; each set
// morphs under its own macro. A DC blocker ends the chain.
class DESCart final : public EffectCart<DESCart>
{
public:
    static constexpr CartTypeId typeId = 0xf04c76fef98e8998ull;
    static const std::array<std::string, 3>& getParameterNames();

    DESCart() : EffectCart ("DES Cart") {}
    ~DESCart() override;

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override;

private:
    struct impl;
    std::shared_ptr<struct impl> impl;
};
