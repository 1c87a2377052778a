// The embedded layout and help documents against the tables they were written from.

#include "ui/ResourceRegistry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

using nlohmann::json;

namespace
{
    using Rect = std::array<int, 4>;

    // Turns an {x, y, w, h} array into the object form that the layout document uses.
    json rect (const Rect& r)
    {
        return { { "x", r[0] }, { "y", r[1] }, { "w", r[2] }, { "h", r[3] } };
    }

    // Adds only the rectangles that are present. For example, entry ({}, {}, hover) yields an
    // object holding only "hover". An empty optional therefore means the key must be absent from
    // the document.
    json entry (std::optional<Rect> bounds, std::optional<Rect> hitbox = {}, std::optional<Rect> hover = {})
    {
        auto e = json::object();

        if (bounds) e["bounds"] = rect (*bounds);
        if (hitbox) e["hitbox"] = rect (*hitbox);
        if (hover) e["hover"] = rect (*hover);

        return e;
    }

    // Builds the 27 children of one cart slot. Two entries differ by slot: "Xover High Label" is
    // 45 wide in slot 1 and 46 in the others, and "Cart Eject" has only bounds in slot 1 but also
    // a hitbox and hover in slots 2 and 3.
    json cartChildren (int slot)
    {
        // A braced list of pairs that each start with a string becomes a JSON object keyed by
        // those strings, not an array.
        json c = {
            { "Mini Label", entry (Rect { 35, 12, 108, 55 }) },
            { "Mini Title", entry (Rect { 143, 12, 83, 32 }) },
            { "ARange", entry (Rect { 27, 79, 72, 72 }) },
            { "BRange", entry (Rect { 126, 79, 72, 72 }) },
            { "CRange", entry (Rect { 225, 79, 72, 72 }) },
            { "Cart Name", entry (Rect { 150, 30, 250, 10 }) },
            { "ParamA Name", entry (Rect { 27, 148, 72, 8 }) },
            { "ParamB Name", entry (Rect { 126, 148, 72, 8 }) },
            { "ParamC Name", entry (Rect { 225, 148, 72, 8 }) },
            { "ParamA Max Label", entry (Rect { 45, 111, 36, 8 }) },
            { "ParamB Max Label", entry (Rect { 144, 111, 36, 8 }) },
            { "ParamC Max Label", entry (Rect { 243, 111, 36, 8 }) },
            { "Xover Low Slider", entry (Rect { 151, 48, 61, 20 }) },
            { "Xover High Slider", entry (Rect { 246, 48, 61, 20 }) },
            { "Xover Low Label", entry (Rect { 0, 54, 50, 12 }) },
            { "Xover High Label", entry (Rect { 0, 54, slot == 1 ? 45 : 46, 12 }) },
            { "Background", entry (Rect { 0, 0, 324, 178 }) },
            { "Background No Cart", entry (Rect { 0, 0, 324, 178 }) },
            { "xo_cart_bypass_b0", entry (Rect { 242, 32, 15, 12 }) },
            { "xo_cart_bypass_b1", entry (Rect { 265, 32, 15, 12 }) },
            { "xo_cart_bypass_b2", entry (Rect { 288, 32, 15, 12 }) },
            { "xo_cart_mute_b0", entry (Rect { 242, 17, 15, 12 }) },
            { "xo_cart_mute_b1", entry (Rect { 265, 17, 15, 12 }) },
            { "xo_cart_mute_b2", entry (Rect { 288, 17, 15, 12 }) },
            { "Cart Eject", slot == 1 ? entry (Rect { 16, 17, 10, 10 })
                                      : entry (Rect { 16, 17, 10, 10 }, Rect { 14, 15, 14, 14 }, Rect { 7, 12, 28, 19 }) },
            { "Cart Solo", entry (Rect { 16, 35, 10, 10 }, Rect { 12, 31, 18, 18 }, Rect { 7, 31, 28, 36 }) },
            { "Cart Solo Overlay", entry (Rect { 0, 0, 324, 178 }) },
        };
        // The Cart1, Cart2 and Cart3 loop in expectedLayout attaches this object as the "children"
        // of each slot.
        return c;
    }

