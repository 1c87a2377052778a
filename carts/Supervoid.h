#pragma once

#include "carts/HardCart.h"

#include <memory>

// Pitch-following sign flip: a clock derived from the input's zero-crossing
// spacing inverts part of the input, and a square of the input's RMS level,
// switched at half the clock's rate, is added on top.
class Supervoid final : public EffectCart<Supervoid>
{
public:
    static constexpr CartTypeId typeId = 0x251ead850304b46dull;
    static const std::array<std::string, 3>& getParameterNames();

    Supervoid() : EffectCart ("Supervoid Cart") {}
    ~Supervoid() override;

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override;

private:
    struct impl;
    std::shared_ptr<struct impl> impl;
};
