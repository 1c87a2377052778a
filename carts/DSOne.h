#pragma once

#include "carts/HardCart.h"

#include <array>
#include <memory>

// Drive-pedal distortion: the amplified input, roughened by a little
// multiplicative white noise, picks up a low-passed share of a transfer curve's
// deviation from a straight line; the sum is scaled back and faintly modulated
// by pink noise.
class DSOne final : public EffectCart<DSOne>
{
public:
    static constexpr CartTypeId typeId = 0x68b6ce288e8f6dd8ull;
    static const std::array<std::string, 3>& getParameterNames();

    // The pedal's transfer curve over the input range -1..+1.
    static const std::array<float, 4096>& getTransferCurve();

    DSOne() : EffectCart ("DSOne Cart") {}
    ~DSOne() override;

    void process (int numSamples, const float* input, float* output) override;

protected:
    void prepareImpl() override;

private:
    struct impl;
    std::shared_ptr<struct impl> impl;
};
