// The plug-in as a host sees it: parameters, bus layouts, audio and state.

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    // One parameter as the plug-in declares it: its string ID, its display name, and its range and
    // default in plain units, which normalised() maps onto the host's 0..1 scale.
    struct ExpectedParameter
    {
        juce::String id, name;
        // For choice parameters min and max are the first and last index, so choice k sits at
        // normalised k / (max - min).
        float min, max, def;
        juce::StringArray choices;   // empty for float, bool and int parameters
    };

    // The cart menu is 14 named entries padded with "placeholder" to 30. Without EMPTY it has 29
    // entries and the first effect cart moves to index 0: slot 1 uses that form (range 0..28),
    // slots 2 and 3 keep EMPTY (range 0..29).
    juce::StringArray cartChoices (bool withEmpty)
    {
        juce::StringArray names { "EMPTY", "ERECTILE DISTORTION", "DISCHARGE", "POOP EATER", "DOOM CANNON",
                                  "SUPERVOID", "B4DF00D", "BALL PEEN HAMMER", "TEMPORAL REFLUX", "LEVIATHAN",
                                  "BEAM SUPPLY", "THE MIND KNIFE", "TO HUNT A MAN", "THE MONKEYS PAW" };
        while (names.size() < 30)
            names.add ("placeholder");
        // Removing index 0 drops "EMPTY" and shifts every other name down by one, so DISCHARGE
        // sits at 1 in slot 1 and at 2 in the other slots.
        if (! withEmpty)
            names.remove (0);
        return names;
    }

    // The 41 parameters in the order the host should list them: 12 global ones, then nine per slot
    // (select, two crossovers, three band states, three macros) for three slots, then Post Limiter
    // and Cart Solo: 12 + 27 + 2 = 41.
    std::vector<ExpectedParameter> expectedParameters()
    {
        const juce::StringArray bandStates { "Wet", "Mute", "Bypass" };
        std::vector<ExpectedParameter> t {
            { "Mix", "Mix", 0, 100, 100, {} },
            { "Input Gain", "Input Gain", -30, 12, 0, {} },
            { "Output Gain", "Output Gain", -36, 6, 0, {} },
            { "PreFilter", "Pre-Filter", 0, 1, 0, {} },
            { "FilterType", "Filter Type", 0, 1, 0, { "Low Pass", "High Pass" } },
            { "Freq", "Freq", 20, 20000, 20000, {} },
            { "Cart3Feedback", "Feedback", -24, 0, -24, {} },
            { "Feedback Time", "Feedback Time", 0, 60, 1, {} },
            { "Feedback Drive", "Feedback Ruin", 0, 100, 0, {} },
            { "SigFlow", "Routing 1/2", 0, 3, 0, { "Serial", "Mid/Side", "L/R", "Parallel" } },
            { "SigFlow2", "Routing 3", 0, 3, 0, { "Serial", "In Feedback", "Muted Bands", "Parallel" } },
            { "SigFlowInvert", "Routing Invert", 0, 1, 0, {} },
        };

        for (int s = 0; s < 3; ++s)
        {
            // k is the 1-based slot number used in IDs such as "c2" and "A2", si the 0-based one
            // used by the crossover and band IDs, and c the "c2" prefix of the display names.
            const juce::String k (s + 1), si (s), c = "c" + juce::String (s + 1);
            t.push_back ({ "c" + k, "Cart " + k + " Select", 0, s == 0 ? 28.0f : 29.0f, 0, cartChoices (s != 0) });
            t.push_back ({ "Low Band Freq" + si, c + "-L Band Freq", 75, 385, 151, {} });
            t.push_back ({ "High Band Freq" + si, c + "-H Band Freq", 400, 10001, 2000, {} });
            // Band IDs join the 0-based slot and band while names count from 1, e.g. slot 2, band
            // 3 is "Band12" named "c2-Band 3 State".
            for (int b = 0; b < 3; ++b)
                t.push_back ({ "Band" + si + juce::String (b), c + "-Band " + juce::String (b + 1) + " State", 0, 2, 0, bandStates });
            // Macro IDs put the letter before the 1-based slot ("A1"), and their names keep a
            // space after the dash ("c1- Param A").
            for (auto letter : { "A", "B", "C" })
                t.push_back ({ juce::String (letter) + k, c + "- Param " + letter, 0, 100, 50, {} });
        }

        t.push_back ({ "Post Limiter", "Post Limiter", 0, 1, 1, {} });
        t.push_back ({ "Cart Solo", "Cart Solo", 0, 3, 0, {} });
        return t;
    }

    // Linear map of a plain value into 0..1 over the range; e.g. Input Gain's default 0 over
    // -30..12 gives 30 / 42 ≈ 0.714.
    float normalised (const ExpectedParameter& e, float value) { return (value - e.min) / (e.max - e.min); }

    // Every channel gets the same sine, shifted by c radians per channel so the channels differ;
    // the phase is counted from sample 0 of the buffer.
    void fillSine (juce::AudioBuffer<float>& buffer, double sampleRate, double hz, float level)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, level * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate + c));
    }
}

