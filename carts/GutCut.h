#pragma once

#include "carts/HardCart.h"

#include <memory>

// Rectifier and mirror fold: two rectified blends with DC blockers, mirroring
// about two small thresholds, then extrapolation from the dry signal.
class GutCut final : public EffectCart<GutCut>
{
public:
    static constexpr CartTypeId typeId = 0x29af2127e8923747ull;
    static const std::array<std::string, 3>& getParameterNames();

    GutCut() : EffectCart ("GutCut Cart") {}
    ~GutCut() override;

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override;

private:
    struct impl;
    std::shared_ptr<struct impl> impl;
};
