#pragma once

#include "carts/HardCart.h"

#include <memory>

// Octave-down fuzz: a sub-octave through the wow delay, blended with the dry
// signal, amplified and bent by a fixed asymmetric polynomial.
class Blaster final : public EffectCart<Blaster>
{
public:
    static constexpr CartTypeId typeId = 0x0b47717852f4eb81ull;
    static const std::array<std::string, 3>& getParameterNames();

    Blaster() : EffectCart ("Blaster Cart") {}
    ~Blaster() override;

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override;

private:
    struct impl;
    std::shared_ptr<struct impl> impl;
};
