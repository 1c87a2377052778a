// The skin layout: parsing of LAYOUT documents, placement of a component tree by
// component ID, dropped documents and their hot reload.

#include "engine/WobblecrankAudioProcessor.h"
#include "ui/DynamicallyDrawnKnob.h"
#include "ui/GrelkImageButton.h"
#include "ui/Layout.h"
#include "ui/ResourceRegistry.h"
#include "ui/TextureKnob.h"

#include "UiTestHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
    // Derives from Signals::Trackable so it can be the target of the layout's changed signal;
    // count lets each test assert how many times that signal fired.
    struct ChangeCounter : public Signals::Trackable
    {
        void layoutChanged() { ++count; }
        int count = 0;
    };

    // Every Layout in these tests is built with a fresh InstanceStorage, and the counter is
    // connected in the constructor, so every later parse or load is counted.
    struct LayoutFixture
    {
        LayoutFixture() { layout.changed.connect (&counter, &ChangeCounter::layoutChanged); }

        // True when the document is in force (it carries the marker constant).
        bool parses (const std::string& document)
        {
            // The return value of parse is not used. Success is judged by the MARK constant
            // instead: a failed document falls back to the embedded layout, where getConstant
            // ("MARK") reads 0.
            layout.parse (document);
            return layout.getConstant ("MARK") == 1;
        }

        // Declared before layout on purpose. Members are initialised in declaration order, so
        // storage already holds its InstanceStorage when layout's initialiser copies it.
        std::shared_ptr<InstanceStorage> storage = std::make_shared<InstanceStorage>();
        Layout layout { storage };
        ChangeCounter counter;
    };

    // Builds the Constants member with the four values every accepted test document carries. extra
    // is spliced in before the closing brace, so it must begin with a comma, as in ", \"BIG\": 1".
    std::string constants (const std::string& extra = {})
    {
        return R"("Constants": { "MARK": 1, "UI WIDTH": 800, "UI HEIGHT": 600, "UI BORING HEIGHT": 61)" + extra + " }";
    }

    // Wraps a components fragment and optional extra constants into a full LAYOUT document.
    // document ("") yields an empty Components object.
    std::string document (const std::string& components, const std::string& extraConstants = {})
    {
        return "{ \"FileType\": \"LAYOUT\", " + constants (extraConstants) + ", \"Components\": { " + components + " } }";
    }

    // Formats one rectangle object. For example, rect (1, 2, 3, 4) gives { "x": 1, "y": 2, "w": 3,
    // "h": 4 }.
    std::string rect (int x, int y, int w, int h)
    {
        return "{ \"x\": " + std::to_string (x) + ", \"y\": " + std::to_string (y)
             + ", \"w\": " + std::to_string (w) + ", \"h\": " + std::to_string (h) + " }";
    }

    // Returns an entry whose leaf with bounds lies depth levels down, each level a "children"
    // object holding one child "c". nested (0) is the bare leaf; nested (2) is
    // children→c→children→c→leaf.
    std::string nested (int depth)
    {
        std::string entry = R"({ "bounds": { "x": 0, "y": 0, "w": 1, "h": 1 } })";

        for (int i = 0; i < depth; ++i)
            entry = R"({ "children": { "c": )" + entry + " } }";

        return entry;
    }
}

