/*
 * Declares the cart with no macros or state: a fixed type id, a copy in process, and nothing to
 * rebuild in prepareImpl.
 */
#pragma once

#include "carts/HardCart.h"

// The pass-through cart of an empty slot.
class EmptyCart final : public HardCart
{
public:
    static constexpr CartTypeId typeId = 0x0000000000000000ull;

    EmptyCart() : HardCart ("Empty Cart") {}

    void process (int numSamples, const float* input, float* output) override;
    CartTypeId getTypeId() const override { return typeId; }

protected:
    void prepareImpl() override {}
};
