// The 184-byte state record, its JSON form, and how the processor saves and loads it.

#include "carts/BitBoy.h"
#include "carts/IM.h"
#include "carts/MonkeyCart.h"
#include "carts/PitchCart.h"
#include "engine/WobblecrankAudioProcessor.h"
#include "support/DistinctiveState.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>

using json = nlohmann::json;

namespace
{
    // Reads one field of type T from the serialised record, starting at a byte offset. Every
    // caller keeps offset plus sizeof(T) within the record's 184 bytes.
    template <typename T>
    T readAt (const PluginState::Bytes& bytes, size_t offset)
    {
        T v;
        std::memcpy (&v, bytes.data() + offset, sizeof v);   // this machine is little-endian
        return v;
    }

    // Serialises s, then cuts or pads the result to exactly size bytes. Padding bytes are 0x55, so
    // a reader that strays past 184 sees non-zero junk. For example, size 200 gives the 184 record
    // bytes plus 16 bytes of 0x55, and size 183 drops the last record byte.
    std::vector<char> blobOf (const PluginState& s, size_t size)
    {
        const auto bytes = s.toBytes();
        std::vector<char> blob (size, 0x55);
        std::memcpy (blob.data(), bytes.data(), std::min (size, bytes.size()));
        return blob;
    }
}

// A default state writes the magic at offset 0, version 1 as a 16-bit value at offset 4, and
// 15000.0f at offset 20. Every other byte from offset 6 on, padding included, must be zero.
TEST (PluginStateRecord, DefaultRecord)
{
    const auto bytes = PluginState().toBytes();
    ASSERT_EQ (bytes.size(), 184u);
    EXPECT_EQ (readAt<std::uint32_t> (bytes, 0), 0x0C0CCFEEu);
    EXPECT_EQ (readAt<std::uint16_t> (bytes, 4), 1u);
    EXPECT_EQ (readAt<float> (bytes, 20), 15000.0f);

    // Skips only offsets 20 to 23, the one float that is non-zero by default.
    for (size_t i = 6; i < 184; ++i)
    {
        if (i < 20 || i >= 24)
        {
            EXPECT_EQ (bytes[i], 0) << "byte " << i;
        }
    }
}

// distinctiveState gives each checked field its own value, so a field written at the wrong offset
// shows up as a wrong number here.
TEST (PluginStateRecord, FieldsSitAtTheirOffsets)
{
    const auto s = distinctiveState();
    const auto bytes = s.toBytes();

    EXPECT_EQ (readAt<float> (bytes, 8), 37.5f);
    EXPECT_EQ (readAt<float> (bytes, 12), -4.25f);
    EXPECT_EQ (readAt<float> (bytes, 16), 2.5f);
    EXPECT_EQ (readAt<float> (bytes, 20), 1234.5f);
    EXPECT_EQ (readAt<std::uint64_t> (bytes, 24), MonkeyCart::typeId);
    EXPECT_EQ (readAt<std::uint64_t> (bytes, 32), BitBoy::typeId);
    EXPECT_EQ (readAt<std::uint64_t> (bytes, 40), PitchCart::typeId);
    EXPECT_EQ (readAt<std::int32_t> (bytes, 48), 2);
    EXPECT_EQ (readAt<std::int32_t> (bytes, 52), 3);
    EXPECT_EQ (readAt<float> (bytes, 56), 1.0f);
    EXPECT_EQ (readAt<float> (bytes, 64), 3.0f);
    EXPECT_EQ (readAt<float> (bytes, 68), 4.0f);
    EXPECT_EQ (readAt<float> (bytes, 80), 7.0f);
    EXPECT_EQ (readAt<float> (bytes, 88), 9.0f);
    EXPECT_EQ (readAt<std::int32_t> (bytes, 92), 1);
    EXPECT_EQ (readAt<std::int32_t> (bytes, 96), 1);
    EXPECT_EQ (readAt<float> (bytes, 100), -12.0f);
    EXPECT_EQ (readAt<float> (bytes, 104), 33.0f);
    EXPECT_EQ (readAt<float> (bytes, 108), 44.0f);
    EXPECT_EQ (readAt<float> (bytes, 112), 100.0f);
    EXPECT_EQ (readAt<float> (bytes, 120), 300.0f);
    EXPECT_EQ (readAt<float> (bytes, 124), 1000.0f);
    EXPECT_EQ (readAt<float> (bytes, 132), 3000.0f);
    EXPECT_EQ (readAt<std::int32_t> (bytes, 136), 0);
    EXPECT_EQ (readAt<std::int32_t> (bytes, 140), 0);
    EXPECT_EQ (readAt<std::int32_t> (bytes, 144), 1);
    EXPECT_EQ (readAt<std::int32_t> (bytes, 148), 2);
    EXPECT_EQ (readAt<std::int32_t> (bytes, 172), 2);
    EXPECT_EQ (readAt<std::int32_t> (bytes, 176), 1);
    EXPECT_EQ (readAt<std::uint32_t> (bytes, 180), 0u);
    // Byte 7 comes right after the 16-bit version and must be written as zero.
    EXPECT_EQ (bytes[7], 0);

    // Reading the bytes back must give an equal state, so writing and reading agree on the layout.
    const auto back = PluginState::fromBytes (bytes.data(), bytes.size());
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (*back, s);
}