// Each case is parsed in its own fixture, so a fallback left by one case cannot affect the next.
TEST (LayoutParse, DocumentsThatFailAndDocumentsThatAreInForce)
{
    // The table covers the limits the parser enforces. A window of 100 wide and 4000 tall is
    // accepted, but 99 wide, 4001 tall or a negative width is not. Constants must fit an int, so
    // 2147483647 passes while 2147483648 and -3.0e9 fail. A depth of 64 nested children passes and
    // 65 fails. Entries under Components that are not objects, and unknown members, are skipped
    // without failing the document.
    const struct { const char* what; std::string document; bool inForce; } cases[] {
        { "complete", document (R"("A": { "bounds": )" + rect (1, 2, 3, 4) + " }"), true },
        { "no Components", "{ " + constants() + " }", true },
        { "entry that is not an object", document (R"("A": 5, "B": [1, 2])"), true },
        { "unknown members and roles", document (R"("A": { "colour": "red", "assets": { "sound": "x.wav" } })"), true },
        { "smallest and largest window", R"({ "Constants": { "MARK": 1, "UI WIDTH": 100, "UI HEIGHT": 4000, "UI BORING HEIGHT": 0 } })", true },
        { "largest int", document ("", R"(, "BIG": 2147483647, "SMALL": -2147483648)"), true },
        { "not JSON", "{ \"Constants\": ", false },
        { "not an object", "[1, 2, 3]", false },
        { "no Constants", R"({ "Components": {} })", false },
        { "no UI BORING HEIGHT", R"({ "Constants": { "MARK": 1, "UI WIDTH": 800, "UI HEIGHT": 600 } })", false },
        { "UI BORING HEIGHT not numeric", R"({ "Constants": { "MARK": 1, "UI WIDTH": 800, "UI HEIGHT": 600, "UI BORING HEIGHT": "61" } })", false },
        { "window too narrow", R"({ "Constants": { "MARK": 1, "UI WIDTH": 99, "UI HEIGHT": 600, "UI BORING HEIGHT": 61 } })", false },
        { "window too tall", R"({ "Constants": { "MARK": 1, "UI WIDTH": 800, "UI HEIGHT": 4001, "UI BORING HEIGHT": 61 } })", false },
        { "negative window", R"({ "Constants": { "MARK": 1, "UI WIDTH": -800, "UI HEIGHT": 600, "UI BORING HEIGHT": 61 } })", false },
        { "constant beyond int", document ("", R"(, "BIG": 2147483648)"), false },
        { "fraction beyond int", document ("", R"(, "BIG": -3.0e9)"), false },
        { "constant null", document ("", R"(, "NOTHING": null)"), false },
        { "Components not an object", "{ " + constants() + R"(, "Components": [] })", false },
        { "y as a string", document (R"("A": { "bounds": { "x": 1, "y": "2", "w": 3, "h": 4 } })"), false },
        { "missing h", document (R"("A": { "hitbox": { "x": 1, "y": 2, "w": 3 } })"), false },
        { "rectangle as array", document (R"("A": { "hover": [1, 2, 3, 4] })"), false },
        { "asset name not a string", document (R"("A": { "assets": { "image": 3 } })"), false },
        { "children not an object", document (R"("A": { "children": [] })"), false },
        { "handle offset not numeric", document (R"("A": { "handle offset": "3" })"), false },
        { "children nested 64 deep", document ("\"A\": " + nested (64)), true },
        { "children nested 65 deep", document ("\"A\": " + nested (65)), false },
    };

    for (const auto& c : cases)
    {
        LayoutFixture fixture;
        // Zeroed after construction, so only the emissions from this parse are counted.
        fixture.counter.count = 0;
        EXPECT_EQ (fixture.parses (c.document), c.inForce) << c.what;
        EXPECT_EQ (fixture.counter.count, c.inForce ? 1 : 2) << c.what << ": a failure emits once more for the fallback";

        // A failed document leaves nothing of itself behind: the embedded layout is in force.
        if (! c.inForce)
        {
            EXPECT_EQ (fixture.layout.bounds.count ("A"), 0u) << c.what;
            // 730 is the embedded document's width, the same value checked in the
            // EmbeddedDocumentGivesTheWindowAndPickerSizes test.
            EXPECT_EQ (fixture.layout.uiWidth, 730) << c.what;
            EXPECT_EQ (fixture.layout.hitboxes.count ("sliderMix"), 1u) << c.what;
        }
    }
}

// Fractions are truncated toward zero and booleans read as 1 or 0, both in rectangles and in
// constants.
TEST (LayoutParse, NumbersTruncateTowardZeroAndBooleansCount)
{
    LayoutFixture fixture;
    ASSERT_TRUE (fixture.parses (document (R"("A": { "bounds": { "x": 10.9, "y": -3.7, "w": true, "h": false } })",
                                           R"(, "FRACTION": 7.99, "YES": true, "NO": false, "NEGATIVE": -2.5)")));

    // 10.9 becomes 10 and -3.7 becomes -3, while w: true gives 1 and h: false gives 0.
    EXPECT_EQ (fixture.layout.bounds.at ("A"), juce::Rectangle<int> (10, -3, 1, 0));
    EXPECT_EQ (fixture.layout.getConstant ("FRACTION"), 7);
    EXPECT_EQ (fixture.layout.getConstant ("YES"), 1);
    EXPECT_EQ (fixture.layout.getConstant ("NO"), 0);
    // -2.5 truncates to -2, not -3: the rounding is toward zero, not down.
    EXPECT_EQ (fixture.layout.getConstant ("NEGATIVE"), -2);
    // The window size is both readable as a constant and copied into uiWidth and uiHeight.
    EXPECT_EQ (fixture.layout.getConstant ("UI WIDTH"), 800);
    EXPECT_EQ (fixture.layout.getConstant ("NO SUCH CONSTANT"), 0);
    EXPECT_EQ (fixture.layout.uiWidth, 800);
    EXPECT_EQ (fixture.layout.uiHeight, 600);
}