    // The embedded LAYOUT document as the skin is specified.
    json expectedLayout()
    {
        // Seven knobs share this filmstrip asset. Together with the help background image they
        // make up the 8 assets counted in LayoutAssetsAreEmbeddedImages.
        const json filmstrip = { { "filmstrip", "mainknob_botL_44x44.png" } };
        json components;
        // components starts as null and becomes an object on the first insertion. Adding a name
        // twice replaces the earlier entry instead of failing.
        auto add = [&] (const std::string& name, json e) { components[name] = std::move (e); };
        // Knobs are ordinary entries that also carry the shared filmstrip under "assets".
        auto knob = [&] (const std::string& name, Rect b, Rect hit, Rect hov)
        {
            auto e = entry (b, hit, hov);
            e["assets"] = filmstrip;
            add (name, e);
        };

        // Background matches the UI WIDTH and UI HEIGHT constants, 730 by 757.
        add ("Background", entry (Rect { 0, 0, 730, 757 }));
        add ("Preset Button", entry (Rect { 210, 8, 60, 14 }, Rect { 208, 6, 64, 18 }, Rect { 193, 0, 84, 30 }));
        knob ("sliderMix", { 667, 7, 44, 44 }, { 657, 6, 55, 61 }, { 633, 0, 97, 88 });
        knob ("sliderOutGain", { 668, 174, 44, 44 }, { 657, 174, 55, 54 }, { 633, 171, 97, 81 });
        knob ("sliderInputGain", { 668, 89, 44, 44 }, { 657, 88, 55, 59 }, { 633, 88, 97, 83 });
        add ("Side Switch", entry (Rect { 244, 200, 17, 44 }));
        add ("PreFilter Button", entry (Rect { 652, 263, 40, 43 }, Rect { 650, 261, 60, 28 }, Rect { 633, 252, 97, 40 }));
        add ("PreFilter HPFon Button", entry (Rect { 652, 263, 40, 43 }, Rect { 650, 261, 60, 28 }, Rect { 633, 252, 97, 40 }));
        add ("LPF Button", entry (Rect { 652, 296, 40, 43 }, Rect { 649, 294, 29, 28 }, Rect { 633, 292, 47, 34 }));
        add ("HPF Button", entry (Rect { 683, 296, 40, 43 }, Rect { 681, 294, 29, 28 }, Rect { 680, 292, 50, 34 }));
        knob ("Filter Slider", { 668, 335, 44, 44 }, { 657, 334, 55, 47 }, { 633, 326, 97, 77 });
        add ("Filter Label HPF", entry (Rect { 662, 387, 31, 14 }));
        add ("Filter Label LPF", entry (Rect { 662, 387, 31, 14 }));
        knob ("Time Slider", { 667, 506, 44, 44 }, { 657, 497, 55, 54 }, { 633, 487, 97, 79 });
        add ("Time Disable Icon", entry (Rect { 635, 477, 30, 31 }));
        knob ("Feed Slider", { 668, 420, 44, 44 }, { 657, 416, 55, 49 }, { 633, 403, 97, 84 });
        add ("Feedback Alert", entry (Rect { 635, 393, 31, 29 }));
        knob ("Drive Slider", { 667, 587, 44, 44 }, { 657, 578, 55, 53 }, { 633, 566, 97, 83 });
        add ("Drive Disable Icon", entry (Rect { 635, 558, 30, 31 }));
        add ("Knob Overlay Feed", entry (Rect { 668, 420, 44, 44 }));
        add ("Knob Overlay Filter", entry (Rect { 668, 335, 44, 44 }));
        add ("Knob Overlay Input", entry (Rect { 668, 89, 44, 44 }));
        add ("Knob Overlay Mix", entry (Rect { 667, 7, 44, 44 }));
        add ("Knob Overlay Output", entry (Rect { 668, 174, 44, 44 }));
        add ("Knob Overlay Ruin", entry (Rect { 667, 587, 44, 44 }));
        add ("Knob Overlay Time", entry (Rect { 667, 506, 44, 44 }));
        add ("Glass Overlay", entry (Rect { 293, 15, 340, 634 }));
        add ("Cart Select Viewport", entry (Rect { 0, 30, 273, 634 }));

        // Children hold positions relative to this panel. "Folder Add" and "Preset Add" pass an
        // empty hitbox, so they carry bounds and hover only.
        auto presets = entry (Rect { 0, 0, 277, 664 });
        presets["children"] = {
            { "Background", entry (Rect { 0, 0, 277, 664 }) },
            { "Preset Viewport", entry (Rect { 0, 80, 273, 584 }) },
            { "Folder Add", entry (Rect { 133, 30, 128, 50 }, {}, Rect { 133, 30, 144, 50 }) },
            { "Preset Add", entry (Rect { 5, 30, 128, 50 }, {}, Rect { 0, 30, 133, 50 }) },
        };
        add ("Preset Manager", presets);
        add ("Drag Preset", entry (Rect { 0, 0, 730, 664 }));

        for (int slot = 1; slot <= 3; ++slot)
        {
            // The slots stack at x 301 with y values of 23, 233 and 463 for slots 1, 2 and 3. All
            // three are 324 by 178, the same size as each slot's own Background child.
            auto cart = entry (Rect { 301, slot == 1 ? 23 : slot == 2 ? 233 : 463, 324, 178 });
            cart["children"] = cartChildren (slot);
            add ("Cart" + std::to_string (slot), cart);
        }

        add ("Signal Flow AandB", entry (Rect { 563, 194, 62, 46 }, Rect { 568, 201, 54, 32 }, Rect { 556, 194, 69, 46 }));
        add ("Signal Flow AthenB", entry (Rect { 319, 194, 44, 46 }, Rect { 321, 196, 40, 42 }, Rect { 308, 194, 63, 51 }));
        add ("Signal Flow MidSide", entry (Rect { 379, 194, 44, 46 }, Rect { 381, 196, 40, 42 }, Rect { 371, 194, 60, 51 }));
        add ("Signal Flow LeftRight", entry (Rect { 439, 194, 44, 46 }, Rect { 114, 196, 40, 42 }, Rect { 431, 194, 60, 51 }));
        add ("Signal Flow Invert", entry (Rect { 509, 194, 44, 46 }, Rect { 506, 200, 34, 34 }, Rect { 491, 194, 65, 46 }));
        add ("Signal Flow Parallel", entry (Rect { 563, 424, 62, 46 }, Rect { 568, 431, 54, 32 }, Rect { 556, 424, 69, 46 }));
        add ("Signal Flow Series", entry (Rect { 319, 424, 44, 46 }, Rect { 321, 426, 40, 42 }, Rect { 308, 424, 63, 51 }));
        add ("Signal Flow Feedback", entry (Rect { 379, 424, 44, 46 }, Rect { 381, 426, 40, 42 }, Rect { 371, 424, 67, 51 }));
        add ("Routing Disable No Feedback", entry (Rect { 413, 438, 30, 24 }));
        add ("Signal Flow Muted Bands", entry (Rect { 439, 424, 44, 46 }, Rect { 441, 426, 40, 42 }, Rect { 438, 424, 60, 51 }));
        add ("Routing Disable No Muted Bands", entry (Rect { 473, 438, 30, 24 }));
        add ("Routing Disable Overlay 12", entry (Rect { 319, 194, 288, 40 }));
        add ("Routing Disable Overlay 3", entry (Rect { 319, 424, 306, 46 }));

        // The strip starts at 696, which is 757 minus 61, so it fills the bottom UI BORING HEIGHT
        // of the window.
        auto boring = entry (Rect { 0, 696, 730, 61 });
        boring["children"] = { { "Build String", entry (Rect { 385, 13, 200, 12 }) }, { "Help Button", entry (Rect { 676, 8, 48, 48 }) } };
        add ("Boring Area", boring);

        auto help = entry (Rect { 0, 0, 730, 664 });
        auto helpBackground = entry (Rect { 0, 442, 277, 222 });
        // This image is the only asset in the layout that is not the knob filmstrip.
        helpBackground["assets"] = { { "image", "help_back.png" } };
        help["children"] = {
            { "Background", helpBackground },
            { "Param Name Box", entry (Rect { 10, 488, 257, 15 }) },
            { "Text Box", entry (Rect { 10, 524, 257, 129 }) },
            { "sliderMix Tooltip", entry (Rect { 649, 70, 60, 16 }) },
            { "sliderInputGain Tooltip", entry (Rect { 649, 151, 60, 16 }) },
            { "sliderOutGain Tooltip", entry (Rect { 649, 232, 60, 16 }) },
            { "Filter Slider Tooltip", entry (Rect { 649, 384, 60, 16 }) },
            { "Feed Slider Tooltip", entry (Rect { 649, 466, 60, 16 }) },
            { "Time Slider Tooltip", entry (Rect { 649, 550, 60, 16 }) },
            { "Drive Slider Tooltip", entry (Rect { 649, 631, 60, 16 }) },
        };
        add ("Help Panel", help);

        // Each slot gets three top-level help hover areas that have a hover rectangle and no
        // bounds or hitbox.
        for (int slot = 1; slot <= 3; ++slot)
        {
            const auto prefix = "Help Hover Cart" + std::to_string (slot);
            add (prefix + " Band Mute Bypass", entry ({}, {}, Rect { 226, 7, 91, 37 }));
            add (prefix + " Crossovers", entry ({}, {}, Rect { 143, 44, 174, 23 }));
            add (prefix + " ABC", entry ({}, {}, Rect { 7, 67, 310, 104 }));
        }

        // The document has exactly these three top-level keys. The test checks the size as well,
        // so any extra key fails.
        return {
            { "FileType", "LAYOUT" },
            { "Constants", { { "UI WIDTH", 730 }, { "UI HEIGHT", 757 }, { "UI BORING HEIGHT", 61 },
                             { "PRESET WIN MIN WIDTH", 277 }, { "PRESET WIN MIN HEIGHT", 664 },
                             { "CART WIDTH", 237 }, { "CART HEIGHT", 121 }, { "CART PADDING", 14 } } },
            { "Components", components },
        };
    }

