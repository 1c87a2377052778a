// The embedded files: every name and picture size of the resource table, the two
// lookups (by resource name and by file name) and the factory preset archive.

#include "ui/ResourceRegistry.h"

#include "BinaryData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>

#include <map>
#include <set>

namespace
{
    // Each id below expands into eight images in expectedImages: a cart face, a drag image, and a
    // mini label and mini title for each of the three slots, so these 14 ids give 112 of the 205
    // images.
    const char* const cartImageIds[] = { "b4df00d", "ballpeenhammer", "beamsupply", "discharge", "doomcannon",
                                         "erectiledistortion", "leviathan", "placeholder", "poopeater", "supervoid",
                                         "temporalreflux", "themindknife", "themonkeyspaw", "tohuntaman" };

    // File name to pixel size, family by family as the resource table lists them.
    std::map<std::string, std::pair<int, int>> expectedImages()
    {
        // The map is keyed by file name, so the registry is checked against names such as
        // "cart_b4df00d.png" and not against the underscored resource names.
        std::map<std::string, std::pair<int, int>> images;
        // emplace reports false for a name that is already present, so a family that repeats a
        // file name fails here and prints that name, instead of being silently merged.
        auto add = [&] (const std::string& name, int w, int h) { EXPECT_TRUE (images.emplace (name, std::make_pair (w, h)).second) << name; };

        // Every cart id gets the same four families at fixed sizes; only the slot number 1 to 3
        // varies inside the id loop.
        for (auto* id : cartImageIds)
        {
            add (std::string ("cart_") + id + ".png", 237, 121);
            add (std::string ("cartdrag_") + id + ".png", 182, 110);

            for (auto slot : { "1", "2", "3" })
            {
                add (std::string ("minilabel_cart") + slot + "_" + id + ".png", 108, 55);
                add (std::string ("minititle_cart") + slot + "_" + id + ".png", 83, 32);
            }
        }

        // These eight list-selection overlays cover every mix of the three cart slots plus the
        // hover mark, and all share one 262x64 size.
        for (auto* mark : { "c1_listselection", "c2_listselection", "c3_listselection", "c1_c2_listselection",
                            "c1_c3_listselection", "c2_c3_listselection", "c1_c2_c3_listselection", "cartlist_hover" })
            add (std::string (mark) + ".png", 262, 64);

        // The twelve routing kinds each have an off and an on picture, 24 files in all.
        for (std::string kind : { "AandB", "AthenB", "BthenA", "LR", "LR_inv", "MidSide", "MidSide_inv",
                                  "feedback", "invert", "mutedbands", "parallel", "series" })
        {
            // Only AandB and parallel are wider (62 pixels); the other ten kinds are 44 pixels
            // wide, and all are 46 high.
            const auto w = (kind == "AandB" || kind == "parallel") ? 62 : 44;
            add ("routing_" + kind + "_off.png", w, 46);
            add ("routing_" + kind + "_on.png", w, 46);
        }

        add ("routing_1_2_disabled.png", 288, 40);
        add ("routing_3_disabled.png", 306, 46);
        add ("routing_mute_icn.png", 30, 24);

        add ("band_btn_off.png", 15, 12);
        add ("band_btn_on.png", 15, 12);

        for (auto* name : { "cart_eject_off.png", "cart_eject_on.png", "cart_solo_disabled.png", "cart_solo_off.png", "cart_solo_on.png" })
            add (name, 10, 10);

        for (auto* name : { "cart_solo_overlay.png", "cart_solo_overlay_midside.png", "macro_cartbg_cart1.png", "macro_cartbg_cart2.png",
                            "macro_cartbg_cart2_nocart.png", "macro_cartbg_cart3.png", "macro_cartbg_cart3_nocart.png",
                            "macro_cartbg_drop_notice.png" })
            add (name, 324, 178);

        add ("xover_handle.png", 10, 18);

        add ("background.png", 730, 757);
        add ("glass_overlay.png", 340, 634);
        add ("PRESET_DROP.png", 730, 664);
        add ("help_back.png", 277, 222);
        // The 4004-pixel height is checked as listed, with no assumption about how the strip is
        // cut into frames.
        add ("mainknob_botL_44x44.png", 44, 4004);

        for (std::string knob : { "feed", "filter", "input", "mix", "output", "ruin", "time" })
            add ("mainknob_overlay_" + knob + ".png", 44, 44);

        add ("feedback_icn_1.png", 31, 29);
        add ("feedback_icn_2.png", 31, 29);
        add ("mute_icn.png", 30, 31);
        add ("label_hpf.png", 31, 14);
        add ("label_lpf.png", 31, 14);

        for (std::string button : { "hpffilter", "lpffilter", "prefilter", "prefilter_hpfon" })
        {
            add (button + "_off.png", 40, 43);
            add (button + "_on.png", 40, 43);
        }

        add ("help_off.png", 48, 48);
        add ("help_on.png", 48, 48);
        add ("presets_off.png", 60, 14);
        add ("presets_on.png", 60, 14);

        add ("preset_background.png", 277, 664);
        add ("preset_titlebar_user.png", 262, 34);
        add ("preset_titlebar_factory.png", 262, 34);

        for (auto* name : { "preset_add_preset.png", "preset_add_preset_hover.png", "preset_add_folder.png", "preset_add_folder_hover.png" })
            add (name, 128, 50);

        add ("preset_selection.png", 257, 22);
        add ("preset_hover.png", 257, 22);

        for (auto* name : { "preset_triangle_off.png", "preset_triangle_on.png", "preset_triangle_selected_off.png", "preset_triangle_selected_on.png" })
            add (name, 10, 10);

        // Counting the families in order gives 112 + 8 + 24 + 3 + 2 + 5 + 8 + 1 + 5 + 7 + 5 + 8 +
        // 4 + 3 + 4 + 2 + 4 = 205, the size the first test asserts.
        return images;
    }