TEST (LayoutParse, HitBoxAndHoverDefaultToTheBoundsOnlyWhenThereAreBounds)
{
    LayoutFixture fixture;
    // "Knob" gives an explicit hitbox that differs from its bounds. Its assets include a role the
    // parser does not know ("other"), which is still stored.
    ASSERT_TRUE (fixture.parses (document ("\"Plain\": { \"bounds\": " + rect (1, 2, 3, 4) + " }, "
                                           "\"HoverOnly\": { \"hover\": " + rect (5, 6, 7, 8) + " }, "
                                           "\"Knob\": { \"bounds\": " + rect (667, 7, 44, 44) + ", \"hitbox\": " + rect (657, 6, 55, 61)
                                           + ", \"assets\": { \"filmstrip\": \"strip.png\", \"other\": \"x.png\" } }")));
    const auto& l = fixture.layout;

    EXPECT_EQ (l.hitboxes.at ("Plain"), juce::Rectangle<int> (1, 2, 3, 4));
    EXPECT_EQ (l.hoverRegions.at ("Plain"), juce::Rectangle<int> (1, 2, 3, 4));
    EXPECT_EQ (l.hoverRegions.at ("HoverOnly"), juce::Rectangle<int> (5, 6, 7, 8));
    // Adding the two counts shows that a hover-only entry created neither a bounds entry nor a
    // hitbox entry.
    EXPECT_EQ (l.bounds.count ("HoverOnly") + l.hitboxes.count ("HoverOnly"), 0u);
    EXPECT_EQ (l.hitboxes.at ("Knob"), juce::Rectangle<int> (657, 6, 55, 61));
    // Hover falls back to the bounds, not to the explicit hitbox, when it is not given.
    EXPECT_EQ (l.hoverRegions.at ("Knob"), juce::Rectangle<int> (667, 7, 44, 44));
    EXPECT_EQ (l.assets.at ("Knob").at ("filmstrip"), "strip.png");
    EXPECT_EQ (l.assets.at ("Knob").at ("other"), "x.png");
}

TEST (LayoutParse, SortedOrderDecidesAndTheFirstDefinitionWins)
{
    // "Cart1" sorts before "Cart1-Mini Label", so the child defined under "Cart1" comes
    // first and claims the name with its bounds, children and all. "Panel" defines its
    // child without bounds, which does not claim it: the later top-level entry overwrites.
    LayoutFixture fixture;
    // Child names are joined to their parent with a hyphen, so "Cart1" with child "Mini Label"
    // produces "Cart1-Mini Label" and collides with the top-level entry of that name. A handle
    // offset of 5.5 becomes the constant "<name> handle offset", truncated to 5.
    ASSERT_TRUE (fixture.parses (document (
        "\"Cart1-Mini Label\": { \"bounds\": " + rect (9, 9, 9, 9) + ", \"hitbox\": " + rect (0, 0, 50, 50)
            + ", \"handle offset\": 5.5, \"children\": { \"Deep\": { \"bounds\": " + rect (8, 8, 8, 8) + " } } }, "
        "\"Cart1\": { \"bounds\": " + rect (301, 23, 324, 178) + ", \"handle offset\": 3"
            + ", \"children\": { \"Mini Label\": { \"bounds\": " + rect (35, 12, 108, 55) + " } } }, "
        "\"Panel-X\": { \"bounds\": " + rect (4, 4, 4, 4) + " }, "
        "\"Panel\": { \"children\": { \"X\": { \"hitbox\": " + rect (1, 1, 1, 1) + ", \"assets\": { \"image\": \"a.png\" } } } }",
        R"(, "Cart1 handle offset": 99)")));
    const auto& l = fixture.layout;

    // The bounds come from Cart1's child, not from the top-level (9, 9, 9, 9).
    EXPECT_EQ (l.bounds.at ("Cart1-Mini Label"), juce::Rectangle<int> (35, 12, 108, 55));
    // The top-level hitbox (0, 0, 50, 50) is lost too: the winning child has no hitbox, so its
    // hitbox defaults to its bounds.
    EXPECT_EQ (l.hitboxes.at ("Cart1-Mini Label"), juce::Rectangle<int> (35, 12, 108, 55));
    EXPECT_EQ (l.bounds.count ("Cart1-Mini Label-Deep"), 0u) << "the ignored entry's children are ignored too";
    EXPECT_EQ (fixture.layout.getConstant ("Cart1-Mini Label handle offset"), 5) << "stored even for an ignored entry";
    EXPECT_EQ (fixture.layout.getConstant ("Cart1 handle offset"), 3) << "replaces the constant of that name";

    // "Panel" sorts before "Panel-X". Panel's child X therefore first records a hitbox and an
    // image. The later top-level entry's bounds then replace that hitbox with the bounds default,
    // while the image asset from the child remains.
    EXPECT_EQ (l.bounds.at ("Panel-X"), juce::Rectangle<int> (4, 4, 4, 4));
    EXPECT_EQ (l.hitboxes.at ("Panel-X"), juce::Rectangle<int> (4, 4, 4, 4));
    EXPECT_EQ (l.assets.at ("Panel-X").at ("image"), "a.png");
    EXPECT_EQ (Layout::joinNames ("Cart2", "ARange"), "Cart2-ARange");
}