    // key is the name under "Help Text". optional holds every field other than title and text that
    // the entry must carry, and nothing more.
    struct HelpRow
    {
        std::string key, title;
        json optional;
    };

    // The table adds up to the 61 asserted below: 31 fixed rows, plus 11 cart picker names, plus 5
    // rows per slot and 2 more for slots 2 and 3 (5 + 7 + 7).
    std::vector<HelpRow> expectedHelpRows()
    {
        std::vector<HelpRow> rows {
            { "Default", "CONTEXT-SENSITIVE HELP SYSTEM", json::object() },
            { "Cart Select Viewport", "ZMC DATA CARTRIDGE LIST", { { "behind", true } } },
            { "Preset Button", "PRESET / CARTRIDGE VIEW TOGGLE", json::object() },
            { "Preset Manager-Preset Add", "PRESET - SAVE-AS...", json::object() },
            { "Preset Manager-Folder Add", "PRESET - MANAGE...", json::object() },
            { "Preset Manager-Preset Viewport", "PRESETS LIST", json::object() },
            { "Cart Select-BALL PEEN HAMMER", "BALL-PEEN HAMMER", json::object() },
            { "Cart Select-THE MONKEYS PAW", "THE MONKEY'S PAW", json::object() },
            { "Cart1-Cart Solo", "SOLO CARTRIDGE SLOT", json::object() },
            { "Cart2-Cart Solo", "CARTRIDGE - SOLO", { { "behind", true } } },
            { "Cart3-Cart Solo", "CARTRIDGE - SOLO", json::object() },
            { "Signal Flow AthenB", "CART I / II ROUTING - SERIAL", json::object() },
            { "Signal Flow AandB", "CART I / II ROUTING - PARALLEL", json::object() },
            { "Signal Flow MidSide", "CART I / II ROUTING - MID-SIDE", json::object() },
            { "Signal Flow LeftRight", "I / II ROUTING - L / R CHANNEL", json::object() },
            { "Signal Flow Invert", "CART I / II ROUTING - INVERT", json::object() },
            { "Signal Flow Series", "III ROUTING - SERIAL", json::object() },
            { "Signal Flow Feedback", "III ROUTING - CART IN FEED LOOP", json::object() },
            { "Signal Flow Muted Bands", "III ROUTING - MUTED BANDS", json::object() },
            { "Signal Flow Parallel", "III ROUTING - PARALLEL", json::object() },
            { "sliderMix", "MASTER - MIX", { { "units", "%" }, { "places", 0 } } },
            { "sliderInputGain", "MASTER - INPUT", { { "units", "dB" }, { "places", 1 } } },
            { "sliderOutGain", "MASTER - OUTPUT", { { "units", "dB" }, { "places", 1 } } },
            { "PreFilter Button", "FILTER MODE - PRE", json::object() },
            { "PreFilter HPFon Button", "FILTER MODE - PRE", json::object() },
            { "LPF Button", "FILTER MODE - LOW-PASS", json::object() },
            { "HPF Button", "FILTER MODE - HIGH-PASS", json::object() },
            { "Filter Slider", "FILTER CUTOFF", { { "units", "Hz" }, { "places", 0 } } },
            { "Feed Slider", "FEED - BACK AMOUNT", { { "units", "dB" }, { "min_text", "Off" }, { "places", 1 } } },
            { "Time Slider", "FEED - DELAY TIME", { { "units", "ms" }, { "places", 1 } } },
            { "Drive Slider", "FEED - RUIN", { { "units", "%" }, { "places", 0 } } },
        };

        // For these carts the title is the key suffix itself. The two picker carts whose titles
        // differ from their keys are listed in the fixed rows above.
        for (auto* name : { "ERECTILE DISTORTION", "DOOM CANNON", "POOP EATER", "DISCHARGE", "SUPERVOID", "B4DF00D",
                            "TEMPORAL REFLUX", "LEVIATHAN", "BEAM SUPPLY", "THE MIND KNIFE", "TO HUNT A MAN" })
            rows.push_back ({ std::string ("Cart Select-") + name, name, json::object() });

        for (int slot = 1; slot <= 3; ++slot)
        {
            const auto n = std::to_string (slot);
            // Each slot's three hover rows point their "vis_parent" at that slot's Mini Label.
            const json parent = { { "vis_parent", "Cart" + n + "-Mini Label" } };
            rows.push_back ({ "Help Hover Cart" + n + " Band Mute Bypass", "CARTRIDGE - BAND MUTE & BYPASS", parent });
            rows.push_back ({ "Help Hover Cart" + n + " Crossovers", "CARTRIDGE - LOW / HIGH CROSSOVERS", parent });
            rows.push_back ({ "Help Hover Cart" + n + " ABC", "CARTRIDGE - PARAMETERS A, B & C", parent });
            rows.push_back ({ "Cart" + n + "-Mini Title", "CARTRIDGE NAME - SELECT", json::object() });
            rows.push_back ({ "Cart" + n + "-Mini Label", "CARTRIDGE LABEL - SELECT", json::object() });

            // Only slots 2 and 3 have help rows for the empty-slot background and the eject
            // button.
            if (slot > 1)
            {
                rows.push_back ({ "Cart" + n + "-Background No Cart", "EMPTY CARTRIDGE SLOT", json::object() });
                rows.push_back ({ "Cart" + n + "-Cart Eject", "CARTRIDGE - EJECT", json::object() });
            }
        }

        return rows;
    }

