/*
 * Converts PluginState to and from a fixed little-endian byte record and a JSON object. Writer and
 * Reader walk a byte array with a running position. visitFields gives both directions one field
 * order, so a field added there moves in the record and in its reader together. The header (magic,
 * version, reserved byte, one pad byte) is handled by hand before the visit. On the JSON side each
 * field has its own key and is read on its own, so a missing or mistyped key touches only its
 * field.
 */
#include "engine/PluginState.h"

#include <nlohmann/json.hpp>

#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    class Writer
    {
    public:
        // The array is zeroed first, so bytes skipped by pad() and the four trailing bytes stay
        // zero, and equal states give equal records.
        explicit Writer (PluginState::Bytes& b) : bytes (b) { bytes.fill (0); }

        void u8 (std::uint8_t v)   { bytes[pos++] = v; }
        void pad (std::size_t n)   { pos += n; }
        void u16 (std::uint16_t v) { unsigned_ (v, 2); }
        void u32 (std::uint32_t v) { unsigned_ (v, 4); }
        void u64 (std::uint64_t v) { unsigned_ (v, 8); }
        void i32 (std::int32_t v)  { u32 (static_cast<std::uint32_t> (v)); }

        void f32 (float v)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &v, sizeof bits);
            u32 (bits);
        }

        std::size_t position() const { return pos; }

    private:
        // Least significant byte first, whatever the machine's order: u16 (0x1234) writes 34 then
        // 12.
        void unsigned_ (std::uint64_t v, int n)
        {
            for (int i = 0; i < n; ++i)
                bytes[pos++] = static_cast<std::uint8_t> (v >> (8 * i));
        }

        PluginState::Bytes& bytes;
        std::size_t pos = 0;
    };

    class Reader
    {
    public:
        // Reads are unchecked, and fromBytes makes one only after it has confirmed that
        // sizeInBytes bytes are there.
        explicit Reader (const std::uint8_t* b) : bytes (b) {}

        std::uint8_t u8()   { return bytes[pos++]; }
        void skip (std::size_t n) { pos += n; }
        std::uint16_t u16() { return static_cast<std::uint16_t> (unsigned_ (2)); }
        std::uint32_t u32() { return static_cast<std::uint32_t> (unsigned_ (4)); }
        std::uint64_t u64() { return unsigned_ (8); }
        std::int32_t i32()  { return static_cast<std::int32_t> (u32()); }

        float f32()
        {
            const auto bits = u32();
            float v;
            std::memcpy (&v, &bits, sizeof v);
            return v;
        }

    private:
        std::uint64_t unsigned_ (int n)
        {
            std::uint64_t v = 0;
            for (int i = 0; i < n; ++i)
                v |= static_cast<std::uint64_t> (bytes[pos++]) << (8 * i);
            return v;
        }

        const std::uint8_t* bytes;
        std::size_t pos = 0;
    };

    // Byte offsets follow from this order. The 8-byte header is followed by four floats, ending at
    // 24. The three 8-byte ids end at 48, the two flow ints at 56 and the nine macro floats at 92.
    // The filter ints end at 100, the feedback floats at 112, the band edges at 136, the limiter
    // at 140, the band modes at 176 and sigFlowInvert at 180.
    template <typename Visitor, typename State>
    void visitFields (State& s, Visitor&& v)
    {
        v.f (s.mix);
        v.f (s.inputGain);
        v.f (s.outputGain);
        v.f (s.freq);
        for (auto& id : s.cartTypeIds) v.id (id);
        v.i (s.sigFlow);
        v.i (s.sigFlow2);
        for (auto& x : s.paramA) v.f (x);
        for (auto& x : s.paramB) v.f (x);
        for (auto& x : s.paramC) v.f (x);
        v.i (s.preFilter);
        v.i (s.filterType);
        v.f (s.feedback);
        v.f (s.feedbackTime);
        v.f (s.feedbackDrive);
        for (auto& x : s.lowBand) v.f (x);
        for (auto& x : s.highBand) v.f (x);
        v.i (s.postLimiter);
        for (auto& x : s.bandModes) v.i (x);
        v.i (s.sigFlowInvert);
    }
}

