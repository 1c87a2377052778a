// The help panel: HELP documents, hover regions resolved per slot, the pointer search,
// value boxes, dropped and watched help documents.

#include "engine/WobblecrankAudioProcessor.h"
#include "ui/HelpPanel.h"
#include "ui/Layout.h"
#include "ui/TextureKnob.h"

#include "UiTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

namespace
{
    // The parts of the editor that the help panel looks at, laid out by the embedded skin.
    struct HelpFixture
    {
        // Builds just enough of an editor for the help panel to search: seven knobs, the picker
        // viewport, a hidden preset manager with its add button, the pre-filter toggle and three
        // slot panels, each found by its component ID. The panel is made and laid out last, so
        // every component it looks up already exists.
        HelpFixture()
        {
            root.setSize (730, 757);

            // Each ID is both the layout's name for the knob and the help document's key for it,
            // so the ID is what ties a region, an entry and a value box to the one knob.
            addKnob ("sliderMix", processor.mixParam);
            addKnob ("sliderInputGain", processor.inputGainParam);
            addKnob ("sliderOutGain", processor.outputGainParam);
            addKnob ("Filter Slider", processor.freqParam);
            addKnob ("Feed Slider", processor.feedbackParam);
            addKnob ("Time Slider", processor.feedbackTimeParam);
            addKnob ("Drive Slider", processor.feedbackDriveParam);

            // The viewport and the preset manager are laid out over the same corner: where they
            // overlap, the pointer search picks the preset panel's button only while the preset
            // manager is visible.
            addChild (root, viewport, "Cart Select Viewport");
            addChild (root, presetManager, "Preset Manager");
            // The add button sits inside the preset manager, so its key names both, joined by a
            // dash: "Preset Manager-Preset Add".
            addChild (presetManager, presetAdd, "Preset Add");
            // Hidden at first, so a point over the add button reads as the picker's viewport until
            // a test shows the preset manager.
            presetManager.setVisible (false);

            // The value box for this button reads its toggle state, so clicking must toggle it, as
            // the editor's button does.
            preFilterButton.setClickingTogglesState (true);
            addChild (root, preFilterButton, "PreFilter Button");

            // Slot panels are named "Cart1" to "Cart3", the first part of keys such as "Cart2-Cart
            // Solo"; the children's IDs are the second part.
            for (int s = 0; s < 3; ++s)
            {
                auto& slot = slots[(size_t) s];
                addChild (root, slot.panel, "Cart" + juce::String (s + 1));

                for (auto* child : { &slot.miniLabel, &slot.miniTitle, &slot.solo, &slot.eject, &slot.noCart })
                    slot.panel.addAndMakeVisible (child);

                slot.miniLabel.setComponentID ("Mini Label");
                slot.miniTitle.setComponentID ("Mini Title");
                slot.solo.setComponentID ("Cart Solo");
                slot.eject.setComponentID ("Cart Eject");
                slot.noCart.setComponentID ("Background No Cart");
                // The empty-slot picture starts hidden, so a solo region, marked behind, is
                // matched first until a test shows the picture.
                slot.noCart.setVisible (false);
            }

            // Added last, the panel is the topmost child of root, as over the editor.
            root.addAndMakeVisible (panel);

            // As the editor does: hover regions first, then the layout pass, then the resolve.
            panel.setHoverRegions (layout.hoverRegions);
            layout.applyTo (&root, true, {});
            // Resolving after the layout pass moves each region named "CartN-..." by that slot's
            // laid-out place: Cart2-Cart Solo is (7, 31) in the layout and, with Cart2 at (301,
            // 233), becomes (308, 264).
            panel.resolveHoverRegions();
        }

        // Detaches every direct child from root first; the members declared after root, which are
        // those children, are destroyed before it.
        ~HelpFixture() { root.removeAllChildren(); }

        // The map owns each knob by its ID; the knob is bound to the processor's parameter, so
        // setting its value is what the value box reads.
        void addKnob (const juce::String& id, juce::AudioParameterFloat* parameter)
        {
            knobs[id.toStdString()] = std::make_unique<TextureKnob> (parameter, 0.0f, 0.01f);
            addChild (root, *knobs[id.toStdString()], id);
        }

        // Making the child visible matters: the pointer search only matches a component that is
        // showing, and a hidden knob gives "Default".
        static void addChild (juce::Component& parent, juce::Component& child, const juce::String& id)
        {
            child.setComponentID (id);
            parent.addAndMakeVisible (child);
        }

        // Where the pointer rests over a region: its centre.
        juce::Point<int> over (const std::string& key) const { return panel.hoverRegions.at (key).getCentre(); }

        // Runs one update of the panel, as a mouse move would, with the button state given, and
        // returns the key it settled on; the tests drive the panel this way instead of with mouse
        // events.
        std::string keyAt (juce::Point<int> pointer, bool buttonDown = false)
        {
            panel.updateHelp (pointer, buttonDown);
            return panel.currentKey;
        }