    // These six non-image files join the images to make the full set of names that the registry
    // must hold.
    const std::vector<std::string> otherFiles { "Hack-Bold.ttf", "Hack-Regular.ttf", "RobotoRegular.ttf",
                                                "layout.json", "help.json", "factory_presets.zip" };

    juce::File sourceFile (const char* relative)
    {
        // Paths are resolved under WOBBLE_SOURCE_DIR so the tests can compare embedded bytes with
        // the files on disk.
        return juce::File (WOBBLE_SOURCE_DIR).getChildFile (relative);
    }

    // Byte-exact content of the default preset: one line, sorted keys, no final line end.
    const char* const defaultPreset =
        "{\"Data\":{\"A1Param\":50.0,\"A2Param\":50.0,\"A3Param\":50.0,\"B1Param\":50.0,\"B2Param\":50.0,\"B3Param\":50.0,"
        "\"C1Param\":50.0,\"C2Param\":50.0,\"C3Param\":50.0,\"Cart0Band0Mode\":0,\"Cart0Band1Mode\":0,\"Cart0Band2Mode\":0,"
        "\"Cart1\":16508643822084518195,\"Cart1Band0Mode\":0,\"Cart1Band1Mode\":0,\"Cart1Band2Mode\":0,\"Cart2\":0,"
        "\"Cart2Band0Mode\":0,\"Cart2Band1Mode\":0,\"Cart2Band2Mode\":0,\"Cart3\":0,\"Feedback\":-24.0,\"Feedback Drive\":0.0,"
        "\"Feedback Time\":1.0,\"FilterPre\":0,\"FilterType\":0,\"Freq\":20000.0,\"HighBand1\":2000.0,\"HighBand2\":2000.0,"
        "\"HighBand3\":2000.0,\"Input Gain\":7.152557373046875e-07,\"Limiter\":1,\"LowBand1\":151.0,\"LowBand2\":151.0,"
        "\"LowBand3\":151.0,\"Mix\":100.0,\"Output Gain\":3.5762786865234375e-07,\"Signal Flow\":0,\"Signal Flow 2\":0},"
        "\"FileType\":\"PRESET\",\"Plugin\":\"Wobblecrank\"}";

