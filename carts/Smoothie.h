#pragma once

#include "carts/HardCart.h"

#include <memory>

// Octave-divider waveshaper: the sub-octave signal slides a first curve set
// between a soft and a hard curve while the input (plus some of the sub-octave)
// is shaped by it; a second curve set, placed by macro A, shapes the result again
// and macro B blends the two stages. A DC blocker ends the chain.
class Smoothie final : public EffectCart<Smoothie>
{
public:
    static constexpr CartTypeId typeId = 0x85fb43944e8fd387ull;
    static const std::array<std::string, 3>& getParameterNames();

    Smoothie() : EffectCart ("Smoothie Cart") {}
    ~Smoothie() override;

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override;

private:
    struct impl;
    std::shared_ptr<struct impl> impl;
};