// A second parse rebuilds the maps and constants instead of merging with the first. Entry A and
// constant EXTRA from the earlier document disappear.
TEST (LayoutParse, EveryParseStartsFromEmptyMaps)
{
    LayoutFixture fixture;
    ASSERT_TRUE (fixture.parses (document ("\"A\": { \"bounds\": " + rect (1, 2, 3, 4) + " }", R"(, "EXTRA": 4)")));
    ASSERT_TRUE (fixture.parses ("{ " + constants() + " }"));

    EXPECT_EQ (fixture.layout.bounds.count ("A"), 0u);
    EXPECT_EQ (fixture.layout.getConstant ("EXTRA"), 0);
}

TEST (LayoutParse, EmbeddedDocumentGivesTheWindowAndPickerSizes)
{
    // No parse has been made, so a newly built Layout already has the embedded document in force.
    LayoutFixture fixture;
    auto& l = fixture.layout;

    EXPECT_EQ (l.uiWidth, 730);
    EXPECT_EQ (l.uiHeight, 757);

    const std::pair<const char*, int> expected[] {
        { "UI BORING HEIGHT", 61 }, { "PRESET WIN MIN WIDTH", 277 }, { "PRESET WIN MIN HEIGHT", 664 },
        { "CART WIDTH", 237 }, { "CART HEIGHT", 121 }, { "CART PADDING", 14 }, { "NO SUCH CONSTANT", 0 },
    };

    for (const auto& [name, value] : expected)
        EXPECT_EQ (l.getConstant (name), value) << name;

    // Nested entries are stored under their joined name, for example "Cart2" plus "ARange".
    EXPECT_EQ (l.bounds.at ("Cart2-ARange"), juce::Rectangle<int> (27, 79, 72, 72));
    EXPECT_EQ (l.hitboxes.at ("Cart3-Cart Eject"), juce::Rectangle<int> (14, 15, 14, 14));
    EXPECT_EQ (l.hoverRegions.at ("Help Hover Cart1 ABC"), juce::Rectangle<int> (7, 67, 310, 104));
    // A help hover entry defines only a hover region, so it gets no bounds.
    EXPECT_EQ (l.bounds.count ("Help Hover Cart1 ABC"), 0u);
}

//==============================================================================
namespace
{
    // A small component tree whose IDs match the names used in the document. The children of panel
    // ("Cart1") are looked up by their own short IDs, and image gets bounds of its own to show
    // that an unnamed component is left in place.
    struct Tree
    {
        Tree()
        {
            root.addAndMakeVisible (knob);
            knob.setComponentID ("sliderMix");
            root.addAndMakeVisible (button);
            button.setComponentID ("Signal Flow LeftRight");
            root.addAndMakeVisible (image);
            image.setComponentID ("Plain");
            image.setBounds (3, 4, 5, 6);
            root.addAndMakeVisible (panel);
            panel.setComponentID ("Cart1");
            panel.addAndMakeVisible (macro);
            macro.setComponentID ("ARange");
            panel.addAndMakeVisible (solo);
            solo.setComponentID ("Cart Solo");
        }

        // processor comes first among the members because knob and macro take its parameters in
        // their initialisers.
        WobblecrankAudioProcessor processor;
        juce::Component root, panel;
        TextureKnob knob { processor.mixParam, 100.0f, 0.01f };
        GrelkImageButton button { juce::String() }, solo { juce::String() };
        juce::ImageComponent image;
        DynamicallyDrawnKnob macro { processor.macroParam (0, 0), 50.0f, 0.1f };
    };
}

