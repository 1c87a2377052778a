// The preset document: its exact written form, what the scan and the import accept.

#include "PresetTestSupport.h"

#include "carts/IM.h"
#include "presets/PresetDocument.h"

#include <gtest/gtest.h>

using namespace PresetTestSupport;

namespace
{
    // The state that the default preset text must read as. Fields not set here keep PluginState's
    // initial values.
    PluginState defaultPresetState()
    {
        PluginState s;
        s.mix = 100.0f;
        s.inputGain = 7.152557373046875e-07f;
        s.outputGain = 3.5762786865234375e-07f;
        s.freq = 20000.0f;
        s.cartTypeIds = { IM::typeId, 0, 0 };
        s.paramA = s.paramB = s.paramC = { 50.0f, 50.0f, 50.0f };
        s.feedback = -24.0f;
        s.feedbackTime = 1.0f;
        s.lowBand = { 151.0f, 151.0f, 151.0f };
        s.highBand = { 2000.0f, 2000.0f, 2000.0f };
        s.postLimiter = 1;
        return s;
    }

    // The written form always carries "Signal Flow Invert"; the default preset has none.
    std::string withoutInvertKey (std::string text)
    {
        // The key with its leading comma and its value, exactly as it appears in the written text.
        // Removing it lets the written form be compared byte for byte with the default preset
        // text.
        const std::string key = R"(,"Signal Flow Invert":0)";
        const auto at = text.find (key);
        // The text is returned unchanged when the key is absent, so the comparison then fails on
        // content.
        return at == std::string::npos ? text : text.erase (at, key.size());
    }
}

TEST (PresetDocument, WrittenFormIsOneSortedLineWithoutBomOrLineEnd)
{
    const auto text = presetDocumentText (defaultPresetState());

    EXPECT_EQ (withoutInvertKey (text), defaultPresetText);
    // The invert key must come right after "Signal Flow 2" and close the Data object before
    // "FileType", which pins the sorted key order.
    EXPECT_NE (text.find (R"("Signal Flow 2":0,"Signal Flow Invert":0},"FileType")"), std::string::npos);
}

TEST (PresetDocument, ReadsBackEveryField)
{
    auto state = distinctiveState();
    state.outputGain = 0.1f;   // not exact in binary: must survive the text form
    const auto read = readPresetDocument (presetDocumentText (state));

    ASSERT_TRUE (read.has_value());
    // Compares the whole state, so any field that the text form drops or rounds fails here.
    EXPECT_EQ (*read, state);
}

TEST (PresetDocument, DefaultPresetLoadsWithInvertOff)
{
    const auto read = readPresetDocument (defaultPresetText);

    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (*read, defaultPresetState());
    // The default text has no invert key, so invert must read as 0.
    EXPECT_EQ (read->sigFlowInvert, 0);
}

TEST (PresetDocument, ScanSkipsWhatIsNotAPresetOfThisPlugin)
{
    const char* const refused[] = {
        "",
        "not json",
        R"({"FileType":"PRESET","Plugin":"Wobblecrank")",                 // cut short
        R"([{"FileType":"PRESET","Plugin":"Wobblecrank"}])",              // not an object
        R"({"Plugin":"Wobblecrank","Data":{}})",                          // no type
        R"({"FileType":"preset","Plugin":"Wobblecrank"})",
        R"({"FileType":1,"Plugin":"Wobblecrank"})",
        R"({"FileType":"PRESET"})",                                       // no plug-in
        R"({"FileType":"PRESET","Plugin":7})",
        R"({"FileType":"PRESET","Plugin":"wobblecrank"})",                // case differs
        R"({"FileType":"PRESET","Plugin":"Wobblecrank "})",
        R"({"FileType":"PRESET","Plugin":"Otherplug"})",
    };

    // Each refused text breaks one rule; the streamed text names any case that is read anyway.
    for (const auto* text : refused)
        EXPECT_FALSE (readPresetDocument (text).has_value()) << text;
}

TEST (PresetDocument, MissingOrOddDataReadsAsThePartsThatConvert)
{
    // A document with only the two identifying keys is accepted, and everything else in it reads
    // as zero apart from the magic value.
    const auto noData = readPresetDocument (R"({"FileType":"PRESET","Plugin":"Wobblecrank"})");
    ASSERT_TRUE (noData.has_value());
    EXPECT_EQ (noData->freq, 0.0f);         // missing keys read as 0, not as defaults
    EXPECT_EQ (noData->magic, PluginState::magicValue);

    // The string "50" for Mix and the boolean for Cart2 have the wrong types and read as 0. The
    // well-typed Freq still reads, so one bad value does not get the whole document refused.
    const auto odd = readPresetDocument (R"({"Data":{"Mix":"50","Freq":440,"Cart2":true},"FileType":"PRESET","Plugin":"Wobblecrank"})");
    ASSERT_TRUE (odd.has_value());
    EXPECT_EQ (odd->mix, 0.0f);
    EXPECT_EQ (odd->freq, 440.0f);
    EXPECT_EQ (odd->cartTypeIds[1], 0u);
}

TEST (PresetDocument, ImportTakesAnyPresetThatStartsWithABrace)
{
    struct Case { std::string text; bool importable; };

    const Case cases[] = {
        { R"({"FileType":"PRESET","Plugin":"Wobblecrank"})", true },
        { R"({"FileType":"PRESET","Plugin":"Otherplug"})", true },          // the scan decides later
        { R"({"FileType":"PRESET"})", true },
        { "", false },
        { "\xEF\xBB\xBF{\"FileType\":\"PRESET\"}", false },                // byte-order mark
        { " {\"FileType\":\"PRESET\"}", false },
        { "{\"FileType\":\"LAYOUT\"}", false },
        { "{\"FileType\":\"PRESET\"", false },
    };

    // Import accepts a preset of another plug-in and one with no plug-in key. It refuses a leading
    // byte-order mark or blank, another file type, an empty text and a document cut short.
    for (const auto& c : cases)
        EXPECT_EQ (isImportablePresetDocument (c.text), c.importable) << c.text;
}