// The plug-in's own string ID of a hosted parameter, as each format carries it:
// VST3 by a hash of the ID, LV2 by a URI built from it, VST2 by host index.
juce::String ownId (juce::AudioProcessorParameter& p, const std::vector<ExpectedParameter>& expected)
{
    const auto format = host::currentFormat();
    const auto hostId = host::parameterId (p);

    // VST2 carries no string IDs, so the host index is looked up in the expected list directly; an
    // index outside it yields an empty string, which findExpected then fails to match.
    if (format == "VST")
        return juce::isPositiveAndBelow (p.getParameterIndex(), (int) expected.size())
                   ? expected[(size_t) p.getParameterIndex()].id : juce::String();

    // The VST3 ID is the decimal form of JUCE's string hash of the ID masked to 31 bits, so each
    // expected ID is hashed the same way until one matches; no match gives an empty string.
    if (format == "VST3")
    {
        for (const auto& e : expected)
            if (juce::String ((int) (e.id.hashCode() & 0x7fffffff)) == hostId)
                return e.id;
        return {};
    }

    // LV2: "des:" + plug-in URI + ":" + the ID with other characters than letters and digits as _XX
    const auto prefix = juce::String ("des:") + WOBBLE_LV2URI + ":";
    // A host ID without this plug-in's prefix is not one of its parameters and maps to an empty
    // string.
    if (! hostId.startsWith (prefix))
        return {};

    juce::String decoded;
    const auto encoded = hostId.substring (prefix.length());
    // Undoes the _XX escape: an underscore followed by two more characters is read as a hex
    // character code and the loop skips those two, e.g. "Input_20Gain" becomes "Input Gain". An
    // underscore too near the end is kept as it is.
    for (int i = 0; i < encoded.length(); ++i)
    {
        if (encoded[i] == '_' && i + 2 < encoded.length())
        {
            decoded += (juce::juce_wchar) encoded.substring (i + 1, i + 3).getHexValue32();
            i += 2;
        }
        else
            decoded += encoded[i];
    }
    return decoded;
}

// Linear search by string ID; the pointer refers into expected, so it is valid only while that
// vector lives. Returns null when no entry matches.
const ExpectedParameter* findExpected (const std::vector<ExpectedParameter>& expected, const juce::String& id)
{
    for (const auto& e : expected)
        if (e.id == id)
            return &e;
    return nullptr;
}

// Checks the name, that the host sees exactly the 41 own parameters, that each maps to a distinct
// expected ID, and per format their order, names, defaults and choice labels.
TEST (HostShell, ListsTheFortyOneParametersInHostOrder)
{
    auto plugin = host::loadPlugin();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getName(), "Wobblecrank");

    const auto params = host::ownParameters (*plugin);
    const auto expected = expectedParameters();
    ASSERT_EQ (params.size(), (int) expected.size());

    // JUCE's LV2 host lists parameters by URI and does not read their defaults; what LV2
    // hosts see (order, defaults) is checked in the bundle's description. Its choice texts
    // come from the bundle's scale points, so that writing a choice's index reads its label.
    const bool keepsOrder = host::currentFormat() != "LV2";
    const bool mapsChoices = true;
    // Defaults are compared in normalised form and only under VST3; LV2 defaults are read from the
    // bundle's description in the next test.
    const bool reportsDefaults = host::currentFormat() == "VST3";
    juce::StringArray seen;

    for (int i = 0; i < params.size(); ++i)
    {
        auto& p = *params[i];
        const auto id = ownId (p, expected);
        SCOPED_TRACE (("host index " + juce::String (i) + " " + id).toStdString());

        const auto* e = findExpected (expected, id);
        ASSERT_NE (e, nullptr) << host::parameterId (p);
        seen.addIfNotAlreadyThere (id);

        // Order is checked by identity: the matched entry must be the one at the same index in
        // expected, so two swapped parameters fail here even with correct names.
        if (keepsOrder)
            EXPECT_EQ (e, &expected[(size_t) i]);

        EXPECT_EQ (p.getName (100), e->name);

        if (reportsDefaults)
            EXPECT_NEAR (p.getDefaultValue(), normalised (*e, e->def), 1.0e-4);

        // Each choice is written at its normalised index and read back as text; e.g. SigFlow's
        // choice 2 is written as 2 / 3 and must read "L/R".
        for (int c = 0; mapsChoices && c < e->choices.size(); ++c)
        {
            p.setValue (normalised (*e, (float) c));
            EXPECT_EQ (p.getCurrentValueAsText(), e->choices[c]) << "choice " << c;
        }
    }

    // Catches duplicates: two host parameters decoding to the same ID pass the per-parameter
    // checks but leave fewer than 41 distinct IDs in seen.
    EXPECT_EQ (seen.size(), (int) expected.size());
}