        // Keys of the value boxes now visible, in the order the panel's tooltip container yields
        // them; at most one is expected at a time.
        std::vector<std::string> visibleTooltips() const
        {
            std::vector<std::string> visible;

            for (const auto& [key, tooltip] : panel.tooltips)
                if (tooltip->isVisible())
                    visible.push_back (key);

            return visible;
        }

        // One cart slot: a panel holding five children whose IDs the constructor sets.
        struct Slot
        {
            juce::Component panel, miniLabel, miniTitle, solo, eject, noCart;
        };

        // Declared first so its parameters exist for the knobs and its storage exists for the
        // layout and the panel, members being built in declaration order.
        WobblecrankAudioProcessor processor;
        std::shared_ptr<InstanceStorage> storage = processor.getInstanceStorage();
        Layout layout { storage };
        juce::Component root, viewport, presetManager, presetAdd;
        juce::ToggleButton preFilterButton;
        std::map<std::string, std::unique_ptr<TextureKnob>> knobs;
        std::array<Slot, 3> slots;
        // Declared last: built from the same storage once every component above exists, and
        // destroyed first.
        HelpPanel panel { storage };
    };

    // A point in no hover region, so the pointer search falls back to the "Default" entry.
    const juce::Point<int> nowhere { 280, 5 };

    // Builds a HELP document around entry text; the font size piece carries its own trailing
    // comma, so passing an empty string leaves the key out. For one entry "a" titled "A" this
    // gives { "FileType": "HELP", "Tool Tip Font Size": 12, "Help Text": { "a": { "title": "A",
    // "text": "about A" } } }.
    std::string helpDocument (const std::string& helpText, const std::string& fontSize = R"("Tool Tip Font Size": 12,)")
    {
        return R"({ "FileType": "HELP", )" + fontSize + R"( "Help Text": { )" + helpText + " } }";
    }

    // The extra text is spliced in after the text field inside the entry's braces, so it must
    // begin with a comma, as in ", \"places\": 1".
    std::string entry (const std::string& key, const std::string& title, const std::string& extra = {})
    {
        return "\"" + key + R"(": { "title": ")" + title + R"(", "text": "about )" + title + "\"" + extra + " }";
    }

    // Sorted, so comparisons do not depend on the order the panel's entry container keeps.
    std::vector<std::string> keysOf (const HelpPanel& panel)
    {
        std::vector<std::string> keys;

        for (const auto& [key, e] : panel.entries)
            keys.push_back (key);

        std::sort (keys.begin(), keys.end());
        return keys;
    }
}

//==============================================================================
TEST (HelpPanelDocument, EmbeddedDocumentGivesEveryEntryAValueBoxAndStartsWithDefault)
{
    // A fresh storage holds no dropped help file, so the panel starts from its embedded document.
    auto storage = std::make_shared<InstanceStorage>();
    HelpPanel panel { storage };

    // One value box per entry of the embedded document, 61 of each.
    EXPECT_EQ (panel.entries.size(), 61u);
    EXPECT_EQ (panel.tooltips.size(), 61u);
    EXPECT_FLOAT_EQ (panel.tooltipFontSize, 12.0f);
    EXPECT_FLOAT_EQ (panel.tooltipFont->getHeight(), 12.0f);
    // The boxes share the panel's font object itself, so a new font size from a dropped document
    // reaches every box at once.
    EXPECT_EQ (panel.tooltips.at ("sliderMix")->font, panel.tooltipFont);
    EXPECT_EQ (panel.tooltips.at ("sliderMix")->getComponentID(), "sliderMix Tooltip");
    EXPECT_EQ (panel.getComponentID(), "Help Panel");

    // The panel decides where it takes clicks (on its box only); its children never do.
    bool self = false, children = true;
    panel.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self && ! children);

    // Every child is checked, so any child added to the panel must also be told to take no clicks,
    // or it would catch the pointer outside the box.
    for (auto* child : panel.getChildren())
    {
        child->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children) << child->getComponentID();
    }

    // The panel opens on the "Default" entry's title and text.
    EXPECT_EQ (panel.shownTitle, "CONTEXT-SENSITIVE HELP SYSTEM");
    EXPECT_TRUE (panel.shownText.contains ("Hover over any parameter to learn about its operation."));
    EXPECT_TRUE (panel.shownText.contains ("Right-click anywhere to see additional options."));

    // The units, minimum text and places read here produce value box texts such as "-23.9 dB" and
    // "Off".
    const auto& feed = panel.entries.at ("Feed Slider");
    EXPECT_EQ (feed.units, "dB");
    EXPECT_EQ (feed.minText, "Off");
    EXPECT_EQ (feed.places, 1);
    EXPECT_EQ (panel.entries.at ("sliderMix").places, 0);
    EXPECT_EQ (panel.entries.at ("Default").places, 2);
    // Marked behind: this solo region yields to the empty slot's picture while that is shown.
    EXPECT_TRUE (panel.entries.at ("Cart2-Cart Solo").behind);

    // "Help Hover" entries take their component path from vis_parent, and the path is split at its
    // dash; a key with no dash and no vis_parent has no parts at all.
    const auto& abc = panel.entries.at ("Help Hover Cart3 ABC");
    EXPECT_EQ (abc.componentPath, "Cart3-Mini Label");
    EXPECT_EQ (abc.pathParts, (std::vector<std::string> { "Cart3", "Mini Label" }));
    EXPECT_TRUE (panel.entries.at ("Preset Button").pathParts.empty());
}

