// Scanning the preset folders: the factory install, categories, sort orders, skipped files.

#include "PresetPanelTestSupport.h"

#include "presets/PresetFiles.h"
#include "support/WaitFor.h"

#include <gmock/gmock.h>

#include <map>
#include <set>

using namespace PresetTestSupport;

namespace
{
    // Cuts at the last dot, so "Cheap Radio.gmipreset" gives "Cheap Radio". A name with no dot
    // comes back whole, because rfind returns npos and substr then keeps everything.
    std::string withoutExtension (std::string fileName)
    {
        return fileName.substr (0, fileName.rfind ('.'));
    }

    // Case-folds byte by byte to build a sort key. The cast to unsigned char keeps std::tolower
    // defined for bytes above 127. For example, "VoiceOfGod" sorts before "application denied" by
    // bytes but after it once lowered.
    std::string lowerAscii (std::string text)
    {
        for (auto& c : text)
            c = (char) std::tolower ((unsigned char) c);
        return text;
    }

    // Only mix differs from a default PluginState, so documents written with different mixes have
    // different content and show which write survived.
    PluginState stateWithMix (float mix)
    {
        PluginState state;
        state.mix = mix;
        return state;
    }
}

TEST_F (PresetPanel, FirstScanOfAnEmptyHomeInstallsTheFactoryAndTheDefault)
{
    // The fixture's home starts empty, so this first refresh performs the install.
    manager.refresh();

    auto expectedFactory = factoryPresetFileNames();
    // fileNamesIn is compared with the names in byte order, while the tree listing below is sorted
    // with case ignored.
    std::sort (expectedFactory.begin(), expectedFactory.end());
    EXPECT_EQ (fileNamesIn (home.factory()), expectedFactory);
    EXPECT_EQ (fileNamesIn (home.user()), (std::vector<std::string> { "$$-default-$$.gmipreset" }));

    // The default preset, byte for byte: one line, sorted keys, no BOM, no final line end.
    EXPECT_EQ (fileContent (home.user().getChildFile ("$$-default-$$.gmipreset")), defaultPresetText);
    EXPECT_EQ (fileContent (home.factory().getChildFile ("$$-default-$$.gmipreset")), defaultPresetText);

    // Listed in file-name order, case ignored, under no category.
    auto expectedNames = factoryPresetFileNames();
    std::sort (expectedNames.begin(), expectedNames.end(), [] (const auto& a, const auto& b) { return lowerAscii (a) < lowerAscii (b); });
    std::transform (expectedNames.begin(), expectedNames.end(), expectedNames.begin(), withoutExtension);

    EXPECT_EQ (listingOf (factoryTree()), expectedNames);
    EXPECT_EQ (listingOf (userTree()), (std::vector<std::string> { "$$-default-$$" }));
    // 42 entries: the 41 factory presets, a default among them, plus the user default.
    EXPECT_EQ (manager.getPresetCache().size(), 42u);
}

