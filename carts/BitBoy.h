/*
 * Declares the bit-crusher cart with three named parameters. prepareImpl creates the impl that
 * process dereferences, so prepareImpl must run before any call to process.
 */
#pragma once

#include "carts/HardCart.h"

#include <memory>

// Bit crusher: drive, quantise toward zero, soft clip, then sample-and-hold.
class BitBoy final : public EffectCart<BitBoy>
{
public:
    static constexpr CartTypeId typeId = 0xeb851fc87448c689ull;
    static const std::array<std::string, 3>& getParameterNames();

    BitBoy() : EffectCart ("BitBoy Cart") {}
    ~BitBoy() override;

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override;

private:
    struct impl;
    std::shared_ptr<struct impl> impl;
};