// The same panel parses every case in turn; keys from one case never show in the next, so each
// parse starts from no entries. A bad font size stops the whole read, while a bad entry ends it
// after that entry's key is added.
TEST (HelpPanelDocument, ParseCases)
{
    // Two good entries and a trailing comma, so each case can append a third entry "c" that is
    // made to fail, with "d" after it.
    const auto three = entry ("a", "A") + ", " + entry ("b", "B") + ", ";

    const struct { const char* what; std::string document; std::vector<std::string> keys; float fontSize; } cases[] {
        { "complete", helpDocument (entry ("a", "A") + ", " + entry ("Unknown Key", "U")), { "Unknown Key", "a" }, 12.0f },
        { "no font size: nothing is read", helpDocument (entry ("a", "A"), ""), {}, 99.0f },
        { "font size as a string", helpDocument (entry ("a", "A"), R"("Tool Tip Font Size": "12",)"), {}, 99.0f },
        { "fractional font size", helpDocument (entry ("a", "A"), R"("Tool Tip Font Size": 9.5,)"), { "a" }, 9.5f },
        { "font size true", helpDocument (entry ("a", "A"), R"("Tool Tip Font Size": true,)"), { "a" }, 1.0f },
        { "syntax error", helpDocument (entry ("a", "A")) + "}", {}, 99.0f },
        { "not an object", "[1, 2]", {}, 99.0f },
        { "no Help Text", R"({ "Tool Tip Font Size": 14 })", {}, 14.0f },
        { "third title numeric", helpDocument (three + R"("c": { "title": 3, "text": "t" }, )" + entry ("d", "D")), { "a", "b", "c" }, 12.0f },
        { "text missing", helpDocument (three + R"("c": { "title": "C" }, )" + entry ("d", "D")), { "a", "b", "c" }, 12.0f },
        { "behind not a bool", helpDocument (three + entry ("c", "C", R"(, "behind": 1)") + ", " + entry ("d", "D")), { "a", "b", "c" }, 12.0f },
        { "places not a number", helpDocument (three + entry ("c", "C", R"(, "places": "1")") + ", " + entry ("d", "D")), { "a", "b", "c" }, 12.0f },
        { "entry not an object", helpDocument (three + R"("c": 5, )" + entry ("d", "D")), { "a", "b", "c" }, 12.0f },
    };

    auto storage = std::make_shared<InstanceStorage>();
    HelpPanel panel { storage };

    for (const auto& c : cases)
    {
        // Reset before each parse: a case that reads no font size leaves 99 in place, which is how
        // the table tells "not read" from "read".
        panel.tooltipFontSize = 99.0f;
        panel.parseHelp (c.document);
        EXPECT_EQ (keysOf (panel), c.keys) << c.what;
        EXPECT_FLOAT_EQ (panel.tooltipFontSize, c.fontSize) << c.what;
    }

    // The failing entry keeps what it got before the failure, and nothing after it.
    panel.parseHelp (helpDocument (three + entry ("c", "C", R"(, "units": "Hz", "behind": "yes", "vis_parent": "x-y")")));
    const auto& failed = panel.entries.at ("c");
    EXPECT_EQ (failed.title, "C");
    EXPECT_EQ (failed.units, "Hz");
    EXPECT_EQ (failed.tooltipId, "c Tooltip");
    EXPECT_TRUE (failed.visParent.empty());
    EXPECT_EQ (failed.componentPath, "c");

    // A numeric title fails the entry at its first field: "c" exists with an empty title, while
    // "b" before it stays complete.
    panel.parseHelp (helpDocument (three + R"("c": { "title": 3 })"));
    EXPECT_TRUE (panel.entries.at ("c").title.empty());
    EXPECT_EQ (panel.entries.at ("b").title, "B");
}