TEST (LayoutApply, HitBoxesEncloseBoundsOrLeaveThePlacementAlone)
{
    LayoutFixture fixture;
    ASSERT_TRUE (fixture.parses (document (
        "\"sliderMix\": { \"bounds\": " + rect (667, 7, 44, 44) + ", \"hitbox\": " + rect (657, 6, 55, 61) + " }, "
        "\"Signal Flow LeftRight\": { \"bounds\": " + rect (439, 194, 44, 46) + ", \"hitbox\": " + rect (114, 196, 40, 42) + " }, "
        "\"Cart1\": { \"bounds\": " + rect (301, 23, 324, 178) + ", \"children\": { "
            "\"ARange\": { \"bounds\": " + rect (27, 79, 72, 72) + ", \"hitbox\": " + rect (20, 70, 90, 90) + " }, "
            "\"Cart Solo\": { \"bounds\": " + rect (16, 35, 10, 10) + ", \"hitbox\": " + rect (12, 31, 18, 18) + " } } }")));

    Tree tree;
    // With true as the second argument, the root is sized from UI WIDTH and UI HEIGHT (800 × 600
    // here).
    fixture.layout.applyTo (&tree.root, true, {});

    EXPECT_EQ (tree.root.getBounds(), juce::Rectangle<int> (0, 0, 800, 600));
    // The hitbox encloses the bounds, so the knob is placed at the hitbox. drawOffset records
    // where the bounds sit inside it: 667 − 657 = 10 and 7 − 6 = 1.
    EXPECT_EQ (tree.knob.getBounds(), juce::Rectangle<int> (657, 6, 55, 61));
    EXPECT_EQ (tree.knob.drawOffset, juce::Point<int> (10, 1));

    EXPECT_EQ (tree.button.getBounds(), juce::Rectangle<int> (439, 194, 44, 46));
    EXPECT_EQ (tree.button.hitbox, juce::Rectangle<int> (114, 196, 40, 42)) << "given even when it does not enclose";

    EXPECT_EQ (tree.panel.getBounds(), juce::Rectangle<int> (301, 23, 324, 178));
    // Child rectangles are relative to the panel. The hitbox (20, 70, 90, 90) encloses the bounds
    // (27, 79, 72, 72), so the offset is 27 − 20 = 7 and 79 − 70 = 9.
    EXPECT_EQ (tree.macro.getBounds(), juce::Rectangle<int> (20, 70, 90, 90));
    EXPECT_EQ (tree.macro.drawOffset, juce::Point<int> (7, 9));
    // A button whose hitbox encloses its bounds is placed at the hitbox, and its hitbox field is
    // set to that same rectangle.
    EXPECT_EQ (tree.solo.getBounds(), juce::Rectangle<int> (12, 31, 18, 18));
    EXPECT_EQ (tree.solo.hitbox, juce::Rectangle<int> (12, 31, 18, 18));

    EXPECT_EQ (tree.image.getBounds(), juce::Rectangle<int> (3, 4, 5, 6)) << "not in the document: keeps its bounds";

    // Without setRootSize the root keeps its size; a knob no longer named loses its offset.
    tree.root.setSize (10, 10);
    // This document names no components, so the next applyTo finds nothing to place.
    ASSERT_TRUE (fixture.parses ("{ " + constants() + " }"));
    fixture.layout.applyTo (&tree.root, false, {});
    EXPECT_EQ (tree.root.getBounds(), juce::Rectangle<int> (0, 0, 10, 10));
    // The knob is not named in the new document, so it keeps the bounds it was given earlier.
    EXPECT_EQ (tree.knob.getBounds(), juce::Rectangle<int> (657, 6, 55, 61));
    EXPECT_EQ (tree.knob.drawOffset, juce::Point<int> (0, 0));

    // A null root must be accepted; the test only requires that the call returns.
    fixture.layout.applyTo (nullptr, true, {});
}

// Asset names the resource registry cannot resolve must not clear or replace what a component
// already shows.
TEST (LayoutApply, AssetsThatTheRegistryLacksLeaveTheImagesAlone)
{
    LayoutFixture fixture;
    ASSERT_TRUE (fixture.parses (document (
        R"("sliderMix": { "assets": { "filmstrip": "no_such_strip.png" } }, )"
        R"("Signal Flow LeftRight": { "assets": { "unset": "no_such_off.png", "set": "no_such_on.png" } }, )"
        R"("Plain": { "assets": { "image": "no_such_picture.png" } })")));

    Tree tree;
    // picture is installed beforehand so the test can tell whether applyTo replaced it.
    juce::Image picture (juce::Image::ARGB, 6, 7, true);
    tree.image.setImage (picture);
    // Under JUCE's ImageButton::setImages, picture becomes the normal image and the over and down
    // images are left empty.
    tree.button.setImages (false, false, true, picture, 1.0f, {}, {}, 1.0f, {}, {}, 1.0f, {});

    fixture.layout.applyTo (&tree.root, true, {});

    // The filmstrip is not applied in part: the knob keeps an invalid strip and a frame count of
    // 0.
    EXPECT_FALSE (tree.knob.filmstrip.isValid());
    EXPECT_EQ (tree.knob.frameCount, 0);
    EXPECT_EQ (tree.image.getImage(), picture);
    EXPECT_EQ (tree.button.getNormalImage(), picture);
}