    std::string entryText (juce::ZipFile& zip, int index)
    {
        std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (index));
        // A missing stream yields an empty string, so a bad entry shows up as a text mismatch
        // rather than a null dereference.
        return stream == nullptr ? std::string() : stream->readEntireStreamAsString().toStdString();
    }

    // Compression method of every entry, read from the archive's central directory.
    std::vector<int> compressionMethods (const char* data, int size)
    {
        std::vector<int> methods;
        // ZIP header fields are little-endian, so the low byte comes first.
        auto u16 = [data] (int at) { return (int) (juce::uint8) data[at] | ((int) (juce::uint8) data[at + 1] << 8); };

        // The bound keeps the whole 46-byte fixed part of a central directory header inside the
        // buffer before offsets up to 33 are read.
        for (int i = 0; i + 46 <= size; ++i)
            if (data[i] == 'P' && data[i + 1] == 'K' && data[i + 2] == 1 && data[i + 3] == 2)
            {
                // In a central directory header (signature PK 1 2), the compression method sits at
                // offset 10.
                methods.push_back (u16 (i + 10));
                // This skips the 46-byte fixed header (45 here plus the loop's ++i) and the
                // variable name, extra and comment fields, whose lengths are at offsets 28, 30 and
                // 32.
                i += 45 + u16 (i + 28) + u16 (i + 30) + u16 (i + 32);
            }

        return methods;
    }
}

TEST (ResourceRegistry, HoldsEveryFileOfTheResourceTableByFileNameOnly)
{
    const auto images = expectedImages();
    // A wrong count here means expectedImages itself changed, so the other checks would not be
    // meaningful.
    ASSERT_EQ (images.size(), 205u);

    const auto& map = getResourceMap();
    std::set<std::string> expected;

    for (const auto& [name, size] : images)
        expected.insert (name);

    expected.insert (otherFiles.begin(), otherFiles.end());

    std::set<std::string> held;

    for (const auto& [name, resource] : map)
    {
        held.insert (name);
        EXPECT_NE (resource.data, nullptr) << name;
        EXPECT_GT (resource.size, 0) << name;
    }

    // Set equality proves both directions: nothing is missing and nothing extra is held, including
    // any resource-style alias.
    EXPECT_EQ (held, expected);

    EXPECT_TRUE (hasResource ("help_back.png"));
    EXPECT_FALSE (hasResource ("help_back_png"));
    EXPECT_FALSE (hasResource ("HackRegular_ttf"));
    // Two calls return the same object, so the map is built once and not rebuilt per lookup.
    EXPECT_EQ (&getResourceMap(), &map);
}

TEST (ResourceRegistry, EveryImageDecodesAtItsListedSize)
{
    for (const auto& [name, size] : expectedImages())
    {
        ASSERT_TRUE (hasResource (name)) << name;
        const auto resource = getResource (name);
        // Decoding the actual bytes checks that each blob is a readable image, not just a block of
        // the right length.
        const auto image = juce::ImageFileFormat::loadFrom (resource.data, (size_t) resource.size);

        ASSERT_TRUE (image.isValid()) << name;
        EXPECT_EQ (image.getWidth(), size.first) << name;
        EXPECT_EQ (image.getHeight(), size.second) << name;

        // 8-bit PNG: the signature, then IHDR with a bit depth of 8.
        ASSERT_GT (resource.size, 25);
        // A PNG starts with one byte and then "PNG"; the IHDR bit depth is at offset 24 (8
        // signature + 4 length + 4 type + 4 width + 4 height).
        EXPECT_EQ (juce::String (resource.data + 1, 3), "PNG") << name;
        EXPECT_EQ ((int) (juce::uint8) resource.data[24], 8) << name;
    }
}

TEST (ResourceRegistry, GeneratedLookupAndRegistryReachTheSameBlocks)
{
    int size = 0;
    // The generated lookup takes underscored resource names and fills size through its reference.
    const auto* byResourceName = BinaryData::getNamedResource ("HackRegular_ttf", size);
    ASSERT_NE (byResourceName, nullptr);
    // The embedded size must equal the font file on disk.
    EXPECT_EQ ((juce::int64) size, sourceFile ("resources/fonts/Hack-Regular.ttf").getSize());

    const auto byFileName = getResource ("Hack-Regular.ttf");
    // The registry hands out the same pointer as the generated table, so both paths reach one copy
    // of the data.
    EXPECT_EQ (byFileName.data, byResourceName);
    EXPECT_EQ (byFileName.size, size);

    // Names that the cart registry and the image buttons build.
    for (auto* name : { "cart_placeholder_png", "cartdrag_themonkeyspaw_png", "routing_invert_on_png", "help_back_png" })
    {
        int found = 0;
        EXPECT_NE (BinaryData::getNamedResource (name, found), nullptr) << name;
        EXPECT_GT (found, 0) << name;
    }

    // The start value 123 shows that a failed lookup writes 0 into size, not merely leaves it.
    int missing = 123;
    EXPECT_EQ (BinaryData::getNamedResource ("help_back.png", missing), nullptr);
    EXPECT_EQ (missing, 0);
}