// Places are cut toward zero and then kept within 0 to 10: "2.9" gives 2, "-0.5" gives 0, "11" and
// "1e300" give 10, and true reads as 1.
TEST (HelpPanelDocument, PlacesAreTruncatedAndClampedAndPathsCutAtDashes)
{
    auto storage = std::make_shared<InstanceStorage>();
    HelpPanel panel { storage };

    const struct { const char* places; int expected; } placesCases[] {
        { "0", 0 }, { "2.9", 2 }, { "-0.5", 0 }, { "true", 1 }, { "10", 10 }, { "11", 10 }, { "-3", 0 }, { "1e300", 10 }, { "-1e300", 0 },
    };

    for (const auto& c : placesCases)
    {
        panel.parseHelp (helpDocument (entry ("k", "K", std::string (R"(, "places": )") + c.places)));
        EXPECT_EQ (panel.entries.at ("k").places, c.expected) << c.places;
    }

    // Keys are split at every dash, keeping empty pieces between or before dashes but not after a
    // trailing one; a vis_parent replaces the key as the path, so "x-y" with vis_parent "solo" has
    // the path "solo" and no parts.
    const struct { const char* key; const char* visParent; const char* path; std::vector<std::string> parts; } pathCases[] {
        { "plain", "", "plain", {} },
        { "Cart1-Cart Solo", "", "Cart1-Cart Solo", { "Cart1", "Cart Solo" } },
        { "a-b-c", "", "a-b-c", { "a", "b", "c" } },
        { "trailing-", "", "trailing-", { "trailing" } },
        { "-leading", "", "-leading", { "", "leading" } },
        { "double--dash", "", "double--dash", { "double", "", "dash" } },
        { "Help Hover", "Cart2-Mini Label", "Cart2-Mini Label", { "Cart2", "Mini Label" } },
        { "x-y", "solo", "solo", {} },
    };

    for (const auto& c : pathCases)
    {
        // Cases with an empty visParent add no vis_parent field at all.
        const std::string extra = *c.visParent != 0 ? std::string (R"(, "vis_parent": ")") + c.visParent + "\"" : std::string();
        panel.parseHelp (helpDocument (entry (c.key, "T", extra)));
        const auto& e = panel.entries.at (c.key);
        EXPECT_EQ (e.componentPath, c.path) << c.key;
        EXPECT_EQ (e.pathParts, c.parts) << c.key;
    }
}

