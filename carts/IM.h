#pragma once

#include "carts/HardCart.h"

#include <memory>

// Envelope substitution and sine fold: where the input lies below a threshold, or
// its amplitude is small, the Hilbert amplitude is blended in; the blend then
// passes a sine wavefolder.
class IM final : public EffectCart<IM>
{
public:
    static constexpr CartTypeId typeId = 0xe51a7c16f2cb7133ull;
    static const std::array<std::string, 3>& getParameterNames();

    IM() : EffectCart ("IM Cart") {}
    ~IM() override;

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override;

private:
    struct impl;
    std::shared_ptr<struct impl> impl;
};