// fromBytes refuses fewer than 184 bytes, a null pointer and a changed magic. A different version
// number, or bytes beyond 184, is still accepted.
TEST (PluginStateRecord, ShortOrForeignDataIsRefused)
{
    const auto s = distinctiveState();
    EXPECT_FALSE (PluginState::fromBytes (blobOf (s, 183).data(), 183).has_value());
    EXPECT_FALSE (PluginState::fromBytes (nullptr, 184).has_value());

    auto wrongMagic = blobOf (s, 184);
    // On this little-endian machine byte 0 is the magic's lowest byte, so one flipped bit is
    // enough to make it wrong.
    wrongMagic[0] ^= 1;
    EXPECT_FALSE (PluginState::fromBytes (wrongMagic.data(), 184).has_value());

    auto otherVersion = blobOf (s, 200);
    // Byte 4 is the low byte of the 16-bit version, so this makes the version 7.
    otherVersion[4] = 7;
    const auto read = PluginState::fromBytes (otherVersion.data(), otherVersion.size());
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->mix, s.mix);
    // The value comes from the record itself, not from the 0x55 padding after byte 184.
    EXPECT_EQ (read->sigFlowInvert, 1);
}

//==============================================================================
TEST (PluginStateJson, RoundTripsEveryField)
{
    const auto s = distinctiveState();
    // The JSON object has 40 keys, and reading it back with from_json must restore every field.
    const json j = s;
    ASSERT_EQ (j.size(), 40u);

    PluginState back;
    from_json (j, back);
    EXPECT_EQ (back, s);

    // Through text as well, the way presets are stored.
    PluginState fromText;
    // Dumping to text and parsing it again must keep every float bit for bit, which is why dump
    // uses a round-trip number format.
    from_json (json::parse (j.dump()), fromText);
    EXPECT_EQ (fromText, s);
}

// nlohmann::json keeps object keys in sorted order, so the text lists them by byte comparison. A
// key that is a prefix of another comes first: "Cart1" before "Cart1Band0Mode", and "Feedback"
// before "Feedback Drive".
TEST (PluginStateJson, DumpsSortedKeysAndShortestRoundTripNumbers)
{
    PluginState s;
    s.mix = 0.1f;
    s.cartTypeIds[0] = MonkeyCart::typeId;
    const auto text = json (s).dump();

    // 0.1f is widened to double before it is printed. The float's exact value,
    // 0.100000001490116119384…, has 0.10000000149011612 as its shortest double form.
    EXPECT_NE (text.find ("\"Mix\":0.10000000149011612"), std::string::npos);
    EXPECT_NE (text.find ("\"Cart1\":10032595853327929629"), std::string::npos);   // unsigned, not negative
    // The trailing comma shows another key follows, "Signal Flow 2" in this sorted order.
    EXPECT_NE (text.find ("\"Signal Flow\":0,"), std::string::npos);               // integers without a point

    const char* order[] { "\"A1Param\"", "\"A2Param\"", "\"A3Param\"", "\"B1Param\"", "\"C3Param\"",
                          "\"Cart0Band0Mode\"", "\"Cart1\"", "\"Cart1Band0Mode\"", "\"Cart2\"",
                          "\"Cart2Band2Mode\"", "\"Cart3\"",
                          "\"Feedback\"", "\"Feedback Drive\"", "\"Feedback Time\"", "\"FilterPre\"",
                          "\"FilterType\"", "\"Freq\"", "\"HighBand1\"", "\"Input Gain\"", "\"Limiter\"",
                          "\"LowBand1\"", "\"Mix\"", "\"Output Gain\"", "\"Signal Flow\"", "\"Signal Flow 2\"",
                          "\"Signal Flow Invert\"" };
    // Starting at 0 still passes the first check, because the text opens with '{' and so every key
    // lies past position 0.
    size_t last = 0;

    for (const char* key : order)
    {
        const auto at = text.find (key);
        ASSERT_NE (at, std::string::npos) << key;
        EXPECT_GT (at, last) << key;
        last = at;
    }
}