    // Copies the embedded bytes into a string using the resource's explicit size, so the text does
    // not depend on a terminating zero.
    std::string embeddedText (const std::string& fileName)
    {
        const auto resource = getResource (fileName);
        return std::string (resource.data, (size_t) resource.size);
    }

    // Checks the encoding and line endings that the embedded documents must have. The ASSERT stops
    // only this helper, and it keeps text.front() from being called on an empty string.
    void expectUtf8WithCrlf (const std::string& text)
    {
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.data(), (int) text.size()));
        // rfind with a start position of 0 can only match at offset 0. So the result is 0 exactly
        // when the text begins with the mark, and npos otherwise.
        EXPECT_NE (text.rfind ("\xef\xbb\xbf", 0), 0u) << "no byte-order mark";
        ASSERT_FALSE (text.empty());
        EXPECT_EQ (text.front(), '{');

        size_t lines = 0;

        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n')
            {
                ++lines;
                // The i > 0 test keeps a line feed at byte 0 from reading before the start of the
                // string. That case counts as bare.
                EXPECT_TRUE (i > 0 && text[i - 1] == '\r') << "bare line feed at byte " << i;
            }

        // More than 10 line breaks means the document is written over many lines rather than on
        // one.
        EXPECT_GT (lines, 10u);
    }
}