PluginState::Bytes PluginState::toBytes() const
{
    Bytes bytes;
    Writer w (bytes);
    w.u32 (magic);
    w.u16 (version);
    w.u8 (reserved);
    w.pad (1);

    struct
    {
        Writer& w;
        void f (float x)      { w.f32 (x); }
        void i (std::int32_t x) { w.i32 (x); }
        void id (CartTypeId x)  { w.u64 (x); }
    } visitor { w };

    visitFields (*this, visitor);
    // 8 header bytes plus 172 field bytes make 180.
    assert (w.position() == sizeInBytes - 4); // the last four bytes are padding
    return bytes;
}

std::optional<PluginState> PluginState::fromBytes (const void* data, std::size_t size)
{
    // Checked before any read, because the Reader never checks bounds itself.
    if (data == nullptr || size < sizeInBytes)
        return std::nullopt;

    Reader r (static_cast<const std::uint8_t*> (data));
    // Every field is overwritten below, so none of the struct's defaults survives a successful
    // read.
    PluginState s;
    s.magic = r.u32();

    if (s.magic != magicValue)
        return std::nullopt;

    s.version = r.u16();
    s.reserved = r.u8();
    r.skip (1);

    struct
    {
        Reader& r;
        void f (float& x)        { x = r.f32(); }
        void i (std::int32_t& x) { x = r.i32(); }
        void id (CartTypeId& x)  { x = r.u64(); }
    } visitor { r };

    visitFields (s, visitor);
    return s;
}

bool PluginState::operator== (const PluginState& o) const
{
    // Compares the byte forms, so floats are compared bit for bit: 0.0f and -0.0f differ, and two
    // NaNs with equal bits are equal. The version and reserved byte count as well.
    return toBytes() == o.toBytes();
}

//==============================================================================
namespace
{
    using json = nlohmann::json;

    // A float outside the int32 or uint64 range (or a huge JSON number read as
    // infinity) would make a plain cast undefined; such values saturate instead.
    std::int32_t truncateToInt32 (float v)
    {
        // Example: 3.9f gives 3 and -3.9f gives -3. The float nearest the int32 maximum is
        // 2147483648.0f itself, so the upper test catches it, while -2147483648.0f is exact and
        // reaches the cast.
        if (std::isnan (v))
            return 0;
        if (v >= 2147483648.0f)
            return std::numeric_limits<std::int32_t>::max();
        if (v < -2147483648.0f)
            return std::numeric_limits<std::int32_t>::min();
        return static_cast<std::int32_t> (v);
    }

    CartTypeId floatToTypeId (double v)
    {
        // The test is written negated so that NaN, zero and negatives all give 0. 2^64 is the
        // first double out of range, and 1.5 gives 1.
        if (! (v > 0.0))
            return 0;
        if (v >= 18446744073709551616.0)
            return std::numeric_limits<CartTypeId>::max();
        return static_cast<CartTypeId> (v);
    }

    const json* member (const json& j, const char* key)
    {
        // A non-object input finds no keys, so from_json then sets every field to 0.
        if (! j.is_object())
            return nullptr;
        auto it = j.find (key);
        return it == j.end() ? nullptr : &*it;
    }

    // Missing key: 0. A value that does not convert keeps the field as it was.
    void readFloat (const json& j, const char* key, float& field)
    {
        const auto* v = member (j, key);
        // Missing means 0 even where the struct's default differs: a preset without "Freq" loads
        // 0, not 15000.
        if (v == nullptr) { field = 0.0f; return; }
        try { field = v->get<float>(); } catch (const json::type_error&) {}
    }

    void readInt (const json& j, const char* key, std::int32_t& field)
    {
        const auto* v = member (j, key);
        if (v == nullptr) { field = 0; return; }
        // Goes through float, so integers above 2^24 lose precision: 16777217 arrives as 16777216
        // before truncation.
        try { field = truncateToInt32 (v->get<float>()); } catch (const json::type_error&) {}
    }

    void readTypeId (const json& j, const char* key, CartTypeId& field)
    {
        const auto* v = member (j, key);
        if (v == nullptr) { field = 0; return; }

        // A fractional number takes the saturating path, while integer numbers convert directly.
        if (v->is_number_float())
            field = floatToTypeId (v->get<double>());
        else if (v->is_number())
            field = v->get<CartTypeId>();
        // booleans, strings, arrays, objects and null leave the field as it was
    }