// A missing key sets its field to zero: freq becomes 0, not the default 15000. Magic and version
// still get their fixed values. A document that is not an object reads like an empty one. A value
// of the wrong kind leaves its field as it was.
TEST (PluginStateJson, MissingKeysGiveZeroAndBadValuesKeepTheField)
{
    PluginState fromEmpty;
    from_json (json::object(), fromEmpty);
    EXPECT_EQ (fromEmpty.magic, PluginState::magicValue);
    EXPECT_EQ (fromEmpty.version, 1);
    EXPECT_EQ (fromEmpty.freq, 0.0f);
    EXPECT_EQ (fromEmpty.cartTypeIds, (std::array<CartTypeId, 3> {}));

    PluginState fromArray;
    from_json (json::array ({ 1, 2 }), fromArray);
    EXPECT_EQ (fromArray.freq, 0.0f);

    // Each case reads into a state whose fields were set beforehand, so a field kept as it was can
    // be told apart from one set to zero. The cases show the rules: floats round toward zero for
    // integers ("Signal Flow" 2.9 gives 2). true counts as 1 for the mix and "Signal Flow" but
    // leaves "Cart2" alone. Strings, null and arrays never convert. Out-of-range numbers clamp to
    // the integer's limits, and -5.0 becomes 0 for the unsigned cart id.
    struct Case { const char* document; float mix; std::int32_t sigFlow; CartTypeId cart2; };
    const Case cases[] {
        { R"({"Mix": "50", "Signal Flow": 2.9, "Cart2": 3.0})", 7.0f, 2, 3 },
        { R"({"Mix": true, "Signal Flow": -2.9, "Cart2": true})", 1.0f, -2, 99 },
        { R"({"Mix": null, "Signal Flow": [1], "Cart2": "3"})", 7.0f, 5, 99 },
        { R"({"Mix": 12, "Signal Flow": true, "Cart2": 10032595853327929629})", 12.0f, 1, MonkeyCart::typeId },
        // Out-of-range numbers saturate instead of overflowing a cast.
        { R"({"Mix": 0.5, "Signal Flow": 1e12, "Cart2": -5.0})", 0.5f, 2147483647, 0 },
        { R"({"Mix": 0.5, "Signal Flow": -1e12, "Cart2": 1e30})", 0.5f, -2147483647 - 1, 0xffffffffffffffffull },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.document);
        PluginState s;
        s.mix = 7.0f;
        s.sigFlow = 5;
        // "Cart2" maps to cartTypeIds[1], because the keys count from 1.
        s.cartTypeIds[1] = 99;
        from_json (json::parse (c.document), s);
        EXPECT_EQ (s.mix, c.mix);
        EXPECT_EQ (s.sigFlow, c.sigFlow);
        EXPECT_EQ (s.cartTypeIds[1], c.cart2);
    }
}

//==============================================================================
class ProcessorState : public ::testing::Test
{
protected:
    // Each test gets a new processor, so selections and parameters start at their defaults.
    WobblecrankAudioProcessor processor;

    // Expects the processor to write exactly one 184-byte record and reads it back.
    PluginState saved()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        EXPECT_EQ (block.getSize(), 184u);
        return *PluginState::fromBytes (block.getData(), block.getSize());
    }

    void load (const PluginState& s, size_t size = 184)
    {
        const auto blob = blobOf (s, size);
        // JUCE's setStateInformation takes the size as an int.
        processor.setStateInformation (blob.data(), (int) blob.size());
    }

    // Runs one silent 64-sample stereo block, so changes that take effect on the audio side can
    // land.
    void runOneBlock()
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
};

TEST_F (ProcessorState, SavesTheSelectedKindsEvenBeforeAudioRuns)
{
    // The kinds the selections name, not the kinds loaded (none yet): a preset or
    // host project saved before playback keeps the user's carts.
    auto s = saved();
    // With no audio run, nothing is loaded yet. Slot 0 still saves the IM::typeId its selection
    // names, and the empty slots save 0.
    EXPECT_EQ (s.cartTypeIds[0], IM::typeId);
    EXPECT_EQ (s.cartTypeIds[1], 0u);
    EXPECT_EQ (s.cartTypeIds[2], 0u);

    *processor.selectParam (1) = 13;
    s = saved();
    EXPECT_EQ (s.cartTypeIds[1], MonkeyCart::typeId);
}

// Saving right after loading must give the same record back. A second processor that loads those
// bytes must then save the identical bytes.
TEST_F (ProcessorState, RoundTripReproducesEveryParameter)
{
    const auto original = distinctiveState();
    load (original);
    EXPECT_EQ (saved(), original);

    WobblecrankAudioProcessor other;
    *other.cartSoloParam = 2;
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    other.setStateInformation (block.getData(), (int) block.getSize());

    juce::MemoryBlock again;
    other.getStateInformation (again);
    EXPECT_EQ (block, again);
    EXPECT_EQ (other.cartSoloParam->get(), 2);   // not part of the state
}