TEST (SkinDocuments, LayoutHoldsExactlyTheSpecifiedEntries)
{
    ASSERT_TRUE (hasResource ("layout.json"));
    const auto text = embeddedText ("layout.json");
    expectUtf8WithCrlf (text);

    // json::parse throws on malformed text, and the throw fails the test.
    const auto layout = json::parse (text);
    const auto expected = expectedLayout();

    EXPECT_EQ (layout["FileType"], expected["FileType"]);
    EXPECT_EQ (layout["Constants"], expected["Constants"]);
    // Together with the two comparisons above, a size of 3 rules out any other top-level key.
    EXPECT_EQ (layout.size(), 3u);

    const auto& components = layout["Components"];
    EXPECT_EQ (components.size(), expected["Components"].size());

    // Entry by entry, so a difference names the component.
    for (const auto& [name, entry] : expected["Components"].items())
    {
        ASSERT_TRUE (components.contains (name)) << name;
        EXPECT_EQ (components[name], entry) << name;
    }

    // The first loop proves that every expected entry is present and equal. This loop names any
    // extra entry, which the size comparison alone would only count.
    for (const auto& [name, entry] : components.items())
        EXPECT_TRUE (expected["Components"].contains (name)) << "unexpected entry " << name;

    // 27 is checked directly as well, so a wrong table in cartChildren cannot hide a missing
    // child.
    for (auto* cart : { "Cart1", "Cart2", "Cart3" })
        EXPECT_EQ (components[cart]["children"].size(), 27u) << cart;

    EXPECT_EQ (components["Help Panel"]["children"].size(), 10u);
}