TEST_F (PresetPanel, InstallNeverOverwritesAPresetAndFillsWhatIsMissing)
{
    manager.refresh();

    const auto userDefault = home.user().getChildFile ("$$-default-$$.gmipreset");
    const auto fuzzalope = home.factory().getChildFile ("Fuzzalope.gmipreset");
    const auto fuzzalopeText = fileContent (fuzzalope);
    // Before the rescan, destroy is overwritten, Fuzzalope removed and the user default changed.
    // The rescan must keep the first and third and restore only the second.
    ASSERT_TRUE (writeFile (home.factory().getChildFile ("destroy.gmipreset"), presetDocumentText (stateWithMix (1.0f))));
    ASSERT_TRUE (fuzzalope.deleteFile());
    ASSERT_TRUE (writeFile (userDefault, presetDocumentText (stateWithMix (2.0f))));

    manager.refresh();
    EXPECT_EQ (fileContent (home.factory().getChildFile ("destroy.gmipreset")), presetDocumentText (stateWithMix (1.0f)));
    EXPECT_EQ (fileContent (fuzzalope), fuzzalopeText) << "a missing factory preset comes back";
    EXPECT_EQ (fileContent (userDefault), presetDocumentText (stateWithMix (2.0f)));

    // A User tree whose only preset lies in a sub-folder gets nothing...
    ASSERT_TRUE (userDefault.deleteFile());
    // A preset in a sub-folder counts as the user tree having a preset, so the default is not put
    // back.
    ASSERT_TRUE (writeFile (home.user().getChildFile ("Sub/only.gmipreset"), presetDocumentText (stateWithMix (3.0f))));
    manager.refresh();
    EXPECT_FALSE (userDefault.exists());

    // ... and one without any preset at any depth gets the default back.
    ASSERT_TRUE (home.user().getChildFile ("Sub/only.gmipreset").deleteFile());
    // A file that is not a preset does not count, so the default returns with the exact default
    // text.
    ASSERT_TRUE (writeFile (home.user().getChildFile ("Sub/notes.txt"), "not a preset"));
    manager.refresh();
    EXPECT_EQ (fileContent (userDefault), defaultPresetText);

    // Presets of the user's own in Factory stay beside the factory presets, which all come back.
    for (const auto& file : home.factory().findChildFiles (juce::File::findFiles, false, "*.gmipreset"))
        ASSERT_TRUE (file.deleteFile());
    // Every top-level factory preset is deleted, and a preset with an upper-case extension goes
    // into a new folder, Kept.
    ASSERT_TRUE (writeFile (home.factory().getChildFile ("Kept/LOUD.GMIPRESET"), presetDocumentText (stateWithMix (4.0f))));
    manager.refresh();
    auto expected = factoryPresetFileNames();
    expected.push_back ("Kept");
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (fileNamesIn (home.factory()), expected);
    // Categories come before top-level presets in the listing, so Kept and its preset lead it.
    EXPECT_EQ (listingOf (factoryTree()).front(), "Kept/");
    EXPECT_EQ (listingOf (factoryTree())[1], "Kept/LOUD");
    // 41 restored factory presets, LOUD in Kept, and the user default.
    EXPECT_EQ (manager.getPresetCache().size(), 41u + 1u + 1u);
}

namespace
{
    // Maps each archive entry name to its content, so comparisons ignore the order of entries.
    std::map<std::string, std::string> archiveContents()
    {
        const auto entries = factoryArchiveEntries();
        return { entries.begin(), entries.end() };
    }

    // Top-level files only, without following symlinks, keyed by file name; sub-folders are left
    // out.
    std::map<std::string, std::string> contentsOf (const juce::File& folder)
    {
        std::map<std::string, std::string> contents;

        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
            contents[file.getFileName().toStdString()] = fileContent (file);

        return contents;
    }
}

TEST_F (PresetPanel, FirstStartOnAFullDiskIsMadeWholeByTheNextStart)
{
    // The disk fills up after 20 files, in the middle of the 21st.
    int written = 0;
    // The callback takes the place of each file write. The first 20 go through, and each later one
    // runs under a FileSizeLimit of half its content, so it stops partway.
    const auto installed = PresetManager::installFactoryPresets (home.presetsRoot(), [&written] (const juce::File& target, const std::string& content)
    {
        if (++written <= 20)
            return replaceFileContent (target, content);

        FileSizeLimit fullDisk (content.size() / 2);
        return replaceFileContent (target, content);
    });

    // What is missing, where, and why, each reason once.
    const auto into = [] (const juce::File& folder) { return "\"" + folder.getFullPathName().toStdString() + "\": "; };
    // The message counts the failures (41 - 20 = 21), names each folder, gives the reason once per
    // folder, and then says what happens next.
    EXPECT_EQ (installed.getErrorMessage().toStdString(),
               "21 of the 41 factory presets could not be unpacked into " + into (home.factory()) + "the file was not written completely.\n"
               "The default preset could not be unpacked into " + into (home.user()) + "the file was not written completely.\n"
               "What is missing is unpacked again each time the preset list is opened.");

    // Each file there is whole; the others, the User default among them, are missing.
    const auto archive = archiveContents();
    const auto factory = contentsOf (home.factory());
    // All 42 writes were tried, 41 factory presets and the default, so a failed write does not
    // stop the install.
    EXPECT_EQ (written, 42);
    // Only the 20 completed files exist, each identical to its archive entry. A write that was cut
    // short leaves no file behind.
    EXPECT_EQ (factory.size(), 20u) << "no empty, partial or temporary files";

    for (const auto& [name, content] : factory)
        EXPECT_EQ (content, archive.at (name)) << name;

    EXPECT_TRUE (contentsOf (home.user()).empty());

    // The next start installs what is missing.
    manager.refresh();
    // A scan without the limit fills in the rest, after which a second install finds nothing to
    // unpack.
    EXPECT_EQ (contentsOf (home.factory()), archive);
    EXPECT_EQ (contentsOf (home.user()), (std::map<std::string, std::string> { { "$$-default-$$.gmipreset", defaultPresetText } }));
    EXPECT_EQ (manager.getPresetCache().size(), 42u);
    EXPECT_TRUE (PresetManager::installFactoryPresets (home.presetsRoot()).wasOk()) << "nothing left to unpack";
}