// A short blob and a wrong magic leave the processor's state untouched. A version-7 blob of 200
// bytes still loads its fields.
TEST_F (ProcessorState, IgnoresShortOrForeignBlobsAndReadsOnly184Bytes)
{
    const auto before = saved();
    auto s = distinctiveState();

    load (s, 183);
    EXPECT_EQ (saved(), before);

    s.magic = 0x12345678;
    load (s);
    EXPECT_EQ (saved(), before);

    s = distinctiveState();
    s.version = 7;
    load (s, 200);
    EXPECT_EQ (saved().mix, s.mix);
    EXPECT_EQ (saved().cartTypeIds, s.cartTypeIds);
}

// An id of 0 selects choice 0. An id no cart has leaves that selection as it was, and the rest of
// the record loads anyway. MonkeyCart is choice 12 in slot 0 but choice 13 in slot 1.
TEST_F (ProcessorState, UnknownKindsLeaveTheirSlotAndEmptyKindsSelectChoiceZero)
{
    *processor.selectParam (0) = 5;
    *processor.selectParam (2) = 7;

    auto s = distinctiveState();
    s.cartTypeIds = { 0, 0, 0xdeadbeefull };
    load (s);

    EXPECT_EQ (processor.selectParam (0)->getIndex(), 0);   // slot 1 has no empty cart: its first kind
    EXPECT_EQ (processor.selectParam (1)->getIndex(), 0);
    EXPECT_EQ (processor.selectParam (2)->getIndex(), 7);   // unknown id: unchanged
    EXPECT_EQ (processor.mixParam->get(), s.mix);           // the rest still loads
    EXPECT_EQ (processor.bandStateParam (2, 2)->getIndex(), 2);

    s.cartTypeIds = { MonkeyCart::typeId, MonkeyCart::typeId, BitBoy::typeId };
    load (s);
    EXPECT_EQ (processor.selectParam (0)->getIndex(), 12);
    EXPECT_EQ (processor.selectParam (1)->getIndex(), 13);
    EXPECT_EQ (processor.selectParam (2)->getIndex(), 6);
}

// Loading a record whose cart kinds match the current ones must still put new cart objects in
// place. Three 64-sample blocks are 192 samples, more than the 132-sample fade, so the swap has
// landed before the checks.
TEST_F (ProcessorState, LoadingGivesFreshCartsEvenForTheSameKind)
{
    processor.prepareToPlay (44100.0, 64);
    runOneBlock();

    const auto before = processor.getCart (1, 0);
    ASSERT_NE (before, nullptr);
    EXPECT_EQ (before->getTypeId(), 0u);

    // The new carts land once the output has faded out (3 ms: 132 samples at 44.1 kHz).
    auto s = saved();
    load (s);

    for (int block = 0; block < 3; ++block)
        runOneBlock();

    EXPECT_NE (processor.getCart (1, 0), before);
    EXPECT_EQ (processor.getCart (1, 0)->getTypeId(), 0u);
    // The first slot's loaded kind is IM::typeId, the same kind as before the load.
    EXPECT_EQ (processor.getLoadedCartTypeId (0), IM::typeId);
}

// Every switch goes through every raw value with stored values 0, 1 and 7. Any non-zero stored
// value must come out as exactly 1.0: for example, raw 0.93 already reads as on, yet a stored 1
// must still replace it with 1.0.
TEST_F (ProcessorState, SwitchesTakeExactlyZeroOrOneFromTheRecord)
{
    // A host may leave a switch at any raw value; one that already reads as the record
    // says must still come out of a load at exactly 0 or 1, or a host that compares
    // values after restoring sees a difference.
    struct Switch
    {
        juce::AudioParameterBool* parameter;
        // A pointer to the record's member, so one loop can cover all three switches.
        std::int32_t PluginState::*field;
    };

    const Switch switches[] { { processor.preFilterParam, &PluginState::preFilter },
                              { processor.postLimiterParam, &PluginState::postLimiter },
                              { processor.sigFlowInvertParam, &PluginState::sigFlowInvert } };

    for (const auto& s : switches)
        for (float raw : { 0.0f, 0.2157f, 0.49f, 0.5f, 0.93f, 1.0f })
            for (std::int32_t stored : { 0, 1, 7 })
            {
                // Going through the base class sets the raw normalised value as a host would,
                // without rounding it to a bool.
                juce::AudioProcessorParameter& seenByTheHost = *s.parameter;
                seenByTheHost.setValueNotifyingHost (raw);

                // Starting from the current save means the switch's field is the only one the load
                // changes.
                auto record = saved();
                record.*s.field = stored;
                load (record);

                EXPECT_EQ (seenByTheHost.getValue(), stored != 0 ? 1.0f : 0.0f)
                    << s.parameter->paramID << ", raw " << raw << ", stored " << stored;
            }
}