TEST (SkinDocuments, LayoutAssetsAreEmbeddedImages)
{
    const auto layout = json::parse (embeddedText ("layout.json"));
    int assets = 0;

    // The lambda is a std::function so that it can call itself for nested "children" objects. It
    // counts every asset file at any depth and checks that each one is embedded.
    std::function<void (const json&)> visit = [&] (const json& entries)
    {
        for (const auto& [name, entry] : entries.items())
        {
            if (entry.contains ("assets"))
                for (const auto& [role, file] : entry["assets"].items())
                {
                    EXPECT_TRUE (hasResource (file.get<std::string>())) << name << " " << role;
                    ++assets;
                }

            if (entry.contains ("children"))
                visit (entry["children"]);
        }
    };

    visit (layout["Components"]);
    // The expected 8 is the seven knob filmstrips plus the help panel background.
    EXPECT_EQ (assets, 8);
}

TEST (SkinDocuments, HelpHoldsTheSixtyOneEntriesWithTheirTitlesAndOptions)
{
    ASSERT_TRUE (hasResource ("help.json"));
    const auto text = embeddedText ("help.json");
    expectUtf8WithCrlf (text);

    const auto help = json::parse (text);
    EXPECT_EQ (help.size(), 3u);
    EXPECT_EQ (help["FileType"], "HELP");
    ASSERT_TRUE (help["Tool Tip Font Size"].is_number());
    EXPECT_EQ (help["Tool Tip Font Size"].get<double>(), 12.0);

    const auto& entries = help["Help Text"];
    const auto rows = expectedHelpRows();
    // This checks the table itself, so a miscounted table fails here rather than as a confusing
    // difference below.
    ASSERT_EQ (rows.size(), 61u);
    EXPECT_EQ (entries.size(), 61u);

    for (const auto& row : rows)
    {
        ASSERT_TRUE (entries.contains (row.key)) << row.key;
        const auto& e = entries[row.key];

        EXPECT_EQ (e["title"], row.title) << row.key;
        ASSERT_TRUE (e["text"].is_string()) << row.key;
        EXPECT_FALSE (e["text"].get<std::string>().empty()) << row.key;

        // Exactly title, text and the listed options; "places" is an integer.
        auto expectedEntry = row.optional;
        expectedEntry["title"] = row.title;
        expectedEntry["text"] = e["text"];
        EXPECT_EQ (e, expectedEntry) << row.key;

        // A float with a whole value, such as 1.0, compares equal to the integer 1 in
        // nlohmann::json. So the equality above cannot tell them apart, and the type is checked
        // separately.
        if (e.contains ("places"))
        {
            EXPECT_TRUE (e["places"].is_number_integer()) << row.key;
        }
    }
}