TEST_F (PresetPanel, AnInstallThatFailsIsToldOnceUntilOneSucceeds)
{
    const auto into = [] (const juce::File& folder) { return "\"" + folder.getFullPathName().toStdString() + "\": "; };
    // The text reported when nothing could be written, neither a factory preset nor the default.
    const auto nothingWritten = "Presets not installed: None of the 41 factory presets could be unpacked into " + into (home.factory())
                                + "the file was not written completely.\nThe default preset could not be unpacked into " + into (home.user())
                                + "the file was not written completely.\nWhat is missing is unpacked again each time the preset list is opened.";

    // On the desktop because failures are only told once the panel's window is on screen.
    manager.addToDesktop (0);

    {
        // A 100-byte limit makes every write in this scope fail, as the expected "None of the 41"
        // text shows.
        FileSizeLimit fullDisk (100);
        manager.setVisible (true);
        EXPECT_EQ (manager.failures, std::vector<std::string> { nothingWritten });

        // Not at every scan, nor by every panel of the process: they share the folders.
        manager.refresh();
        manager.setVisible (false);
        manager.setVisible (true);
        ScriptedPresetManager another (&processor, 277, 664);
        another.addToDesktop (0);
        another.setVisible (true);
        EXPECT_TRUE (another.failures.empty());
        EXPECT_EQ (manager.failures.size(), 1u);
    }

    // Without the limit the install succeeds and the cache is complete; a success reports nothing.
    manager.refresh();
    EXPECT_EQ (manager.getPresetCache().size(), 42u);
    EXPECT_EQ (manager.failures.size(), 1u);

    // After an install that worked, the next failure is told again.
    ASSERT_TRUE (home.factory().getChildFile ("destroy.gmipreset").deleteFile());

    {
        FileSizeLimit fullDisk (100);
        // With destroy missing, one write fails again. Because an install has succeeded since the
        // last report, this failure is told anew, with a count of 1.
        manager.refresh();
    }

    EXPECT_EQ (manager.failures.back(), "Presets not installed: 1 of the 41 factory presets could not be unpacked into " + into (home.factory())
                                        + "the file was not written completely.\nWhat is missing is unpacked again each time the preset list is opened.");
    EXPECT_EQ (manager.failures.size(), 2u);
    manager.removeFromDesktop();
}

// The editor's first scan runs while it is being built: what failed is told once its
// window is on screen, above it, not behind a window that opens later.
TEST (PresetInstallFailure, WaitsUntilTheWindowIsOnScreen)
{
    TemporaryHome home;
    WobblecrankAudioProcessor processor;
    ScriptedPresetManager panel (&processor, 277, 664);

    {
        FileSizeLimit fullDisk (100);
        // The failure happens before the panel has a window on screen.
        panel.refresh();
    }

    juce::Component window;
    window.setSize (400, 400);
    // addChildComponent adds the panel hidden, inside a window not yet on the desktop. 300 ms of
    // dispatching shows the report is held back meanwhile.
    window.addChildComponent (panel);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_TRUE (panel.failures.empty()) << "told before the window is on screen";

    // Once the window is on the desktop and visible, the held report is told.
    window.addToDesktop (0);
    window.setVisible (true);

    WaitFor::dispatchingUntil ([&] { return ! panel.failures.empty(); });

    ASSERT_EQ (panel.failures.size(), 1u);
    EXPECT_THAT (panel.failures[0], ::testing::StartsWith ("Presets not installed: None of the 41 factory presets could be unpacked into "));
    window.removeFromDesktop();
}

