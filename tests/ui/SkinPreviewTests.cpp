// Renders the whole skin headless, every picture at the place the layout gives it,
// into skin-preview.png (and the preset panel into skin-preview-presets.png) beside
// the test program, so the look can be checked by eye. Also fails when a picture
// that the editor places is missing.

#include "ui/ResourceRegistry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace
{
    // Members are initialised in declaration order: layout is parsed first, then the 730 by 757
    // image is created cleared to transparent, and g draws into it. The image must stay declared
    // before g, because g is built from it.
    class SkinCanvas
    {
    public:
        SkinCanvas()
            : layout (json::parse (text ("layout.json"))),
              image (juce::Image::ARGB, 730, 757, true),
              g (image)
        {
            const auto regular = getResource ("Hack-Regular.ttf");
            const auto bold = getResource ("Hack-Bold.ttf");
            // These typefaces are built from the embedded font bytes. label chooses between them
            // with its bold flag.
            hack = juce::Typeface::createSystemTypefaceFor (regular.data, (size_t) regular.size);
            hackBold = juce::Typeface::createSystemTypefaceFor (bold.data, (size_t) bold.size);
        }

        static std::string text (const std::string& name)
        {
            const auto r = getResource (name);
            return { r.data, (size_t) r.size };
        }

        // A missing picture records a failure but returns an empty image, so the rest of the
        // drawing continues and every missing file is reported in one run.
        static juce::Image picture (const std::string& fileName)
        {
            EXPECT_TRUE (hasResource (fileName)) << fileName;

            if (! hasResource (fileName))
                return {};

            const auto r = getResource (fileName);
            return juce::ImageCache::getFromMemory (r.data, r.size);
        }

        // Position of a component in the window, from its full layout name.
        juce::Rectangle<int> bounds (const std::string& fullName) const
        {
            juce::Point<int> origin;
            const json* entries = &layout["Components"];
            juce::Rectangle<int> result;
            auto parts = juce::StringArray::fromTokens (juce::String (fullName), "-", "");

            for (int i = 0; i < parts.size(); ++i)
            {
                const auto& entry = (*entries)[parts[i].toStdString()];
                const auto& b = entry["bounds"];
                result = { origin.x + b["x"].get<int>(), origin.y + b["y"].get<int>(), b["w"].get<int>(), b["h"].get<int>() };
                origin = result.getPosition();

                // Only an entry that has children moves the lookup one level down.
                if (entry.contains ("children"))
                    entries = &entry["children"];
            }

            return result;
        }

        // The image is drawn at its own size at the component's top-left corner. The width and
        // height in the layout are not used.
        void draw (const std::string& fileName, const std::string& component)
        {
            g.drawImageAt (picture (fileName), bounds (component).getX(), bounds (component).getY());
        }

        void drawAt (const std::string& fileName, juce::Point<int> at)
        {
            g.drawImageAt (picture (fileName), at.x, at.y);
        }

        // The strip stacks 91 frames vertically. The frame index is 90 times the proportion,
        // truncated: 0 gives frame 0, 1 gives frame 90, and 0.71 gives 63.9, so frame 63. Its rows
        // start at frame * frameHeight.
        void drawFrame (const std::string& component, float proportion)
        {
            const auto strip = picture ("mainknob_botL_44x44.png");
            const auto frameHeight = strip.getHeight() / 91;
            const auto frame = (int) (90.0 * proportion);
            const auto b = bounds (component);
            g.drawImage (strip, b.getX(), b.getY(), strip.getWidth(), frameHeight, 0, frame * frameHeight, strip.getWidth(), frameHeight);
        }

        // Draws one line of text in the regular or bold embedded typeface. The final false passes
        // no ellipsis flag, so overlong text is not shortened with dots.
        void label (const juce::String& s, juce::Rectangle<int> area, float height, juce::Colour colour,
                    juce::Justification just = juce::Justification::centred, bool bold = false)
        {
            g.setColour (colour);
            g.setFont (juce::Font (bold ? hackBold : hack).withHeight (height));
            g.drawText (s, area, just, false);
        }

        // The macro knob as the look-and-feel draws it: one white arc.
        void macroArc (juce::Rectangle<int> area, float proportion)
        {
            // The area is inset 7 px on each side. For a 72 by 72 knob, w and h are 58, r is 29,
            // and line is min (14.5, 8) = 8, so the arc has a radius of 25 and a stroke 4 wide.
            // The sweep covers proportion of the angle between start and end.
            const auto w = (float) area.getWidth() - 14.0f, h = (float) area.getHeight() - 14.0f;
            const auto r = juce::jmin (w, h) * 0.5f;
            const auto line = juce::jmin (r * 0.5f, 8.0f);
            const auto start = 3.9095376f, end = 8.6393795f;
            juce::Path arc;
            arc.addCentredArc ((float) area.getX() + 7.0f + w * 0.5f, (float) area.getY() + 7.0f + h * 0.5f, r - line * 0.5f, r - line * 0.5f,
                               0.0f, start, start + proportion * (end - start), true);
            g.setColour (juce::Colours::white);
            g.strokePath (arc, juce::PathStrokeType (line * 0.5f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
        }

        void save (const juce::String& fileName)
        {
            // The file is written next to the test executable.
            const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (fileName);
            juce::FileOutputStream out (file);
            // A FileOutputStream opened on an existing file writes at its end. Rewinding and
            // truncating makes each run replace the old preview instead of appending to it.
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
            std::printf ("skin preview: %s\n", file.getFullPathName().toRawUTF8());
        }

        json layout;
        juce::Image image;
        juce::Graphics g;
        juce::Typeface::Ptr hack, hackBold;
    };

    // A null imageId draws only the empty-slot background. Values run from 0 to 100; they set each
    // arc's fraction and are shown with one decimal. A band index of -1 lights no mute or bypass
    // button.
    void drawCartPanel (SkinCanvas& c, int slot, const char* imageId, const std::array<const char*, 3>& names,
                        const std::array<float, 3>& values, int mutedBand, int bypassedBand)
    {
        const auto n = std::to_string (slot);
        const auto prefix = "Cart" + n + "-";

        if (imageId == nullptr)
        {
            c.draw ("macro_cartbg_cart" + n + "_nocart.png", prefix + "Background No Cart");
            return;
        }

        c.draw ("macro_cartbg_cart" + n + ".png", prefix + "Background");

        const char* knobs[] = { "ARange", "BRange", "CRange" };
        const char* nameLabels[] = { "ParamA Name", "ParamB Name", "ParamC Name" };
        const char* maxLabels[] = { "ParamA Max Label", "ParamB Max Label", "ParamC Max Label" };

        for (int k = 0; k < 3; ++k)
        {
            c.macroArc (c.bounds (prefix + knobs[k]), values[(size_t) k] / 100.0f);
            c.label (names[(size_t) k], c.bounds (prefix + nameLabels[k]).expanded (0, 3), 12.0f, juce::Colours::white, juce::Justification::centred, true);
            c.label (juce::String (values[(size_t) k], 1), c.bounds (prefix + maxLabels[k]).expanded (0, 3), 12.0f, juce::Colours::white, juce::Justification::centred, true);
        }

        c.draw (std::string ("minilabel_cart") + n + "_" + imageId + ".png", prefix + "Mini Label");
        c.draw (std::string ("minititle_cart") + n + "_" + imageId + ".png", prefix + "Mini Title");

        // Crossover thumbs at 151 Hz and 2 kHz with their captions.
        const auto low = c.bounds (prefix + "Xover Low Slider");
        const auto high = c.bounds (prefix + "Xover High Slider");
        // Each handle sits a fixed fraction along its slider's travel of width minus 10. For a 61
        // px slider, the low handle is at 51 * 0.25 = 12 px and the high handle at 51 * 0.17 = 8
        // px, after truncation.
        const auto lowX = low.getX() + (int) ((float) (low.getWidth() - 10) * 0.25f);
        const auto highX = high.getX() + (int) ((float) (high.getWidth() - 10) * 0.17f);
        c.drawAt ("xover_handle.png", { lowX, low.getY() });
        c.drawAt ("xover_handle.png", { highX, high.getY() });
        const auto labelY = c.bounds (prefix + "Xover Low Label").getY();
        // Captions start 9 px right of their handle, on the Y of the low label, so both captions
        // share one baseline.
        c.label ("151", { lowX + 4 + 5, labelY, 40, 12 }, 10.0f, juce::Colour (243, 73, 78), juce::Justification::centredLeft);
        c.label ("2.0k", { highX + 4 + 5, labelY, 40, 12 }, 10.0f, juce::Colour (243, 73, 78), juce::Justification::centredLeft);

        for (int b = 0; b < 3; ++b)
        {
            c.draw (b == mutedBand ? "band_btn_on.png" : "band_btn_off.png", prefix + "xo_cart_mute_b" + std::to_string (b));
            c.draw (b == bypassedBand ? "band_btn_on.png" : "band_btn_off.png", prefix + "xo_cart_bypass_b" + std::to_string (b));
        }

        // As in the layout, only slots 2 and 3 have an eject button. Slot 3 is drawn with its solo
        // disabled.
        if (slot > 1)
            c.draw ("cart_eject_off.png", prefix + "Cart Eject");

        c.draw (slot == 3 ? "cart_solo_disabled.png" : "cart_solo_off.png", prefix + "Cart Solo");
    }

    void drawPicker (SkinCanvas& c, int hoveredTile)
    {
        const char* ids[] = { "erectiledistortion", "discharge", "poopeater", "doomcannon", "supervoid", "b4df00d",
                              "ballpeenhammer", "temporalreflux", "leviathan", "beamsupply", "themindknife",
                              "tohuntaman", "themonkeyspaw" };
        const auto viewport = c.bounds ("Cart Select Viewport");
        // The saved state restores the clip when the function returns. This keeps later drawing
        // outside the viewport from being cut off.
        juce::Graphics::ScopedSaveState save (c.g);
        c.g.reduceClipRegion (viewport);

        for (int j = 0; j < 13; ++j)
        {
            // Tiles are 135 px apart, which is CART HEIGHT 121 plus CART PADDING 14, and start 14
            // px below the viewport top. With the viewport at y 30, tile 0 is at 44 and tile 4 at
            // 584. Tile 5, at 719, lies below the viewport's bottom at 664 and is clipped away.
            const auto y = viewport.getY() + 14 + j * (121 + 14);

            // Hover and selection highlights are drawn before the tile art, so the cart picture
            // covers them where they overlap.
            if (j == hoveredTile)
                c.drawAt ("cartlist_hover.png", { 0, y + 24 });

            if (j == 0)
                c.drawAt ("c1_listselection.png", { 0, y + 24 });
            if (j == 3)
                c.drawAt ("c2_c3_listselection.png", { 0, y + 24 });

            c.drawAt (std::string ("cart_") + ids[j] + ".png", { 25, y });
        }

        // Scroll bar thumb as the viewport draws it: black at a quarter opacity.
        c.g.setColour (juce::Colour (0x40000000));
        c.g.fillRoundedRectangle ((float) viewport.getRight() - 7.0f, (float) viewport.getY() + 2.0f, 6.0f, 220.0f, 3.0f);
    }
}

TEST (SkinPreview, WholeWindowWithEveryPictureInPlace)
{
    SkinCanvas c;
    c.draw ("background.png", "Background");

    // Slot 1 shows band 2 muted and band 0 bypassed. Slot 2 has neither, and slot 3 is empty.
    drawCartPanel (c, 1, "erectiledistortion", { "REALIZATION", "PAIN THRESH", "DENIAL" }, { 50.0f, 72.5f, 12.0f }, 2, 0);
    drawCartPanel (c, 2, "doomcannon", { "THREAT", "EXTINCTION", "SUFFERING" }, { 100.0f, 33.0f, 50.0f }, -1, -1);
    drawCartPanel (c, 3, nullptr, {}, {}, -1, -1);

    c.draw ("routing_AandB_off.png", "Signal Flow AandB");
    c.draw ("routing_AthenB_on.png", "Signal Flow AthenB");
    c.draw ("routing_MidSide_off.png", "Signal Flow MidSide");
    c.draw ("routing_LR_off.png", "Signal Flow LeftRight");
    c.draw ("routing_parallel_off.png", "Signal Flow Parallel");
    c.draw ("routing_invert_off.png", "Signal Flow Invert");
    c.draw ("routing_series_on.png", "Signal Flow Series");
    c.draw ("routing_feedback_off.png", "Signal Flow Feedback");
    c.draw ("routing_mutedbands_off.png", "Signal Flow Muted Bands");
    c.draw ("routing_mute_icn.png", "Routing Disable No Feedback");
    c.draw ("routing_3_disabled.png", "Routing Disable Overlay 3");

    // Knob proportions pick filmstrip frames. For example, 0.86 selects frame 77.
    c.drawFrame ("sliderMix", 1.0f);
    c.drawFrame ("sliderOutGain", 0.86f);
    c.drawFrame ("sliderInputGain", 0.71f);
    c.draw ("hpffilter_off.png", "HPF Button");
    c.draw ("lpffilter_on.png", "LPF Button");
    c.draw ("prefilter_off.png", "PreFilter Button");
    c.draw ("label_lpf.png", "Filter Label LPF");
    c.drawFrame ("Filter Slider", 0.75f);
    c.drawFrame ("Time Slider", 0.02f);
    c.drawFrame ("Feed Slider", 0.0f);
    c.drawFrame ("Drive Slider", 0.0f);

    drawPicker (c, 1);

    // The file name is the lowercased knob word. For example, "Feed" gives
    // mainknob_overlay_feed.png, drawn at "Knob Overlay Feed".
    for (auto* knob : { "Feed", "Filter", "Input", "Mix", "Output", "Ruin", "Time" })
        c.draw ("mainknob_overlay_" + juce::String (knob).toLowerCase().toStdString() + ".png", std::string ("Knob Overlay ") + knob);

    c.draw ("mute_icn.png", "Time Disable Icon");
    c.draw ("mute_icn.png", "Drive Disable Icon");
    c.draw ("glass_overlay.png", "Glass Overlay");
    c.draw ("presets_off.png", "Preset Button");

    c.label ("v1.0.0.634 VST3", c.bounds ("Boring Area-Build String"), 11.0f, juce::Colours::white, juce::Justification::right);
    c.draw ("help_on.png", "Boring Area-Help Button");

    // The help panel as it paints itself over its background.
    c.draw ("help_back.png", "Help Panel-Background");
    // The shown entry comes from the embedded help document, so the preview displays its real
    // title and text.
    const auto entries = json::parse (SkinCanvas::text ("help.json"))["Help Text"];
    const auto& shown = entries["Cart Select-DISCHARGE"];
    c.label (juce::String (shown["title"].get<std::string>()), c.bounds ("Help Panel-Param Name Box"), 15.0f, juce::Colour (5, 5, 5), juce::Justification::left);
    juce::GlyphArrangement glyphs;
    const auto textBox = c.bounds ("Help Panel-Text Box");
    // The glyph arrangement wraps the text at the text box's width. Nothing limits its height, so
    // long text can run past the box.
    glyphs.addJustifiedText (juce::Font (c.hack).withHeight (13.0f), juce::String (shown["text"].get<std::string>()),
                             (float) textBox.getX(), (float) textBox.getY(), (float) textBox.getWidth(), juce::Justification::left);
    c.g.setColour (juce::Colour (29, 27, 33));
    glyphs.draw (c.g);

    for (auto [tooltip, value] : { std::pair<const char*, const char*> { "sliderMix Tooltip", "100 %" },
                                   std::pair<const char*, const char*> { "Feed Slider Tooltip", "Off" } })
    {
        const auto box = c.bounds (std::string ("Help Panel-") + tooltip);
        c.g.setColour (juce::Colour (57, 57, 57));
        c.g.fillRoundedRectangle (box.toFloat(), 3.0f);
        // The text area starts 3 px below the box top and leaves 4 px at the bottom. For a 16 px
        // box this gives a strip 9 px tall.
        c.label (value, box.withTrimmedTop (3).withHeight (box.getHeight() - 7), 12.0f, juce::Colours::white);
    }

    c.save ("skin-preview.png");
}

TEST (SkinPreview, PresetPanelAndDropOverlays)
{
    SkinCanvas c;
    c.draw ("background.png", "Background");
    drawCartPanel (c, 1, "themonkeyspaw", { "CURSED", "FINGERS", "CURL" }, { 0.0f, 50.0f, 100.0f }, -1, 1);
    drawCartPanel (c, 2, "supervoid", { "UNREALITY", "VOID RATIO", "DILATION" }, { 20.0f, 40.0f, 60.0f }, 0, -1);
    drawCartPanel (c, 3, "b4df00d", { "NUTRITION", "PATHOGEN", "PURGE" }, { 80.0f, 10.0f, 90.0f }, -1, -1);
    c.draw ("cart_solo_overlay.png", "Cart1-Cart Solo Overlay");
    c.draw ("cart_solo_overlay_midside.png", "Cart3-Cart Solo Overlay");
    c.draw ("cart_solo_on.png", "Cart2-Cart Solo");
    c.draw ("macro_cartbg_drop_notice.png", "Cart2-Background");
    c.draw ("glass_overlay.png", "Glass Overlay");

    // Preset panel with its two lists.
    c.draw ("preset_background.png", "Preset Manager-Background");
    c.draw ("preset_add_preset_hover.png", "Preset Manager-Preset Add");
    c.draw ("preset_add_folder.png", "Preset Manager-Folder Add");
    c.draw ("presets_on.png", "Preset Button");

    // The titlebars are 34 px tall and the rows 23 px. Index 3 is drawn as the factory titlebar
    // instead of a row. Starting from the viewport at y 80, rows begin at 114, 137 and 160, and
    // the factory bar sits at 183.
    auto y = c.bounds ("Preset Manager-Preset Viewport").getY();
    c.drawAt ("preset_titlebar_user.png", { 0, y });
    y += 34;
    const char* rows[] = { "Bass", "$$-default-$$", "my dirty secret", "FACTORY", "AAA Thick Juice", "Cheap Radio", "Wide Bit", "void patrol" };

    for (int i = 0; i < 8; ++i)
    {
        if (i == 3)
        {
            c.drawAt ("preset_titlebar_factory.png", { 0, y });
            y += 34;
            continue;
        }

        c.g.setColour (juce::Colour (64, 64, 64));
        c.g.fillRect (5, y, 268, 23);
        const auto selected = i == 5;

        // The selected row, index 5, is drawn on the selection image in black, while the other
        // rows use the teal text colour.
        if (selected)
            c.drawAt ("preset_selection.png", { 0, y });

        c.label (rows[i], { 30, y, 230, 23 }, 14.0f, selected ? juce::Colours::black : juce::Colour (77, 238, 207), juce::Justification::centredLeft);
        y += 23;
    }

    c.save ("skin-preview-presets.png");

    // A fresh canvas draws the drop overlay over the bare background only, apart from the two
    // previews above.
    SkinCanvas drop;
    drop.draw ("background.png", "Background");
    drop.draw ("PRESET_DROP.png", "Drag Preset");
    drop.save ("skin-preview-drop.png");
}

TEST (SkinPreview, SheetOfEveryCartAndButton)
{
    const char* ids[] = { "erectiledistortion", "discharge", "poopeater", "doomcannon", "supervoid", "b4df00d", "ballpeenhammer",
                          "temporalreflux", "leviathan", "beamsupply", "themindknife", "tohuntaman", "themonkeyspaw", "placeholder" };

    juce::Image sheet (juce::Image::ARGB, 1500, 1700, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff303038));

    for (int i = 0; i < 14; ++i)
    {
        const std::string id (ids[i]);
        // Two carts fit per 750 px row, and rows are 130 px tall. The last of the 14 ids lands at
        // y 780, so cart rows end before the small pictures begin at 930.
        const auto x = (i % 2) * 750, y = (i / 2) * 130;
        g.drawImageAt (SkinCanvas::picture ("cart_" + id + ".png"), x + 5, y + 5);
        g.drawImageAt (SkinCanvas::picture ("cartdrag_" + id + ".png"), x + 250, y + 10);

        for (int slot = 1; slot <= 3; ++slot)
        {
            const auto n = std::to_string (slot);
            g.drawImageAt (SkinCanvas::picture ("minilabel_cart" + n + "_" + id + ".png"), x + 440 + (slot - 1) * 100, y + 5 + (slot - 1) * 0);
            g.drawImageAt (SkinCanvas::picture ("minititle_cart" + n + "_" + id + ".png"), x + 440 + (slot - 1) * 100, y + 70);
        }
    }

    // Buttons and small pictures, three times their size.
    const char* small[] = { "routing_AthenB", "routing_BthenA", "routing_MidSide", "routing_MidSide_inv", "routing_LR", "routing_LR_inv",
                            "routing_invert", "routing_series", "routing_feedback", "routing_mutedbands", "routing_AandB", "routing_parallel",
                            "band_btn", "cart_eject", "cart_solo", "hpffilter", "lpffilter", "prefilter", "prefilter_hpfon", "help", "presets" };
    int x = 5, y = 930;

    // Left to right, wrapping onto a new row at the sheet's edge.
    const auto place = [&] (const juce::Image& image)
    {
        // Pictures are drawn three times their size. A picture wraps when its right edge would
        // pass 1495, leaving a 5 px margin. Rows advance 150 px whatever the picture height, and
        // pictures are 8 px apart.
        const auto w = image.getWidth() * 3, h = image.getHeight() * 3;

        if (x + w > 1495)
        {
            x = 5;
            y += 150;
        }

        g.drawImage (image, x, y, w, h, 0, 0, image.getWidth(), image.getHeight());
        x += w + 8;
    };

    // Each of the 21 bases is drawn in both its off and on states, which gives 42 pictures before
    // the 14 single pictures below.
    for (auto* base : small)
        for (auto* state : { "_off.png", "_on.png" })
            place (SkinCanvas::picture (std::string (base) + state));

    for (auto* name : { "cart_solo_disabled.png", "xover_handle.png", "mute_icn.png", "routing_mute_icn.png", "feedback_icn_1.png",
                        "feedback_icn_2.png", "label_hpf.png", "label_lpf.png", "mainknob_overlay_mix.png", "mainknob_overlay_feed.png",
                        "preset_triangle_off.png", "preset_triangle_on.png", "c1_c2_c3_listselection.png", "cartlist_hover.png" })
        place (SkinCanvas::picture (name));

    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("skin-preview-sheet.png");
    // The old sheet is deleted first because a FileOutputStream appends to an existing file.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (sheet, out);
    std::printf ("skin preview: %s\n", file.getFullPathName().toRawUTF8());
}