// Reads dsp.ttl from the built bundle and checks each parameter's port block: present, in host
// order, with its label, default, range and scale points at their plain values.
TEST (HostShell, LV2DescriptionListsParametersInHostOrderWithRangesAndDefaults)
{
    if (host::currentFormat() != "LV2")
        GTEST_SKIP() << "LV2 only";

    const auto ttl = juce::File (WOBBLE_LV2_PATH).getChildFile ("dsp.ttl").loadFileAsString();
    const auto expected = expectedParameters();
    int searchFrom = 0;

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.id.toStdString());
        juce::String encoded;
        // Applies the escape the LV2 IDs use: letters and digits as they are, any other character
        // as "_" plus its hex code, e.g. a space as "_20".
        for (auto ch : e.id)
            encoded += juce::CharacterFunctions::isLetterOrDigit (ch) ? juce::String::charToString (ch)
                                                                       : "_" + juce::String::toHexString ((int) ch);

        // Searching from just past the previous match makes order part of the check: a port
        // written before its predecessor is not found.
        const auto start = ttl.indexOf (searchFrom, "\nplug:" + encoded + "\n");
        ASSERT_GE (start, 0) << "missing or out of host order";
        searchFrom = start + 1;

        // The block runs from the port's subject line to the first " .\n", the end of that Turtle
        // statement.
        const auto block = ttl.substring (start, ttl.indexOf (start, " .\n"));
        // Reads the first token after a key as a float, e.g. "lv2:maximum 100 ;" gives 100; a
        // missing key gives an empty string and so 0.
        auto number = [&block] (const char* key)
        {
            return block.fromFirstOccurrenceOf (key, false, false).trimStart().upToFirstOccurrenceOf (" ", false, false)
                        .trim().getFloatValue();
        };

        EXPECT_TRUE (block.contains ("rdfs:label \"" + e.name + "\""));
        EXPECT_FLOAT_EQ (number ("lv2:default"), e.def);
        EXPECT_FLOAT_EQ (number ("lv2:minimum"), e.min);
        EXPECT_FLOAT_EQ (number ("lv2:maximum"), e.max);

        // Every scale point at its plain value, the one a host writes back when the point
        // is chosen from a menu: the label of choice k at k.
        int labelFrom = 0;
        for (int k = 0; k < e.choices.size(); ++k)
        {
            // labelFrom moves past each label found, so the choices must appear in list order; the
            // value is looked for only up to that point's closing "]".
            labelFrom = block.indexOf (labelFrom, "rdfs:label \"" + e.choices[k] + "\"");
            ASSERT_GE (labelFrom, 0) << e.choices[k];
            EXPECT_TRUE (block.substring (labelFrom).upToFirstOccurrenceOf ("]", false, false)
                             .contains ("rdf:value " + juce::String (k) + " ;"))
                << e.choices[k] << " is not at " << k;
            ++labelFrom;
        }

        // Switches too: their points run from the minimum in steps of 1.
        juce::StringArray values;
        // Collects every rdf:value in the block in order; 10 is the length of "rdf:value ".
        for (int at = block.indexOf ("rdf:value "); at >= 0; at = block.indexOf (at + 1, "rdf:value "))
            values.add (block.substring (at + 10).upToFirstOccurrenceOf (" ", false, false).trim());

        // Choices and 0..1 switches need one point per step from the minimum, e.g. a band state
        // (0..2) needs "0", "1", "2"; Cart Solo (0..3, no choices) is not checked here.
        const bool discrete = ! e.choices.isEmpty() || e.max - e.min == 1.0f;
        if (discrete)
        {
            ASSERT_EQ (values.size(), (int) (e.max - e.min) + 1);
            for (int k = 0; k < values.size(); ++k)
                EXPECT_EQ (values[k], juce::String ((int) e.min + k)) << "scale point " << k;
        }
    }

    // The point a musician picks most often by name.
    const auto select = ttl.fromFirstOccurrenceOf ("rdfs:label \"Cart 1 Select\"", false, false);
    // Slot 1 has no EMPTY entry, so DISCHARGE, third in the full menu, must sit at value 1.
    EXPECT_TRUE (select.fromFirstOccurrenceOf ("rdfs:label \"DISCHARGE\" ;", false, false).trimStart().startsWith ("rdf:value 1 ;"));
}

