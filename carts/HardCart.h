#pragma once

#include <array>
#include <cstdint>
#include <string>

// Identifies a cart kind in the registry, the saved state, presets and drags.
// The values are fixed constants of the cart classes: stored data depends on them.
using CartTypeId = std::uint64_t;

// The cartridge interface. The engine holds one instance per slot and channel,
// writes the three macros before every sub-block and runs process() in place.
class HardCart
{
public:
    explicit HardCart (std::string cartName);
    virtual ~HardCart();

    HardCart (const HardCart&) = delete;
    HardCart& operator= (const HardCart&) = delete;

    // Always called in place (input == output) with 1..blockSize samples.
    virtual void process (int numSamples, const float* input, float* output) = 0;
    virtual CartTypeId getTypeId() const = 0;
    virtual std::string getParameterName (unsigned index) const;

    // Stores the rate and block size, then rebuilds the processing state.
    void prepare (float newSampleRate, int newBlockSize);
    void setParameter (unsigned index, float value);

    const std::string& getName() const noexcept      { return name; }
    float getParameter (unsigned index) const noexcept { return index < 3 ? param[index] : 0.0f; }
    float getSampleRate() const noexcept             { return sampleRate; }
    int getBlockSize() const noexcept                { return blockSize; }
    float getOutputGain() const noexcept             { return outputGain; }
    void setOutputGain (float linearGain) noexcept   { outputGain = linearGain; }

protected:
    virtual void prepareImpl() = 0;

    std::string name;
    float param[3] { 0.0f, 0.0f, 0.0f };
    float sampleRate = 1.0f;
    int blockSize = 1;
    float outputGain = 1.0f;
};

// Base of the effect carts: the type id and macro names come from the class's
// own constants, so the name table and the carts cannot disagree.
template <typename Derived>
class EffectCart : public HardCart
{
public:
    using HardCart::HardCart;

    CartTypeId getTypeId() const override { return Derived::typeId; }

    std::string getParameterName (unsigned index) const override
    {
        return Derived::getParameterNames()[index < 3 ? index : 0];
    }
};
