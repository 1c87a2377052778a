#pragma once

#include "carts/HardCart.h"

#include <memory>

// Pitch-tracking all-pass modulation: three all-pass sections centred between a
// sawtooth sweep and the detected pitch feed a chain of six voices of all-pass
// delays, each saturated and summed. The output holds no dry signal.
class APMod final : public EffectCart<APMod>
{
public:
    static constexpr CartTypeId typeId = 0x9263619fc720cfb7ull;
    static const std::array<std::string, 3>& getParameterNames();

    APMod() : EffectCart ("APMod Cart") {}
    ~APMod() override;

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override;

private:
    struct impl;
    std::shared_ptr<struct impl> impl;
};