TEST (ResourceRegistry, SlotOneHasNoEmptySlotPictureSoItsComponentKeepsItsImage)
{
    EXPECT_FALSE (hasResource ("macro_cartbg_cart1_nocart.png"));
    EXPECT_TRUE (hasResource ("macro_cartbg_cart2_nocart.png"));

    auto component = std::make_unique<juce::ImageComponent>();
    const juce::Image marker (juce::Image::ARGB, 3, 2, true);
    component->setImage (marker);

    // With no resource of that name, the component keeps its earlier image untouched.
    setImageFromResource ("macro_cartbg_cart1_nocart.png", component);
    EXPECT_EQ (component->getImage(), marker);

    setImageFromResource ("macro_cartbg_cart2_nocart.png", component);
    EXPECT_EQ (component->getImage().getWidth(), 324);
    EXPECT_EQ (component->getImage().getHeight(), 178);

    std::unique_ptr<juce::ImageComponent> none;
    // A null component pointer is left null; no component is created for it.
    setImageFromResource ("help_back.png", none);
    EXPECT_EQ (none, nullptr);
}

TEST (FactoryPresetArchive, HoldsEveryPresetTextDeflatedAtItsRoot)
{
    const auto resource = getResource ("factory_presets.zip");
    juce::MemoryInputStream input (resource.data, (size_t) resource.size, false);
    juce::ZipFile zip (input);

    std::set<std::string> sources;

    // Only .gmipreset files directly in resources/presets are expected; subfolders are not
    // searched.
    for (const auto& file : sourceFile ("resources/presets").findChildFiles (juce::File::findFiles, false, "*.gmipreset"))
        sources.insert (file.getFileName().toStdString());

    std::set<std::string> entries;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto name = zip.getEntry (i)->filename.toStdString();
        // No slash or backslash in an entry name means every preset sits at the archive root.
        EXPECT_EQ (name.find_first_of ("/\\"), std::string::npos) << name;
        entries.insert (name);
        // Each entry is unpacked and must match its source file's text exactly.
        EXPECT_EQ (entryText (zip, i), sourceFile ("resources/presets").getChildFile (name).loadFileAsString().toStdString()) << name;
    }

    EXPECT_EQ (entries, sources);

    const auto methods = compressionMethods (resource.data, resource.size);
    // One central directory record per entry shows that the scan found every header and no extras.
    EXPECT_EQ (methods.size(), (size_t) zip.getNumEntries());

    // Method 8 is deflate in the ZIP format, so no entry is stored uncompressed.
    for (auto method : methods)
        EXPECT_EQ (method, 8);
}

TEST (FactoryPresetArchive, DefaultPresetHasItsExactBytes)
{
    const auto resource = getResource ("factory_presets.zip");
    juce::MemoryInputStream input (resource.data, (size_t) resource.size, false);
    juce::ZipFile zip (input);

    const auto index = zip.getIndexOfFileName ("$$-default-$$.gmipreset");
    ASSERT_GE (index, 0);

    std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (index));
    ASSERT_NE (stream, nullptr);
    juce::MemoryBlock bytes;
    stream->readIntoMemoryBlock (bytes);

    EXPECT_EQ (bytes.toString().toStdString(), defaultPreset);
    // The length check catches trailing bytes, such as a final line end, that a string comparison
    // might hide.
    EXPECT_EQ (bytes.getSize(), std::strlen (defaultPreset));

    // Read back, it is a preset of this plug-in holding 39 values (no "Signal Flow Invert").
    const auto json = nlohmann::json::parse (std::string (defaultPreset));
    EXPECT_EQ (json["FileType"], "PRESET");
    EXPECT_EQ (json["Plugin"], "Wobblecrank");
    // The Data object holds 39 keys, matching the literal above.
    EXPECT_EQ (json["Data"].size(), 39u);
    // The large value exceeds the signed 64-bit range, so it is read as an unsigned integer and
    // compared with the same number in hex.
    EXPECT_EQ (json["Data"]["Cart1"].get<std::uint64_t>(), 0xe51a7c16f2cb7133ull);
    EXPECT_FALSE (json["Data"].contains ("Signal Flow Invert"));
}