TEST (LayoutApply, EmbeddedLayoutPlacesTheMainKnobsAtTheirHitBoxes)
{
    WobblecrankAudioProcessor processor;
    LayoutFixture fixture;
    juce::Component editor;

    const struct { const char* id; juce::Rectangle<int> hitbox; juce::Point<int> offset; } knobs[] {
        { "sliderMix",       { 657, 6, 55, 61 },   { 10, 1 } },
        { "sliderOutGain",   { 657, 174, 55, 54 }, { 11, 0 } },
        { "sliderInputGain", { 657, 88, 55, 59 },  { 11, 1 } },
        { "Filter Slider",   { 657, 334, 55, 47 }, { 11, 1 } },
        { "Time Slider",     { 657, 497, 55, 54 }, { 10, 9 } },
        { "Feed Slider",     { 657, 416, 55, 49 }, { 11, 4 } },
        { "Drive Slider",    { 657, 578, 55, 53 }, { 10, 9 } },
    };

    std::vector<std::unique_ptr<TextureKnob>> created;

    for (const auto& k : knobs)
    {
        // Every knob is bound to the same parameter; placement goes only by component ID.
        created.push_back (std::make_unique<TextureKnob> (processor.mixParam, 100.0f, 0.01f));
        created.back()->setComponentID (k.id);
        editor.addAndMakeVisible (*created.back());
    }

    GrelkImageButton leftRight { juce::String() };
    leftRight.setComponentID ("Signal Flow LeftRight");
    editor.addAndMakeVisible (leftRight);

    juce::Component helpPanel;
    juce::ImageComponent helpBackground;
    helpPanel.setComponentID ("Help Panel");
    helpBackground.setComponentID ("Background");
    helpPanel.addAndMakeVisible (helpBackground);
    editor.addAndMakeVisible (helpPanel);

    fixture.layout.applyTo (&editor, true, {});
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 730, 757));

    // Each main knob is placed at its embedded hitbox with the matching offset, and receives a
    // filmstrip of 91 frames, each 44 × 44, stacked vertically. That makes the strip 44 × 91 =
    // 4004 pixels tall.
    for (size_t i = 0; i < created.size(); ++i)
    {
        const auto& knob = *created[i];
        EXPECT_EQ (knob.getBounds(), knobs[i].hitbox) << knobs[i].id;
        EXPECT_EQ (knob.drawOffset, knobs[i].offset) << knobs[i].id;
        EXPECT_EQ (knob.frameCount, 91) << knobs[i].id;
        EXPECT_EQ (knob.frameWidth, 44) << knobs[i].id;
        EXPECT_EQ (knob.frameHeight, 44) << knobs[i].id;
        EXPECT_EQ (knob.filmstrip.getHeight(), 44 * 91) << knobs[i].id;
    }

    // Its hit box lies elsewhere: placed at its bounds, the hit box handed over anyway.
    EXPECT_EQ (leftRight.getBounds(), juce::Rectangle<int> (439, 194, 44, 46));
    EXPECT_EQ (leftRight.hitbox, juce::Rectangle<int> (114, 196, 40, 42));

    // The help panel and its nested background are placed from the embedded document, and the
    // background's image comes from its asset.
    EXPECT_EQ (helpPanel.getBounds(), juce::Rectangle<int> (0, 0, 730, 664));
    EXPECT_EQ (helpBackground.getBounds(), juce::Rectangle<int> (0, 442, 277, 222));
    EXPECT_EQ (helpBackground.getImage().getBounds(), juce::Rectangle<int> (0, 0, 277, 222)) << "\"help_back.png\"";
}