//==============================================================================
TEST (HelpPanelRegions, RegionsRelativeToASlotMoveByThatSlotsPosition)
{
    // The embedded layout puts the three slot panels at (301, 23), (301, 233) and (301, 463); each
    // region whose key starts with a slot's name is moved by that place, while others keep the
    // layout's rectangle.
    HelpFixture f;

    const struct { const char* key; juce::Rectangle<int> region; } cases[] {
        { "Cart1-Cart Solo", { 301 + 7, 23 + 31, 28, 36 } },
        { "Cart2-Cart Solo", { 301 + 7, 233 + 31, 28, 36 } },
        { "Cart3-Cart Solo", { 301 + 7, 463 + 31, 28, 36 } },
        { "Cart3-Cart Eject", { 301 + 7, 463 + 12, 28, 19 } },
        { "Cart2-Mini Label", { 301 + 35, 233 + 12, 108, 55 } },
        { "Cart2-Background No Cart", { 301, 233, 324, 178 } },
        { "Help Hover Cart1 ABC", { 301 + 7, 23 + 67, 310, 104 } },
        { "Help Hover Cart2 Crossovers", { 301 + 143, 233 + 44, 174, 23 } },
        { "Help Hover Cart3 Band Mute Bypass", { 301 + 226, 463 + 7, 91, 37 } },
        { "Preset Manager-Preset Add", { 0, 30, 133, 50 } },
        // Entries without a "-" and regions without an entry keep their rectangles.
        { "sliderMix", { 633, 0, 97, 88 } },
        { "Cart Select Viewport", { 0, 30, 273, 634 } },
        { "Knob Overlay Mix", { 667, 7, 44, 44 } },
        { "Cart1-ARange", { 27, 79, 72, 72 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (f.panel.hoverRegions.at (c.key), c.region) << c.key;

    // Once per copy: a second resolve does not move them again, a new copy is resolved afresh.
    f.panel.resolveHoverRegions();
    // Resolving is done once per copy of the regions: the dirty flag cleared by the first resolve
    // makes this second call leave (308, 264) as it was.
    EXPECT_EQ (f.panel.hoverRegions.at ("Cart2-Cart Solo"), juce::Rectangle<int> (308, 264, 28, 36));

    f.slots[1].panel.setTopLeftPosition (10, 20);
    // A new copy of the layout's regions is raw again, (7, 31), and resolving it adds Cart2's new
    // place: 10 + 7, 20 + 31 gives (17, 51).
    f.panel.setHoverRegions (f.layout.hoverRegions);
    EXPECT_EQ (f.panel.hoverRegions.at ("Cart2-Cart Solo"), juce::Rectangle<int> (7, 31, 28, 36));
    f.panel.resolveHoverRegions();
    EXPECT_EQ (f.panel.hoverRegions.at ("Cart2-Cart Solo"), juce::Rectangle<int> (17, 51, 28, 36));
    EXPECT_FALSE (f.panel.hoverRegionsDirty);

    // A missing container stops the walk: the region stays where the layout put it.
    auto storage = std::make_shared<InstanceStorage>();
    HelpPanel orphan { storage };
    orphan.setHoverRegions (f.layout.hoverRegions);
    // With no parent to search, nothing is resolved and the copy stays dirty, so a later call,
    // once the panel is added, can still resolve it.
    orphan.resolveHoverRegions();
    EXPECT_TRUE (orphan.hoverRegionsDirty) << "no parent: nothing happens";

    juce::Component emptyEditor;
    emptyEditor.addChildComponent (orphan);
    // The parent has no "Cart1" child, so that region keeps the layout's (7, 31).
    orphan.resolveHoverRegions();
    EXPECT_EQ (orphan.hoverRegions.at ("Cart1-Cart Solo"), juce::Rectangle<int> (7, 31, 28, 36));
    emptyEditor.removeAllChildren();
}

TEST (HelpPanelRegions, PointerSearchFindsVisibleComponentsAndRegionsBehindYield)
{
    HelpFixture f;

    // "nowhere" lies in no region, so the key and title come from "Default".
    EXPECT_EQ (f.keyAt (nowhere), "Default");
    EXPECT_EQ (f.panel.shownTitle, "CONTEXT-SENSITIVE HELP SYSTEM");

    EXPECT_EQ (f.keyAt (f.over ("sliderMix")), "sliderMix");
    EXPECT_EQ (f.panel.shownTitle, "MASTER - MIX");
    EXPECT_EQ (f.keyAt (f.over ("Cart3-Cart Eject")), "Cart3-Cart Eject");

    // Edges: x from the region's x inclusive to x + w exclusive.
    EXPECT_EQ (f.keyAt ({ 633, 0 }), "sliderMix");
    // One pixel left of sliderMix's region, which starts at x 633.
    EXPECT_EQ (f.keyAt ({ 632, 0 }), "Default");

    // The picker's viewport lies behind the preset panel's buttons, shown or not.
    const juce::Point<int> presetAdd { 50, 50 };
    // The preset manager is hidden, so the overlapping viewport region is the one matched.
    EXPECT_EQ (f.keyAt (presetAdd), "Cart Select Viewport");
    f.presetManager.setVisible (true);
    EXPECT_EQ (f.keyAt (presetAdd), "Preset Manager-Preset Add");

    // A solo region behind yields to the empty slot's picture while that is shown.
    const auto solo2 = f.over ("Cart2-Cart Solo");
    EXPECT_EQ (f.keyAt (solo2), "Cart2-Cart Solo");
    // Showing the picture makes the behind solo region give way to "Cart2-Background No Cart",
    // which covers the whole slot.
    f.slots[1].noCart.setVisible (true);
    EXPECT_EQ (f.keyAt (solo2), "Cart2-Background No Cart");

    // An entry with a stand-in component matches only while that component is visible.
    const juce::Point<int> abc1 { 301 + 7 + 5, 23 + 67 + 5 };
    EXPECT_EQ (f.keyAt (abc1), "Help Hover Cart1 ABC");
    f.slots[0].miniLabel.setVisible (false);
    EXPECT_EQ (f.keyAt (abc1), "Default");
    f.slots[0].miniLabel.setVisible (true);
    // Hiding the label's slot panel hides the label too, so a hidden ancestor fails the match as a
    // hidden label does.
    f.slots[0].panel.setVisible (false);
    EXPECT_EQ (f.keyAt (abc1), "Default");

    // A region alone is not enough: with its knob hidden the point falls back to "Default".
    f.knobs.at ("sliderMix")->setVisible (false);
    EXPECT_EQ (f.keyAt (f.over ("sliderMix")), "Default");
}

TEST (HelpPanelRegions, HeldButtonAndForcedKeyKeepTheHelp)
{
    HelpFixture f;
    auto& mix = *f.knobs.at ("sliderMix");
    // With places 0 and units "%", this value would read "40 %".
    mix.setValue (40.0);

    // Pressed over a knob and dragged away: help and value box stay with the knob and follow its value.
    EXPECT_EQ (f.keyAt (f.over ("sliderMix")), "sliderMix");
    // With the button held, moving over another knob keeps the key where the press began.
    EXPECT_EQ (f.keyAt (f.over ("Feed Slider"), true), "sliderMix");
    mix.setValue (55.0);
    f.keyAt (f.over ("Feed Slider"), true);
    // The held key's box is refreshed on each update, so it follows the knob's new value.
    EXPECT_EQ (f.panel.tooltips.at ("sliderMix")->text, "55 %");
    // Releasing the button lets the search move on, and only the new knob's box stays visible.
    EXPECT_EQ (f.keyAt (f.over ("Feed Slider"), false), "Feed Slider");
    EXPECT_EQ (f.visibleTooltips(), std::vector<std::string> { "Feed Slider" });

    // A picker tile forces its cart's help over any region, with or without a button down;
    // the editor connects the picker's hover signals to the panel.
    Signals::Signal<void (std::string)> hoverText;
    Signals::Signal<void()> hoverEnded;
    // Connected as the editor connects the picker's hover signals: a string sets the forced key,
    // the bare signal clears it.
    hoverText.connect (&f.panel, &HelpPanel::setForcedKey);
    hoverEnded.connect (&f.panel, &HelpPanel::clearForcedKey);

    hoverText.emit ("Cart Select-DISCHARGE");
    EXPECT_EQ (f.keyAt (f.over ("sliderMix")), "Cart Select-DISCHARGE");
    EXPECT_EQ (f.panel.shownTitle, "DISCHARGE");
    EXPECT_TRUE (f.visibleTooltips().empty()) << "the forced cart has no value box to show";
    // A forced key outranks a held button as well as any region.
    EXPECT_EQ (f.keyAt (f.over ("Cart Select Viewport"), true), "Cart Select-DISCHARGE");

    hoverEnded.emit();
    // Once cleared, the pointer search decides again.
    EXPECT_EQ (f.keyAt (f.over ("sliderMix")), "sliderMix");
    EXPECT_EQ (f.panel.shownTitle, "MASTER - MIX");
}

// Units and places come from the embedded document: the feedback knob prints one place in dB and
// reads "Off" at its minimum, and -23.96, which would print as -24.0, also reads "Off", while
// -23.9 prints; the mix, filter and drive knobs print whole numbers.
TEST (HelpPanelValues, MainKnobsShowTheirValueAndUnit)
{
    HelpFixture f;

    const struct { const char* knob; double value; const char* text; } cases[] {
        { "Feed Slider", -24.0, "Off" },
        { "Feed Slider", -23.96, "Off" },
        { "Feed Slider", -23.9, "-23.9 dB" },
        { "Feed Slider", 0.0, "0.0 dB" },
        { "Time Slider", 1.0, "1.0 ms" },
        { "Time Slider", 0.0, "0.0 ms" },
        { "Time Slider", 60.0, "60.0 ms" },
        { "sliderMix", 100.0, "100 %" },
        { "sliderMix", 0.0, "0 %" },
        { "sliderInputGain", -30.0, "-30.0 dB" },
        { "sliderInputGain", 12.0, "12.0 dB" },
        { "sliderOutGain", -36.0, "-36.0 dB" },
        { "sliderOutGain", 3.14, "3.1 dB" },
        { "Filter Slider", 20000.0, "20000 Hz" },
        { "Filter Slider", 20.0, "20 Hz" },
        { "Drive Slider", 100.0, "100 %" },
        { "Drive Slider", 12.3, "12 %" },
    };

    for (const auto& c : cases)
    {
        f.knobs.at (c.knob)->setValue (c.value);
        // Asserted, so a knob whose region is missing stops before its box is read.
        ASSERT_EQ (f.keyAt (f.over (c.knob)), c.knob);
        EXPECT_EQ (f.panel.tooltips.at (c.knob)->text, c.text) << c.knob << " at " << c.value;
        EXPECT_EQ (f.visibleTooltips(), std::vector<std::string> { c.knob });
    }

    // The embedded layout places the seven boxes beside their knobs.
    EXPECT_EQ (f.panel.tooltips.at ("Feed Slider")->getBounds(), juce::Rectangle<int> (649, 466, 60, 16));

    // Away from the knobs every box is hidden.
    f.keyAt (nowhere);
    EXPECT_TRUE (f.visibleTooltips().empty());
}

TEST (HelpPanelValues, ButtonsReadOnWhenToggledOn)
{
    HelpFixture f;
    // A forced key needs no region, so the button's box is read with the pointer anywhere.
    f.panel.setForcedKey ("PreFilter Button");

    f.panel.updateHelp (nowhere, false);
    EXPECT_EQ (f.panel.tooltips.at ("PreFilter Button")->text, "Off");

    // No notification is sent, yet the box reads "On": it reads the toggle state when it updates.
    f.preFilterButton.setToggleState (true, juce::dontSendNotification);
    f.panel.updateHelp (nowhere, false);
    EXPECT_EQ (f.panel.tooltips.at ("PreFilter Button")->text, "On");
}

//==============================================================================
TEST (HelpPanelDrop, OnlyAFirstFileThatIsAHelpDocumentIsTaken)
{
    UiTest::TempFiles temp;
    const auto help = helpDocument (entry ("Default", "DROPPED"));

    // A file is taken only if its text begins with the brace and its FileType is exactly "HELP"; a
    // taken file is kept in storage and its parse replaces the 61 embedded entries, even when that
    // parse reads nothing.
    const struct { const char* what; std::string text; bool taken; } cases[] {
        { "help", help, true },
        { "blank before the brace", " " + help, false },
        { "layout", R"({ "FileType": "LAYOUT", "Constants": {} })", false },
        { "no FileType", R"({ "Tool Tip Font Size": 12, "Help Text": {} })", false },
        { "FileType in lower case", R"({ "FileType": "help" })", false },
        { "not JSON", R"({ "FileType": "HELP", )", false },
        { "empty", "", false },
        // Taken on its FileType alone; its failure is the parse's business.
        { "help without font size", R"({ "FileType": "HELP" })", true },
    };

    for (const auto& c : cases)
    {
        auto storage = std::make_shared<InstanceStorage>();
        HelpPanel panel { storage };
        const auto file = temp.write (c.text);
        EXPECT_EQ (panel.loadFromFiles ({ file.getFullPathName() }), c.taken) << c.what;
        EXPECT_EQ (storage->helpFile != nullptr, c.taken) << c.what;
        EXPECT_EQ (panel.entries.size() == 61, ! c.taken) << c.what;
    }

    HelpFixture f;
    // An empty list, an empty path, a relative path and a missing file are each refused.
    EXPECT_FALSE (f.panel.loadFromFiles ({}));
    EXPECT_FALSE (f.panel.loadFromFiles ({ "" }));
    EXPECT_FALSE (f.panel.loadFromFiles ({ "relative/help.json" }));
    EXPECT_FALSE (f.panel.loadFromFiles ({ "/nonexistent/help.json" }));

    // Two files: the first is taken, the rest ignored; the title changes at the next tick.
    const auto first = temp.write (help);
    const auto second = temp.write (helpDocument (entry ("Default", "SECOND")));
    ASSERT_TRUE (f.panel.loadFromFiles ({ first.getFullPathName(), second.getFullPathName() }));
    // The storage keeps the path and write time that the timer compares against later.
    EXPECT_EQ (f.storage->helpFile->path, UiTest::pathOf (first));
    EXPECT_EQ (f.storage->helpFile->lastWriteTime, std::filesystem::last_write_time (UiTest::pathOf (first)));
    EXPECT_EQ (f.panel.shownTitle, "CONTEXT-SENSITIVE HELP SYSTEM");
    f.panel.updateHelp (nowhere, false);
    // The new title shows only at the next update, which reads the current key's entry afresh.
    EXPECT_EQ (f.panel.shownTitle, "DROPPED");
}

TEST (HelpPanelDrop, KeysTheEmbeddedDocumentLacksHaveNoValueBox)
{
    UiTest::TempFiles temp;
    HelpFixture f;

    const auto file = temp.write (helpDocument (entry ("Mystery Knob", "MYSTERY", R"(, "vis_parent": "sliderMix", "units": "%")")
                                                + ", " + entry ("sliderMix", "MIX", R"(, "units": "%", "places": 1)"),
                                                R"("Tool Tip Font Size": 20,)"));
    ASSERT_TRUE (f.panel.loadFromFiles ({ file.getFullPathName() }));
    // Value boxes are made for the embedded document's keys alone, so the dropped "Mystery Knob"
    // has none despite its units.
    EXPECT_EQ (f.panel.tooltips.size(), 61u) << "the boxes are those of the embedded document";
    EXPECT_FLOAT_EQ (f.panel.tooltipFont->getHeight(), 20.0f);
    EXPECT_FLOAT_EQ (f.panel.tooltips.at ("sliderMix")->font->getHeight(), 20.0f);

    f.knobs.at ("sliderMix")->setValue (25.0);
    EXPECT_EQ (f.keyAt (f.over ("sliderMix")), "sliderMix");
    // The dropped sliderMix entry asks for one place, so 25 prints as "25.0 %" where the embedded
    // entry would print "25 %".
    EXPECT_EQ (f.panel.tooltips.at ("sliderMix")->text, "25.0 %");

    f.panel.setForcedKey ("Mystery Knob");
    EXPECT_EQ (f.keyAt (nowhere), "Mystery Knob");
    EXPECT_EQ (f.panel.shownTitle, "MYSTERY");
    EXPECT_TRUE (f.visibleTooltips().empty());

    // A forced key that no entry has shows an empty panel and no value.
    f.panel.setForcedKey ("Cart Select-NOTHING");
    EXPECT_EQ (f.keyAt (nowhere), "Cart Select-NOTHING");
    EXPECT_TRUE (f.panel.shownTitle.isEmpty() && f.panel.shownText.isEmpty());
}

TEST (HelpPanelDrop, WatchedFileReloadsWhileShownAndSurvivesDeletion)
{
    UiTest::TempFiles temp;
    HelpFixture f;
    const auto file = temp.write (helpDocument (entry ("Default", "FIRST")));
    ASSERT_TRUE (f.panel.loadFromFiles ({ file.getFullPathName() }));

    // Hidden: the file is not looked at.
    f.panel.setVisible (false);
    file.replaceWithText (helpDocument (entry ("Default", "SECOND"), R"("Tool Tip Font Size": 16,)"));
    // The write time is moved, so the timer sees a change even if the file was rewritten within
    // the same clock tick.
    UiTest::shiftWriteTime (file, std::chrono::seconds (10));
    // Called directly instead of waiting on the timer; while the panel is hidden it does not look
    // at the file.
    f.panel.timerCallback();
    EXPECT_EQ (f.panel.entries.at ("Default").title, "FIRST");

    f.panel.setVisible (true);
    // Shown again, the next tick rereads the file, takes its font size 16, and stores the new
    // write time.
    f.panel.timerCallback();
    EXPECT_EQ (f.panel.entries.at ("Default").title, "SECOND");
    EXPECT_FLOAT_EQ (f.panel.tooltipFont->getHeight(), 16.0f);
    EXPECT_EQ (f.storage->helpFile->lastWriteTime, std::filesystem::last_write_time (UiTest::pathOf (file)));

    // Same time: not read again. An older time counts as a change.
    file.replaceWithText (helpDocument (entry ("Default", "THIRD")));
    // The text changed but the time was set back to the stored one, so the file is not reread:
    // only the time is compared.
    std::filesystem::last_write_time (UiTest::pathOf (file), f.storage->helpFile->lastWriteTime);
    f.panel.timerCallback();
    EXPECT_EQ (f.panel.entries.at ("Default").title, "SECOND");
    // Sixty seconds earlier than the stored time still differs, so the file is read.
    UiTest::shiftWriteTime (file, std::chrono::seconds (-60));
    f.panel.timerCallback();
    EXPECT_EQ (f.panel.entries.at ("Default").title, "THIRD");

    // Deleted: the document in force stays and the timer goes on; a file that comes back is read.
    ASSERT_TRUE (file.deleteFile());
    // A missing file neither throws nor drops the watch, and the entries read last stay.
    EXPECT_NO_THROW (f.panel.timerCallback());
    EXPECT_EQ (f.panel.entries.at ("Default").title, "THIRD");
    ASSERT_NE (f.storage->helpFile, nullptr);

    file.replaceWithText (helpDocument (entry ("Default", "BACK")));
    // Back with a new time, the file is read as before.
    UiTest::shiftWriteTime (file, std::chrono::seconds (20));
    f.panel.timerCallback();
    EXPECT_EQ (f.panel.entries.at ("Default").title, "BACK");

    // A reloaded document that fails part-way keeps what it read: there is no fallback.
    file.replaceWithText (helpDocument (entry ("Default", "PART") + R"(, "zz": { "title": 1 })"));
    UiTest::shiftWriteTime (file, std::chrono::seconds (30));
    f.panel.timerCallback();
    EXPECT_EQ (keysOf (f.panel), (std::vector<std::string> { "Default", "zz" }));
}

TEST (HelpPanelDrop, NewPanelStartsFromTheEmbeddedDocument)
{
    UiTest::TempFiles temp;
    auto storage = std::make_shared<InstanceStorage>();
    const auto file = temp.write (helpDocument (entry ("Default", "DROPPED")));

    {
        // The panel goes out of scope at once, leaving only the watch in the shared storage.
        HelpPanel first { storage };
        ASSERT_TRUE (first.loadFromFiles ({ file.getFullPathName() }));
    }

    ASSERT_NE (storage->helpFile, nullptr) << "the watch outlives the panel";

    HelpPanel second { storage };
    // Shown, since a hidden panel does not check the file at all.
    second.setVisible (true);
    second.timerCallback();
    // The new panel starts from the embedded document; the file's time matches the stored one, so
    // it is not read.
    EXPECT_EQ (second.entries.size(), 61u) << "an unchanged file is not read again";

    // A new time makes the next tick read the dropped document.
    UiTest::shiftWriteTime (file, std::chrono::seconds (10));
    second.timerCallback();
    EXPECT_EQ (second.entries.at ("Default").title, "DROPPED");
}

//==============================================================================
TEST (HelpPanelPaint, ValueBoxAndHelpTextAreDrawn)
{
    HelpFixture f;
    // At one place in ms this value prints "1.0 ms" in the box.
    f.knobs.at ("Time Slider")->setValue (1.0);
    f.keyAt (f.over ("Time Slider"));

    // Renders root with its children at scale 1, so pixel positions match component coordinates.
    const auto snapshot = f.root.createComponentSnapshot (f.root.getLocalBounds(), true, 1.0f);
    const auto box = f.panel.tooltips.at ("Time Slider")->getBounds();

    // The box's grey fills its middle except where the white digits are drawn.
    int grey = 0, light = 0;

    // Two pixels in from the top and bottom and three from the sides, to stay inside any edge of
    // the box.
    for (int y = box.getY() + 2; y < box.getBottom() - 2; ++y)
    {
        for (int x = box.getX() + 3; x < box.getRight() - 3; ++x)
        {
            const auto pixel = snapshot.getPixelAt (x, y);
            grey += pixel == juce::Colour (57, 57, 57) ? 1 : 0;
            light += pixel.getBrightness() > 0.6f ? 1 : 0;
        }
    }

    // More than half of the box's whole area must be exactly the expected grey, and more than ten
    // bright pixels stand for the drawn digits.
    EXPECT_GT (grey, box.getWidth() * box.getHeight() / 2);
    EXPECT_GT (light, 10);

    // Title and text are drawn in their boxes: an entry-less key leaves both blank.
    const auto darkPixels = [&f] (const juce::Component& area)
    {
        // A fresh snapshot each call, so the count reflects whatever key the panel shows at that
        // moment.
        const auto image = f.root.createComponentSnapshot (f.root.getLocalBounds(), true, 1.0f);
        int dark = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                dark += image.getPixelAt (x, y).getBrightness() < 0.3f ? 1 : 0;

        return dark;
    };

    // Measured while the time knob's title and text are shown.
    const auto titleShown = darkPixels (f.panel.paramNameBox);
    const auto textShown = darkPixels (f.panel.textBox);
    // A forced key with no entry leaves title and text empty.
    f.panel.setForcedKey ("Cart Select-NOTHING");
    f.keyAt (nowhere);
    // The dark counts must fall by more than 50 in the title box and more than 100 in the text box
    // once both are blank.
    EXPECT_GT (titleShown, darkPixels (f.panel.paramNameBox) + 50);
    EXPECT_GT (textShown, darkPixels (f.panel.textBox) + 100);
}