    constexpr const char* cartKeys[] { "Cart1", "Cart2", "Cart3" };
    constexpr const char* aKeys[] { "A1Param", "A2Param", "A3Param" };
    constexpr const char* bKeys[] { "B1Param", "B2Param", "B3Param" };
    constexpr const char* cKeys[] { "C1Param", "C2Param", "C3Param" };
    constexpr const char* lowKeys[] { "LowBand1", "LowBand2", "LowBand3" };
    constexpr const char* highKeys[] { "HighBand1", "HighBand2", "HighBand3" };
    // Slot-major, matching bandModes: key k fills bandModes[k].
    constexpr const char* bandKeys[] { "Cart0Band0Mode", "Cart0Band1Mode", "Cart0Band2Mode",
                                       "Cart1Band0Mode", "Cart1Band1Mode", "Cart1Band2Mode",
                                       "Cart2Band0Mode", "Cart2Band1Mode", "Cart2Band2Mode" };
}

void to_json (json& j, const PluginState& s)
{
    // An existing object keeps its other keys, and the keys written here replace theirs.
    if (j.is_null())
        j = json::object();

    // Widening float to double is exact, so the JSON number holds the float's value. Ints go in as
    // 64-bit integers, so they stay integers in the JSON.
    auto f = [&j] (const char* key, float v) { j[key] = static_cast<double> (v); };
    auto i = [&j] (const char* key, std::int32_t v) { j[key] = static_cast<std::int64_t> (v); };

    f ("Mix", s.mix);
    f ("Input Gain", s.inputGain);
    f ("Output Gain", s.outputGain);
    f ("Freq", s.freq);
    i ("Signal Flow", s.sigFlow);
    i ("Signal Flow 2", s.sigFlow2);
    i ("Signal Flow Invert", s.sigFlowInvert);

    for (int k = 0; k < 3; ++k) j[cartKeys[k]] = static_cast<std::uint64_t> (s.cartTypeIds[(size_t) k]);
    for (int k = 0; k < 3; ++k) f (aKeys[k], s.paramA[(size_t) k]);
    for (int k = 0; k < 3; ++k) f (bKeys[k], s.paramB[(size_t) k]);
    for (int k = 0; k < 3; ++k) f (cKeys[k], s.paramC[(size_t) k]);

    i ("FilterPre", s.preFilter);
    i ("FilterType", s.filterType);
    f ("Feedback", s.feedback);
    f ("Feedback Time", s.feedbackTime);
    f ("Feedback Drive", s.feedbackDrive);

    for (int k = 0; k < 3; ++k) f (lowKeys[k], s.lowBand[(size_t) k]);
    for (int k = 0; k < 3; ++k) f (highKeys[k], s.highBand[(size_t) k]);

    i ("Limiter", s.postLimiter);

    for (int k = 0; k < 9; ++k) i (bandKeys[k], s.bandModes[(size_t) k]);
}

// Magic, version and reserved have no keys and keep whatever s held. Every other field is set from
// its key, or set to 0 if the key is missing.
void from_json (const json& j, PluginState& s)
{
    readFloat (j, "Mix", s.mix);
    readFloat (j, "Input Gain", s.inputGain);
    readFloat (j, "Output Gain", s.outputGain);
    readFloat (j, "Freq", s.freq);
    readInt (j, "Signal Flow", s.sigFlow);
    readInt (j, "Signal Flow 2", s.sigFlow2);
    readInt (j, "Signal Flow Invert", s.sigFlowInvert);

    for (int k = 0; k < 3; ++k) readTypeId (j, cartKeys[k], s.cartTypeIds[(size_t) k]);
    for (int k = 0; k < 3; ++k) readFloat (j, aKeys[k], s.paramA[(size_t) k]);
    for (int k = 0; k < 3; ++k) readFloat (j, bKeys[k], s.paramB[(size_t) k]);
    for (int k = 0; k < 3; ++k) readFloat (j, cKeys[k], s.paramC[(size_t) k]);

    readInt (j, "FilterPre", s.preFilter);
    readInt (j, "FilterType", s.filterType);
    readFloat (j, "Feedback", s.feedback);
    readFloat (j, "Feedback Time", s.feedbackTime);
    readFloat (j, "Feedback Drive", s.feedbackDrive);

    for (int k = 0; k < 3; ++k) readFloat (j, lowKeys[k], s.lowBand[(size_t) k]);
    for (int k = 0; k < 3; ++k) readFloat (j, highKeys[k], s.highBand[(size_t) k]);

    readInt (j, "Limiter", s.postLimiter);

    for (int k = 0; k < 9; ++k) readInt (j, bandKeys[k], s.bandModes[(size_t) k]);
}