// Button assets replace its images. The button keeps the position from its bounds but takes the
// size of the "unset" image, so the 100 × 100 in the document is not used.
TEST (LayoutApply, ButtonAssetsReplaceTheImagesAndSizeTheButton)
{
    LayoutFixture fixture;
    ASSERT_TRUE (fixture.parses (document (
        R"("Knob Button": { "bounds": { "x": 5, "y": 6, "w": 100, "h": 100 }, )"
        R"("assets": { "unset": "help_off.png", "set": "help_on.png" } })")));

    juce::Component root;
    GrelkImageButton button { juce::String() };
    button.setComponentID ("Knob Button");
    root.addAndMakeVisible (button);
    fixture.layout.applyTo (&root, true, {});

    // The registry holds help_off.png under the resource name help_off_png.
    const auto off = getImageByResourceName ("help_off_png");
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (5, 6, off.getWidth(), off.getHeight()));
    EXPECT_EQ (button.getNormalImage(), off);
    EXPECT_EQ (button.getOverImage(), off) << "a missing \"over\" takes \"unset\"";
    EXPECT_EQ (button.getDownImage(), getImageByResourceName ("help_on_png"));
}

//==============================================================================
namespace
{
    using UiTest::TempFiles;
    using UiTest::pathOf;
    using UiTest::shiftWriteTime;

    // A minimal accepted LAYOUT document whose width shows which file is in force. It starts
    // directly with "{", with no leading blank.
    std::string sizedDocument (int width)
    {
        return R"({ "FileType": "LAYOUT", "Constants": { "MARK": 1, "UI WIDTH": )" + std::to_string (width)
             + R"(, "UI HEIGHT": 600, "UI BORING HEIGHT": 61 } })";
    }
}

TEST (LayoutDrop, OnlyAFirstFileThatIsALayoutDocumentIsTaken)
{
    TempFiles temp;
    // good is always passed second, so each case also shows that a valid later file in the same
    // drop is never considered.
    const auto good = temp.write (sizedDocument (800));

    // FileType must be the exact string "LAYOUT". The case with a blank before the brace shows
    // that the first character of the file must be "{".
    const struct { const char* what; std::string text; bool taken; } cases[] {
        { "layout", sizedDocument (800), true },
        { "blank before the brace", " " + sizedDocument (800), false },
        { "empty", "", false },
        { "not JSON", "{ FileType: LAYOUT }", false },
        { "help document", R"({ "FileType": "HELP", "Constants": {} })", false },
        { "no FileType", R"({ "Constants": { "UI WIDTH": 800, "UI HEIGHT": 600, "UI BORING HEIGHT": 61 } })", false },
        { "FileType not a string", R"({ "FileType": 1 })", false },
        { "lower-case FileType", R"({ "FileType": "layout" })", false },
    };

    for (const auto& c : cases)
    {
        LayoutFixture fixture;
        const auto file = temp.write (c.text);
        // loadFromFiles returns true only when the first file is taken. The storage records a
        // watched layoutFile only in that case.
        EXPECT_EQ (fixture.layout.loadFromFiles ({ file.getFullPathName(), good.getFullPathName() }), c.taken) << c.what;
        EXPECT_EQ (fixture.storage->layoutFile != nullptr, c.taken) << c.what;
        EXPECT_EQ (fixture.layout.getConstant ("MARK") == 1, c.taken) << c.what;
    }

    LayoutFixture fixture;
    // An empty list, an empty path, a relative path and a path that does not exist are all
    // refused, and no file is recorded.
    EXPECT_FALSE (fixture.layout.loadFromFiles ({}));
    EXPECT_FALSE (fixture.layout.loadFromFiles ({ "" }));
    EXPECT_FALSE (fixture.layout.loadFromFiles ({ "relative/layout.json" }));
    EXPECT_FALSE (fixture.layout.loadFromFiles ({ good.getSiblingFile ("no_such_layout.json").getFullPathName() }));
    EXPECT_EQ (fixture.storage->layoutFile, nullptr);
}

TEST (LayoutDrop, TakenDocumentIsWatchedAndReplacesTheEarlierOne)
{
    TempFiles temp;
    const auto first = temp.write (sizedDocument (800));
    const auto second = temp.write (sizedDocument (900));

    LayoutFixture fixture;
    fixture.counter.count = 0;
    // Only the first of the two files is taken; a single successful parse emits changed once.
    ASSERT_TRUE (fixture.layout.loadFromFiles ({ first.getFullPathName(), second.getFullPathName() }));
    EXPECT_EQ (fixture.layout.uiWidth, 800);
    EXPECT_EQ (fixture.counter.count, 1);
    ASSERT_NE (fixture.storage->layoutFile, nullptr);
    EXPECT_EQ (fixture.storage->layoutFile->path, pathOf (first));
    // The path and write time are stored so that timerCallback can later tell whether the file
    // changed.
    EXPECT_EQ (fixture.storage->layoutFile->lastWriteTime, std::filesystem::last_write_time (pathOf (first)));

    // A later drop replaces the watched file and the layout in force.
    ASSERT_TRUE (fixture.layout.loadFromFiles ({ second.getFullPathName() }));
    EXPECT_EQ (fixture.layout.uiWidth, 900);
    EXPECT_EQ (fixture.storage->layoutFile->path, pathOf (second));

    // The right FileType but a document that fails: taken and watched, the fallback in force.
    const auto broken = temp.write (R"({ "FileType": "LAYOUT", "Constants": { "MARK": 1 } })");
    fixture.counter.count = 0;
    // The right FileType is enough for the file to be taken and watched even when the parse fails.
    // The failure then emits changed twice, as it does for a direct parse.
    ASSERT_TRUE (fixture.layout.loadFromFiles ({ broken.getFullPathName() }));
    EXPECT_EQ (fixture.storage->layoutFile->path, pathOf (broken));
    EXPECT_EQ (fixture.layout.getConstant ("MARK"), 0);
    EXPECT_EQ (fixture.counter.count, 2);
}