// Stereo in and out must be accepted; mono to mono is also required except on LV2, and mono in
// with stereo out must be refused except on VST2.
TEST (HostShell, AcceptsMatchingMonoAndStereoLayoutsOnly)
{
    auto plugin = host::loadPlugin();
    ASSERT_NE (plugin, nullptr);

    using Set = juce::AudioChannelSet;
    auto layout = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };

    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));

    // An LV2 plug-in has a fixed set of ports: JUCE exports the default stereo layout only.
    if (host::currentFormat() != "LV2")
        EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));

    // The VST2 host cannot ask a plug-in about layouts; it only knows the channel counts.
    if (host::currentFormat() != "VST")
        EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
}

// Forty blocks of 256 samples (10240 per channel) of a 440 Hz sine at 0.25 give about 640 of input
// energy (0.03125 mean square × 2 × 10240); the output must stay finite and sum above 1.0.
TEST (HostShell, ProcessesAudio)
{
    auto plugin = host::loadPlugin (44100.0, 256);
    ASSERT_NE (plugin, nullptr);

    plugin->prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    double energy = 0.0;

    for (int block = 0; block < 40; ++block)
    {
        // The buffer is refilled each block because processBlock overwrites it with the output.
        fillSine (buffer, 44100.0, 440.0, 0.25f);
        plugin->processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float v = buffer.getSample (c, i);
                ASSERT_TRUE (std::isfinite (v));
                energy += (double) v * v;
            }
    }

    EXPECT_GT (energy, 1.0);
    plugin->releaseResources();
}

// Moves every parameter off its default on one instance, saves its state, loads it into a second,
// and expects each written value back within 1e-3 at the same host index.
TEST (HostShell, StateSavedInOneInstanceRestoresInAnother)
{
    auto first = host::loadPlugin();
    auto second = host::loadPlugin();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    first->prepareToPlay (48000.0, 512);
    second->prepareToPlay (48000.0, 512);

    const auto expected = expectedParameters();
    auto params = host::ownParameters (*first);
    ASSERT_EQ (params.size(), (int) expected.size());

    // Values away from the defaults everywhere; choices and switches on legal steps.
    // "Cart Solo" is not part of the state.
    juce::StringArray ids;
    std::vector<float> written;

    for (int i = 0; i < params.size(); ++i)
    {
        const auto id = ownId (*params[i], expected);
        const auto* e = findExpected (expected, id);
        ASSERT_NE (e, nullptr);
        ids.add (id);

        // Stepped parameters are set to plain step 1, e.g. 1 / 3 for a routing, so the value
        // survives quantisation; the rest get a value in 0.1..0.82 from (i * 7) % 10, e.g. i = 1
        // gives 0.1 + 0.8 × 0.7 = 0.66.
        const bool stepped = ! e->choices.isEmpty() || e->max - e->min == 1.0f;
        const float v = stepped ? normalised (*e, 1.0f) : 0.1f + 0.8f * (float) ((i * 7) % 10) / 10.0f;
        // Cart Solo keeps an entry too, so written stays aligned by index with ids and params.
        written.push_back (v);

        if (id != "Cart Solo")
            params[i]->setValueNotifyingHost (v);
    }

    // Blocks are run so that formats which deliver parameter changes with audio have applied them
    // before the state is read.
    host::runBlocks (*first, 2);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    second->setStateInformation (state.getData(), (int) state.getSize());
    host::runBlocks (*second, 2);

    auto restored = host::ownParameters (*second);
    ASSERT_EQ (restored.size(), params.size());

    for (int i = 0; i < restored.size(); ++i)
    {
        SCOPED_TRACE (ids[i].toStdString());
        // The second instance must list the same IDs at the same indices, since written is
        // compared by index.
        ASSERT_EQ (ownId (*restored[i], expected), ids[i]);

        if (ids[i] != "Cart Solo")
            EXPECT_NEAR (restored[i]->getValue(), written[(size_t) i], 1.0e-3);
    }

    first->releaseResources();
    second->releaseResources();
}
