#pragma once

#include "carts/HardCart.h"

#include <memory>

// Loop warp: records a short loop and reads each pass back slower, then faster,
// so the playback speed tilts once per pass. Length and warp change only at the
// end of a pass.
class TiltCart final : public EffectCart<TiltCart>
{
public:
    static constexpr CartTypeId typeId = 0x7315954e6f6e3bebull;
    static const std::array<std::string, 3>& getParameterNames();

    TiltCart() : EffectCart ("Tilt Cart") {}
    ~TiltCart() override;

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override;

private:
    struct impl;
    std::shared_ptr<struct impl> impl;
};