// timerCallback reparses whenever the file's write time differs from the stored one. The time is
// compared, not the content.
TEST (LayoutDrop, WatchedFileReloadsWheneverItsWriteTimeDiffers)
{
    TempFiles temp;
    const auto file = temp.write (sizedDocument (800));

    LayoutFixture fixture;
    ASSERT_TRUE (fixture.layout.loadFromFiles ({ file.getFullPathName() }));
    fixture.counter.count = 0;

    file.replaceWithText (sizedDocument (900));
    // The write time is reset to the stored value, so the new content alone is not noticed.
    std::filesystem::last_write_time (pathOf (file), fixture.storage->layoutFile->lastWriteTime);
    fixture.layout.timerCallback();
    EXPECT_EQ (fixture.layout.uiWidth, 800) << "same time: not read";
    EXPECT_EQ (fixture.counter.count, 0);

    shiftWriteTime (file, std::chrono::seconds (10));
    fixture.layout.timerCallback();
    EXPECT_EQ (fixture.layout.uiWidth, 900);
    EXPECT_EQ (fixture.counter.count, 1);
    // The stored time is updated after a reload, which is why the next tick (the next call) does
    // nothing.
    EXPECT_EQ (fixture.storage->layoutFile->lastWriteTime, std::filesystem::last_write_time (pathOf (file)));

    fixture.layout.timerCallback();
    EXPECT_EQ (fixture.counter.count, 1);

    shiftWriteTime (file, std::chrono::seconds (5));
    fixture.layout.timerCallback();
    EXPECT_EQ (fixture.counter.count, 2) << "identical content with a new time is parsed again";

    file.replaceWithText (sizedDocument (950));
    shiftWriteTime (file, std::chrono::seconds (-100));
    fixture.layout.timerCallback();
    EXPECT_EQ (fixture.layout.uiWidth, 950) << "an older time counts as well";
    EXPECT_EQ (fixture.counter.count, 3);

    // A vanished file keeps the layout in force and is tried again at the next tick.
    ASSERT_TRUE (file.deleteFile());
    // The file is deleted. The tick must neither throw nor drop the layout, and the file stays
    // watched.
    EXPECT_NO_THROW (fixture.layout.timerCallback());
    EXPECT_EQ (fixture.layout.uiWidth, 950);
    EXPECT_EQ (fixture.counter.count, 3);

    // The recreated file has a new write time, so the next tick reads it.
    file.replaceWithText (sizedDocument (1000));
    fixture.layout.timerCallback();
    EXPECT_EQ (fixture.layout.uiWidth, 1000);
}

// The watched file lives in the shared InstanceStorage and outlives the Layout that loaded it. A
// new Layout still starts from the embedded document and reads that file only once its write time
// changes.
TEST (LayoutDrop, NewLayoutStartsFromTheEmbeddedDocumentUntilTheWatchedFileChanges)
{
    TempFiles temp;
    const auto file = temp.write (sizedDocument (800));
    auto storage = std::make_shared<InstanceStorage>();

    {
        Layout first (storage);
        ASSERT_TRUE (first.loadFromFiles ({ file.getFullPathName() }));
        EXPECT_EQ (first.uiWidth, 800);
    }

    // second shares the storage, so it sees the layoutFile and write time recorded by first.
    Layout second (storage);
    EXPECT_EQ (second.uiWidth, 730);
    // The write time is unchanged from the stored one, so this tick leaves the embedded layout in
    // force.
    second.timerCallback();
    EXPECT_EQ (second.uiWidth, 730);

    shiftWriteTime (file, std::chrono::seconds (3));
    second.timerCallback();
    EXPECT_EQ (second.uiWidth, 800);
}
