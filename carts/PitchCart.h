#pragma once

#include "carts/HardCart.h"

#include <memory>

namespace Grain { class Synth; }

// Granular pitch shifter that only lowers the pitch: Hann grains cut every
// quarter grain length play their stretch of the input up to four times more
// slowly; finished grains may replay after a short random delay.
class PitchCart final : public EffectCart<PitchCart>
{
public:
    static constexpr CartTypeId typeId = 0xa9a35402303612f2ull;
    static const std::array<std::string, 3>& getParameterNames();

    PitchCart() : EffectCart ("Pitch Cart") {}
    ~PitchCart() override;

    void process (int numSamples, const float* input, float* output) override;

    // The grain engine, for tests; null before the first prepare.
    const Grain::Synth* getGrainSynth() const noexcept;

protected:
    void prepareImpl() override;

private:
    struct impl;
    std::shared_ptr<struct impl> impl;
};
