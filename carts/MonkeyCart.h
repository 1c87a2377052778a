#pragma once

#include "carts/HardCart.h"

#include <memory>

// Memoryless waveshaper: a normalised logistic clip of the magnitude blended
// with a sine fold of it, the input's sign restored.
class MonkeyCart final : public EffectCart<MonkeyCart>
{
public:
    static constexpr CartTypeId typeId = 0x8b3af0c60cab111dull;
    static const std::array<std::string, 3>& getParameterNames();

    MonkeyCart() : EffectCart ("Monkey Paw Cart") {}
    ~MonkeyCart() override;

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override;

private:
    struct impl;
    std::shared_ptr<struct impl> impl;
};