TEST (SkinDocuments, HelpQuotesTheGivenTextsWordForWord)
{
    const auto entries = json::parse (embeddedText ("help.json"))["Help Text"];
    // Reads the "text" of the entry with the given key as a std::string.
    auto text = [&] (const char* key) { return entries[key]["text"].get<std::string>(); };

    EXPECT_EQ (text ("Default"), "Hover over any parameter to learn about its operation.\n\n"
                                 "Right-click anywhere to see additional options.");
    EXPECT_EQ (text ("Cart Select Viewport"), "Drag any cart onto slot I, II or III to load it.\n\n"
                                              "There are also like three other ways to load carts because UX experience.");
    EXPECT_EQ (text ("Signal Flow Invert"), "Flips the direction of any selected Cart-I / II routing mode.\n\n"
                                            "For example... With INVERT enabled, Serial Routing would send the output of Cart-II into the input of Cart-I.");
    EXPECT_EQ (text ("Cart3-Cart Solo"), "Temporarily solo this cart so that you can better hear what it is doing.\n\n"
                                         "* Solo for this cart is disabled / would have a muted output if Cart-I/II Routing is set to "
                                         "anything other than SERIAL and Cart-III is set to anything other than PARALLEL.\n\n"
                                         "Please enjoy.");
    EXPECT_EQ (text ("Time Slider"), "Delay time (ms) in the feedback loop.\n\n* This does nothing if FEED is set to 0.");
    EXPECT_EQ (text ("Signal Flow MidSide"), "Output from Cart-I goes to MID channel and output from Cart-II goes to SIDE channel.\n\n"
                                             "* This routing mode is not suitable for mono input.");
    EXPECT_EQ (text ("Signal Flow LeftRight"), "Output from Cart-I goes to LEFT channel and output from Cart-II goes to RIGHT channel.\n\n"
                                               "* This routing mode is not suitable for mono input.");

    // Both eject buttons must carry the same sentence.
    for (auto* key : { "Cart2-Cart Eject", "Cart3-Cart Eject" })
        EXPECT_EQ (text (key), "Removes this cart from the slot and sets the slot to empty.");

    // No text runs past three paragraphs.
    for (const auto& [key, entry] : entries.items())
    {
        const auto t = entry["text"].get<std::string>();
        size_t paragraphs = 1;

        // Each "\n\n" starts a new paragraph, and the search resumes 2 bytes later. For example,
        // "A\n\nB\n\nC" counts as 3, and "\n\n\n\n" counts as two breaks.
        for (size_t at = t.find ("\n\n"); at != std::string::npos; at = t.find ("\n\n", at + 2))
            ++paragraphs;

        EXPECT_LE (paragraphs, 3u) << key;
    }
}
