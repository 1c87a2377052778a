#pragma once

#include "carts/HardCart.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// The whole saved state: a fixed 184-byte little-endian record for hosts, and
// its JSON object form for preset files. Values are plain parameter values.
struct PluginState
{
    static constexpr std::uint32_t magicValue = 0x0C0CCFEEu;
    static constexpr std::size_t sizeInBytes = 184;
    using Bytes = std::array<std::uint8_t, sizeInBytes>;

    std::uint32_t magic = magicValue;
    std::uint16_t version = 1;
    std::uint8_t reserved = 0;
    float mix = 0.0f;
    float inputGain = 0.0f;
    float outputGain = 0.0f;
    float freq = 15000.0f;
    std::array<CartTypeId, 3> cartTypeIds {};
    std::int32_t sigFlow = 0;
    std::int32_t sigFlow2 = 0;
    std::array<float, 3> paramA {};
    std::array<float, 3> paramB {};
    std::array<float, 3> paramC {};
    std::int32_t preFilter = 0;
    std::int32_t filterType = 0;
    float feedback = 0.0f;
    float feedbackTime = 0.0f;
    float feedbackDrive = 0.0f;
    std::array<float, 3> lowBand {};
    std::array<float, 3> highBand {};
    std::int32_t postLimiter = 0;
    std::array<std::int32_t, 9> bandModes {};   // slot-major: slot * 3 + band
    std::int32_t sigFlowInvert = 0;

    Bytes toBytes() const;

    // The record in the first 184 bytes, or nothing when the data is shorter
    // or does not start with the magic. Later bytes and the version are not read.
    static std::optional<PluginState> fromBytes (const void* data, std::size_t size);

    bool operator== (const PluginState& other) const;
    bool operator!= (const PluginState& other) const { return ! (*this == other); }
};

// nlohmann-json conversion hooks (found by argument-dependent lookup).
void to_json (nlohmann::json& j, const PluginState& state);
void from_json (const nlohmann::json& j, PluginState& state);