TEST_F (PresetPanel, StartRepairsFactoryFilesLeftEmptyOrCutShortButNoUserPreset)
{
    // What unpacking straight into the final files left behind on a full disk.
    const auto archive = archiveContents();
    const auto cheapRadio = archive.at ("Cheap Radio.gmipreset");
    // Factory gets destroy empty, Cheap Radio cut to half and Fuzzalope whole. User gets an empty
    // default and a cut-short preset of the user's own.
    ASSERT_TRUE (home.factory().getChildFile ("destroy.gmipreset").create());
    ASSERT_TRUE (writeFile (home.factory().getChildFile ("Cheap Radio.gmipreset"), cheapRadio.substr (0, cheapRadio.size() / 2)));
    ASSERT_TRUE (writeFile (home.factory().getChildFile ("Fuzzalope.gmipreset"), archive.at ("Fuzzalope.gmipreset")));
    ASSERT_TRUE (home.user().getChildFile ("$$-default-$$.gmipreset").create());
    ASSERT_TRUE (writeFile (home.user().getChildFile ("Mine.gmipreset"), "{\"half"));

    manager.refresh();

    // Every factory file now matches the archive: the empty and cut-short files were rewritten and
    // the missing ones unpacked.
    EXPECT_EQ (contentsOf (home.factory()), archive);
    EXPECT_EQ (contentsOf (home.user()), (std::map<std::string, std::string> { { "$$-default-$$.gmipreset", "" },
                                                                             { "Mine.gmipreset", "{\"half" } }))
        << "User files are the user's";
    // All 41 factory presets list, including the two that were repaired.
    EXPECT_EQ (listingOf (factoryTree()).size(), 41u);
}

TEST_F (PresetPanel, ScanListsCategoriesInOrderAndSkipsWhatIsNotOurs)
{
    const auto user = home.user();
    const auto state = distinctiveState();

    writePreset (user.getChildFile ("Bass/Dirty/d.gmipreset"), state);
    // The extension is matched with case ignored.
    writePreset (user.getChildFile ("Bass/x.GMIPRESET"), state);
    // Folders whose names start with a dot are scanned like any other.
    writePreset (user.getChildFile (".hidden/h.gmipreset"), state);
    writePreset (user.getChildFile ("B.gmipreset"), state);
    writePreset (user.getChildFile ("a.gmipreset"), state);
    // Each of these is skipped: a wrong extension, another plugin's name, the plugin name in the
    // wrong case, a file type other than PRESET, and text that is not JSON.
    writeFile (user.getChildFile ("Bass/notes.txt"), presetDocumentText (state));
    writeFile (user.getChildFile ("Bass/other.gmipreset"), R"({"Data":{},"FileType":"PRESET","Plugin":"Otherplug"})");
    writeFile (user.getChildFile ("Bass/wrongcase.gmipreset"), R"({"Data":{},"FileType":"PRESET","Plugin":"wobblecrank"})");
    writeFile (user.getChildFile ("Bass/layout.gmipreset"), R"({"Data":{},"FileType":"LAYOUT","Plugin":"Wobblecrank"})");
    writeFile (user.getChildFile ("Bass/broken.gmipreset"), "{");
    // An empty folder whose name differs from Bass/Dirty only by a space where the slash is.
    user.getChildFile ("bass dirty").createDirectory();

    manager.refresh();

    // Categories are ordered by relative path with case ignored, each followed by its presets,
    // then the top-level presets. "bass dirty" falls between "Bass" and "Bass/Dirty" because a
    // space sorts before a slash.
    EXPECT_EQ (listingOf (userTree()),
               (std::vector<std::string> { ".hidden/", ".hidden/h", "Bass/", "Bass/x", "bass dirty/", "Bass/Dirty/", "Bass/Dirty/d", "a", "B" }));

    const auto& cache = manager.getPresetCache();
    // Five user presets (d, x, h, B and a) plus the 41 factory ones; there is no user default,
    // since the user tree has presets.
    EXPECT_EQ (cache.size(), 5u + 41u);

    const auto x = pathOf (user.getChildFile ("Bass/x.GMIPRESET"));
    // The cache is keyed by full path and holds the parsed state, which must equal the state that
    // was written.
    ASSERT_EQ (cache.count (x), 1u);
    EXPECT_EQ (cache.at (x).path, x);
    EXPECT_EQ (cache.at (x).state, state);
    EXPECT_EQ (cache.count (pathOf (user.getChildFile ("Bass/other.gmipreset"))), 0u);
}
