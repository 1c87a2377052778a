#pragma once

#include "carts/HardCart.h"

#include <memory>

// A short modulated delay: the input is read back from a 32-sample ring at a
// delay between 0 and the depth, moved by a blend of random jitter and a sine.
class JitterCart final : public EffectCart<JitterCart>
{
public:
    static constexpr CartTypeId typeId = 0x02249455efb58653ull;
    static const std::array<std::string, 3>& getParameterNames();

    JitterCart() : EffectCart ("Jitter Cart") {}
    ~JitterCart() override;

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override;

private:
    struct impl;
    std::shared_ptr<struct impl> impl;
};
