// Saving, loading, updating and importing presets.

#include "PresetPanelTestSupport.h"
#include "support/WaitFor.h"

#include "util/DocumentFile.h"

#include <gmock/gmock.h>

#include <filesystem>

#include <unistd.h>

using namespace PresetTestSupport;

namespace
{
    // The name that a chosen file saves as: blanks trimmed, the extension in any case read.
    std::string presetNameFor (const juce::File& chosen)
    {
        // Blanks are trimmed before the extension check, so " x.gmipreset " still loses its
        // extension. The second trim removes blanks that stood before the extension.
        auto name = chosen.getFileName().trim();
        // 10 is the length of ".gmipreset". For example, "mine .gmipreset" becomes "mine " and
        // then "mine".
        return (name.endsWithIgnoreCase (".gmipreset") ? name.dropLastCharacters (10) : name).trim().toStdString();
    }

    // A preset document with the given mix and with the plug-in name in quotes swapped for the
    // given one, so tests can write presets of another plug-in.
    std::string presetText (float mix, const char* plugin = "Wobblecrank")
    {
        PluginState state;
        state.mix = mix;
        auto text = presetDocumentText (state);
        const std::string ours = "\"Wobblecrank\"";
        // Only the first quoted occurrence of the name is replaced.
        return text.replace (text.find (ours), ours.size(), std::string ("\"") + plugin + "\"");
    }
}

class PresetOperations : public PresetPanel
{
protected:
    // Every test starts from a panel that has scanned once.
    PresetOperations() { manager.refresh(); }

    // Applies a state as a host restoring a session would, through setStateInformation, then runs
    // audio before anything is read back.
    void loadIntoProcessor (const PluginState& state)
    {
        const auto bytes = state.toBytes();
        processor.setStateInformation (bytes.data(), (int) bytes.size());
        runAudio();
    }

    // A folder outside the presets tree, for files that tests drop or choose.
    TemporaryFolder outside;
};

TEST_F (PresetOperations, SavedPresetLoadsBackEqualInEveryField)
{
    // The processor is prepared at 48 kHz with 64-sample blocks before any state is loaded.
    processor.prepareToPlay (48000.0, 64);
    loadIntoProcessor (distinctiveState());
    const auto saved = processorState();
    // Checks the round trip through the host state before the preset round trip is tested.
    ASSERT_EQ (saved, distinctiveState());

    const auto file = home.user().getChildFile ("Saved.gmipreset");
    // The scripted save dialog returns fileToSave, and the add button then saves there.
    manager.fileToSave = file;
    manager.buttonClicked (&manager.getPresetAddButton());

    EXPECT_EQ (manager.dialogStart, home.user()) << "no preset was loaded: no name is offered";
    ASSERT_EQ (manager.getPresetCache().count (pathOf (file)), 1u) << "the save rescans";
    EXPECT_EQ (manager.getPresetCache().at (pathOf (file)).state, saved);
    EXPECT_EQ (listingOf (userTree()), (std::vector<std::string> { "$$-default-$$", "Saved" }));
    EXPECT_EQ (fileContent (file), presetDocumentText (saved)) << "one line, no byte-order mark, no line end";

    // Resets to defaults, so the load below has to bring every field back.
    loadIntoProcessor (PluginState());
    manager.loadPreset (pathOf (file));
    runAudio();
    EXPECT_EQ (processorState(), saved);
}

TEST_F (PresetOperations, SaveDialogAndFolderButton)
{
    manager.fileToSave = juce::File();   // cancelled
    manager.buttonClicked (&manager.getPresetAddButton());
    EXPECT_EQ (fileNamesIn (home.user()), (std::vector<std::string> { "$$-default-$$.gmipreset" }));

    // Outside User nothing is written: it would never be listed.
    manager.fileToSave = outside / "x.gmipreset";
    manager.buttonClicked (&manager.getPresetAddButton());
    // The chosen file outside User is not created, and exactly one failure is recorded.
    EXPECT_FALSE (manager.fileToSave.exists());
    EXPECT_EQ (manager.failures.size(), 1u);
    manager.failures.clear();
    // A relative path is refused.
    EXPECT_FALSE (manager.writePreset ("relative.gmipreset"));

    manager.buttonClicked (&manager.getFolderAddButton());
    // The folder button reveals User and nothing else.
    EXPECT_EQ (manager.revealed, juce::Array<juce::File> { home.user() });
}

TEST_F (PresetOperations, LoadIgnoresPathsThatAreNotListed)
{
    // 0.25 normalised reads back as 25 on the mix scale, as checked below.
    processor.mixParam->setValueNotifyingHost (0.25f);
    manager.loadPreset (pathOf (home.user().getChildFile ("Nowhere.gmipreset")));
    // Neither loading nor updating an unlisted path may change the processor or create the file.
    manager.updatePresetToCurrent (pathOf (home.user().getChildFile ("Nowhere.gmipreset")));
    EXPECT_EQ (processorState().mix, 25.0f);
    EXPECT_FALSE (home.user().getChildFile ("Nowhere.gmipreset").exists());
}

TEST_F (PresetOperations, UpdateToCurrentRewritesTheFileAndTheCache)
{
    const auto file = home.user().getChildFile ("Mine.gmipreset");
    writePreset (file, distinctiveState());
    manager.refresh();
    // Selected before the update, so the test can check that no rescan rebuilt the tree and
    // dropped the selection.
    findItem<PresetTreeItem> (userTree(), "Mine")->setSelected (true, true);

    processor.mixParam->setValueNotifyingHost (0.25f);
    const auto current = processorState();
    ASSERT_NE (current, distinctiveState());

    findItem<PresetTreeItem> (userTree(), "Mine")->updateRequested.emit (pathOf (file));   // "Update To Current"

    // The file and the cache both hold the current state.
    EXPECT_EQ (readPresetDocument (fileContent (file)), current);
    EXPECT_EQ (manager.getPresetCache().at (pathOf (file)).state, current);
    EXPECT_TRUE (findItem<PresetTreeItem> (userTree(), "Mine")->isSelected()) << "nothing is rescanned";

    // A factory preset is never overwritten.
    const auto factoryFile = home.factory().getChildFile ("destroy.gmipreset");
    const auto factoryBefore = fileContent (factoryFile);
    // The update request on a factory item leaves its bytes and its cached state as they were.
    findItem<PresetTreeItem> (factoryTree(), "destroy")->updateRequested.emit (pathOf (factoryFile));
    EXPECT_EQ (fileContent (factoryFile), factoryBefore);
    EXPECT_NE (manager.getPresetCache().at (pathOf (factoryFile)).state, current);
}

TEST_F (PresetOperations, FailedUpdateChangesNeitherFileNorCache)
{
    const auto file = home.user().getChildFile ("Mine.gmipreset");
    writePreset (file, distinctiveState());
    manager.refresh();
    const auto before = fileContent (file);

    // Changes the mix so that the update would change the file.
    processor.mixParam->setValueNotifyingHost (0.25f);

    {
        // Under a 100-byte limit the update is expected to fail.
        FileSizeLimit fullDisk (100);
        manager.updatePresetToCurrent (pathOf (file));
    }

    EXPECT_EQ (fileContent (file), before);
    EXPECT_EQ (manager.getPresetCache().at (pathOf (file)).state, distinctiveState());
    // Only the default preset and Mine remain, so the failed write left no stray file.
    EXPECT_EQ (fileNamesIn (home.user()), (std::vector<std::string> { "$$-default-$$.gmipreset", "Mine.gmipreset" })) << "no temporary file is left";

    // Loading it later applies what the file holds.
    manager.loadPreset (pathOf (file));
    EXPECT_EQ (processorState().mix, distinctiveState().mix);
}

TEST_F (PresetOperations, ImportingAPresetFileCopiesItIntoImported)
{
    const auto dropped = outside / "Dropped.gmipreset";
    writeFile (dropped, presetText (33.0f));
    // The files hold mixes 33, 34 and 35, the last one for another plug-in.
    writeFile (outside / "Shout.GMIPRESET", presetText (34.0f));
    writeFile (outside / "Alien.gmipreset", presetText (35.0f, "Otherplug"));

    EXPECT_TRUE (manager.importFiles ({ dropped.getFullPathName() }));
    // The file is copied byte for byte into User/Imported under its own name.
    EXPECT_EQ (fileContent (home.user().getChildFile ("Imported/Dropped.gmipreset")), presetText (33.0f));
    // A category is listed with a trailing "/" followed by its presets, ahead of the loose User
    // presets.
    EXPECT_EQ (listingOf (userTree()), (std::vector<std::string> { "Imported/", "Imported/Dropped", "$$-default-$$" }));

    // The extension in capitals is a preset too; another plug-in's preset is copied but not listed.
    EXPECT_TRUE (manager.importFiles ({ (outside / "Shout.GMIPRESET").getFullPathName(), (outside / "Alien.gmipreset").getFullPathName() }));
    // The other plug-in's preset is on disk, but the scan leaves it out of the listing below.
    EXPECT_TRUE (home.user().getChildFile ("Imported/Alien.gmipreset").existsAsFile());
    EXPECT_EQ (listingOf (userTree()),
               (std::vector<std::string> { "Imported/", "Imported/Dropped", "Imported/Shout", "$$-default-$$" }));
}

TEST_F (PresetOperations, ImportRefusesFilesThatAreNotPresets)
{
    // Each file breaks a different rule: empty, leading byte-order mark, leading blank, another
    // file type, wrong extension, and below a fifo and a missing file.
    writeFile (outside / "empty.gmipreset", "");
    writeFile (outside / "bom.gmipreset", "\xEF\xBB\xBF" + presetText (1.0f));
    writeFile (outside / "blank.gmipreset", " " + presetText (1.0f));
    writeFile (outside / "layout.gmipreset", R"({"FileType":"LAYOUT"})");
    writeFile (outside / "notes.txt", presetText (1.0f));
    ASSERT_EQ (mkfifo ((outside / "pipe.gmipreset").getFullPathName().toRawUTF8(), 0600), 0);

    juce::StringArray drops;
    for (const auto* name : { "empty.gmipreset", "bom.gmipreset", "blank.gmipreset", "layout.gmipreset", "notes.txt",
                              "pipe.gmipreset", "missing.gmipreset" })
        drops.add ((outside / name).getFullPathName());
    // An empty path and a relative path are part of the drop too; neither appears in the message
    // below.
    drops.add ("");
    drops.add ("relative/path.gmipreset");

    EXPECT_FALSE (manager.importFiles (drops));
    // An empty drop is refused as well.
    EXPECT_FALSE (manager.importFiles ({}));
    EXPECT_FALSE (home.user().getChildFile ("Imported").exists());

    // Each file with the preset extension is told, with its reason, in one message;
    // the others may be another taker's.
    EXPECT_EQ (manager.failures, std::vector<std::string> { "Import failed: "
                                                            "\"empty.gmipreset\": it is empty.\n"
                                                            "\"bom.gmipreset\": it does not hold a preset.\n"
                                                            "\"blank.gmipreset\": it does not hold a preset.\n"
                                                            "\"layout.gmipreset\": it does not hold a preset.\n"
                                                            "\"pipe.gmipreset\": it is not a plain file.\n"
                                                            "\"missing.gmipreset\": it does not exist." });
}

// A drop that the preset import does not take goes on to the layout and the help panel,
// which read only its first file; what nobody took is told once, after all of them.
TEST_F (PresetOperations, WhatNoTakerTookIsToldOnceAfterTheOthersHadTheirTurn)
{
    // Plain text under the preset extension, which no taker accepts.
    writeFile (outside / "notes.gmipreset", "Remember to buy strings.\n");
    writeFile (outside / "empty.gmipreset", "");
    writeFile (outside / "theirs.gmipreset", R"({"FileType":"LAYOUT"})");
    writeFile (outside / "good.gmipreset", presetText (5.0f));
    writeFile (outside / "notes.txt", "not a preset");
    const auto path = [this] (const char* name) { return (outside / name).getFullPathName(); };

    const std::string notes = "\"notes.gmipreset\": it does not hold a preset.";
    const std::string empty = "\"empty.gmipreset\": it is empty.";

    // Each case gives the other takers' answer, how often they must be asked, and the messages
    // expected.
    const struct
    {
        const char* what;
        juce::StringArray drop;
        // What the callback answers when asked whether another taker takes the drop.
        bool othersTake;
        // 0 when the drop held an importable preset, 1 otherwise.
        int othersAsked;
        // At most one message, listing every refused file that has the preset extension.
        std::vector<std::string> told;
    } cases[] {
        { "plain text that nobody takes", { path ("notes.gmipreset") }, false, 1, { "Import failed: " + notes } },
        { "another taker's document", { path ("theirs.gmipreset") }, true, 1, {} },
        { "theirs first, a second file nobody reads", { path ("theirs.gmipreset"), path ("empty.gmipreset") }, true, 1, { "Import failed: " + empty } },
        { "two that nobody takes", { path ("notes.gmipreset"), path ("empty.gmipreset") }, false, 1, { "Import failed: " + notes + "\n" + empty } },
        { "a preset and plain text", { path ("good.gmipreset"), path ("notes.gmipreset") }, true, 0, { "Import failed: " + notes } },
        { "files of other kinds", { path ("notes.txt") }, false, 1, {} },
        { "a folder that cannot be copied and plain text", { home.user().getFullPathName(), path ("notes.gmipreset") }, false, 1,
          { "Import failed: \"User\": the folder holds the User presets folder.\n" + notes } },
    };

    // The third case shows that a taker reading only the first file leaves the second one to be
    // told. The sixth shows that files with other extensions are never told.
    for (const auto& c : cases)
    {
        manager.failures.clear();
        int asked = 0;
        // The callback counts how often it is asked and gives the case's answer.
        manager.importFiles (c.drop, [&] { ++asked; return c.othersTake; });
        EXPECT_EQ (asked, c.othersAsked) << c.what;
        EXPECT_EQ (manager.failures, c.told) << c.what;
    }
}

TEST_F (PresetOperations, ImportReplacesSameNamedPresetsButNeverLosesOne)
{
    const auto existing = home.user().getChildFile ("Imported/Same.gmipreset");
    // An earlier import with mix 10 sits where the new file will go.
    writeFile (existing, presetText (10.0f));

    // A bigger replacement whose copy fails (the disk fills up) leaves the old one.
    auto bigger = presetText (20.0f);
    // 4000 blanks push the replacement past the 1000-byte limit below.
    bigger += std::string (4000, ' ');
    writeFile (outside / "Same.gmipreset", bigger);

    {
        FileSizeLimit fullDisk (1000);
        EXPECT_FALSE (manager.importFiles ({ (outside / "Same.gmipreset").getFullPathName() }));
    }

    EXPECT_EQ (fileContent (existing), presetText (10.0f));
    // Only Same.gmipreset remains, with no temporary file beside it.
    EXPECT_EQ (fileNamesIn (existing.getParentDirectory()), (std::vector<std::string> { "Same.gmipreset" }));

    EXPECT_TRUE (manager.importFiles ({ (outside / "Same.gmipreset").getFullPathName() }));
    EXPECT_EQ (fileContent (existing), bigger);

    // Dropping a preset that already is the imported one keeps it as it is.
    EXPECT_TRUE (manager.importFiles ({ existing.getFullPathName() }));
    // Copying the file onto itself leaves it whole.
    EXPECT_EQ (fileContent (existing), bigger);
}

TEST_F (PresetOperations, ImportingAFolderCopiesAllOfItAsCategories)
{
    writeFile (outside / "Pack/a.gmipreset", presetText (1.0f));
    writeFile (outside / "Pack/readme.txt", "read me");
    writeFile (outside / "Pack/Sub/b.gmipreset", presetText (2.0f));
    // A link inside the pack pointing back at the outside folder, which holds the pack; following
    // it would copy without end.
    ASSERT_EQ (symlink (outside.folder.getFullPathName().toRawUTF8(), (outside / "Pack/Sub/loop").getFullPathName().toRawUTF8()), 0);

    // The folder becomes a category of User under its own name, not part of Imported, and its
    // non-preset files come along.
    EXPECT_TRUE (manager.importFiles ({ (outside / "Pack").getFullPathName() }));
    EXPECT_EQ (fileContent (home.user().getChildFile ("Pack/readme.txt")), "read me");
    EXPECT_FALSE (home.user().getChildFile ("Pack/Sub/loop").exists()) << "links are not followed";
    EXPECT_EQ (listingOf (userTree()), (std::vector<std::string> { "Pack/", "Pack/a", "Pack/Sub/", "Pack/Sub/b", "$$-default-$$" }));
}

TEST_F (PresetOperations, ImportRefusesFoldersThatWouldCopyIntoThemselves)
{
    writeFile (home.user().getChildFile ("Bass/b.gmipreset"), presetText (1.0f));
    writeFile (home.user().getChildFile ("Imported/i.gmipreset"), presetText (2.0f));
    ASSERT_EQ (symlink (home.user().getFullPathName().toRawUTF8(), (outside / "UserLink").getFullPathName().toRawUTF8()), 0);
    manager.refresh();
    const auto listingBefore = listingOf (userTree());

    // Each folder here is User, holds User, already is a category in it, or reaches User through a
    // link or "..". Copying any of them would copy User into itself or a category onto itself.
    const juce::File refused[] = {
        home.user(),
        home.presetsRoot(),
        home.presetsRoot().getParentDirectory(),
        home.home / "Documents",
        home.home.folder,
        home.user().getChildFile ("Bass"),        // would be copied onto itself
        home.user().getChildFile ("Imported"),
        outside / "UserLink",                     // the User folder under another name
        home.user().getChildFile ("Bass/../Bass"),
    };

    for (const auto& folder : refused)
        EXPECT_FALSE (manager.importFiles ({ folder.getFullPathName() })) << folder.getFullPathName();

    // None of them added anything to the listing or to the folder.
    EXPECT_EQ (listingOf (userTree()), listingBefore);
    EXPECT_EQ (fileNamesIn (home.user()), (std::vector<std::string> { "$$-default-$$.gmipreset", "Bass", "Imported" }));

    // A folder below a category is a new category of its own.
    writeFile (home.user().getChildFile ("Bass/Deep/d.gmipreset"), presetText (3.0f));
    // Bass/Deep is not a top-level category, so it is copied into User as a new top-level "Deep".
    EXPECT_TRUE (manager.importFiles ({ home.user().getChildFile ("Bass/Deep").getFullPathName() }));
    EXPECT_TRUE (home.user().getChildFile ("Deep/d.gmipreset").existsAsFile());
}

TEST_F (PresetOperations, SaveAddsTheExtensionToANameTypedWithoutIt)
{
    processor.mixParam->setValueNotifyingHost (0.25f);

    // A name without the extension gets it. "v1.2" keeps its dot and still gets it. An extension
    // in capitals is written in lower case.
    const struct { const char* typed; const char* saved; } cases[] {
        { "My Sound", "My Sound.gmipreset" },
        { "v1.2", "v1.2.gmipreset" },
        { "Loud.GMIPRESET", "Loud.gmipreset" },
    };

    for (const auto& c : cases)
    {
        manager.fileToSave = home.user().getChildFile (c.typed);
        manager.buttonClicked (&manager.getPresetAddButton());
        // Reads each saved file back and compares it with the processor's state.
        EXPECT_EQ (readPresetDocument (fileContent (home.user().getChildFile (c.saved))), processorState()) << c.typed;
    }

    EXPECT_EQ (fileNamesIn (home.user()),
               (std::vector<std::string> { "$$-default-$$.gmipreset", "Loud.gmipreset", "My Sound.gmipreset", "v1.2.gmipreset" }));
    EXPECT_EQ (listingOf (userTree()), (std::vector<std::string> { "$$-default-$$", "Loud", "My Sound", "v1.2" }));
    EXPECT_TRUE (manager.replaceQuestions.isEmpty()) << "none of them existed";

    // The file that is then written is the one the user is asked about.
    const auto mySound = home.user().getChildFile ("My Sound.gmipreset");
    const auto before = fileContent (mySound);
    processor.mixParam->setValueNotifyingHost (0.75f);
    // Typed without the extension, yet the question names the file with it.
    manager.fileToSave = home.user().getChildFile ("My Sound");

    // Scripts the answer to the replace question; "no" leaves the file unchanged.
    manager.replaceAnswer = false;
    manager.buttonClicked (&manager.getPresetAddButton());
    EXPECT_EQ (manager.replaceQuestions, juce::Array<juce::File> { mySound });
    EXPECT_EQ (fileContent (mySound), before);

    manager.replaceAnswer = true;
    manager.buttonClicked (&manager.getPresetAddButton());
    EXPECT_EQ (readPresetDocument (fileContent (mySound)), processorState());
    EXPECT_TRUE (manager.failures.empty());
}

TEST_F (PresetOperations, SaveAsksOnceBeforeReplacingWhicheverWayTheNameIsTyped)
{
    const auto mySound = home.user().getChildFile ("My Sound.gmipreset");
    writeFile (mySound, presetText (1.0f));
    const auto before = fileContent (mySound);
    processor.mixParam->setValueNotifyingHost (0.75f);

    // The save dialog itself asks nothing: the panel does, once, for the file it writes.
    for (const auto* typed : { "My Sound", "My Sound.gmipreset" })
    {
        manager.fileToSave = home.user().getChildFile (typed);
        manager.replaceQuestions.clear();
        manager.replaceAnswer = false;
        // Each way of typing the name leads to exactly one question, always about the same file.
        manager.buttonClicked (&manager.getPresetAddButton());
        EXPECT_EQ (manager.replaceQuestions, juce::Array<juce::File> { mySound }) << typed;
        EXPECT_EQ (fileContent (mySound), before) << typed;
    }

    manager.fileToSave = mySound;
    manager.replaceQuestions.clear();
    manager.replaceAnswer = true;
    manager.buttonClicked (&manager.getPresetAddButton());
    // With the answer "yes" the file is written after one question, not two.
    EXPECT_EQ (manager.replaceQuestions.size(), 1);
    EXPECT_EQ (readPresetDocument (fileContent (mySound)), processorState());
    EXPECT_TRUE (manager.failures.empty());
}

TEST_F (PresetOperations, SaveRefusesANameOfNothingButTheExtension)
{
    const auto before = fileNamesIn (home.user());

    // The extension alone in either case, the extension after leading blanks, or a blank only:
    // none of these holds a name.
    for (const auto* typed : { ".gmipreset", ".GMIPRESET", "  .gmipreset", " " })
    {
        manager.failures.clear();
        manager.fileToSave = home.user().getChildFile (typed);
        manager.buttonClicked (&manager.getPresetAddButton());

        // Nothing is written for any of them.
        EXPECT_EQ (fileNamesIn (home.user()), before) << '"' << typed << '"';
        EXPECT_EQ (manager.failures, (std::vector<std::string> { "Preset not saved: The preset has no name: type one before \".gmipreset\"." }))
            << '"' << typed << '"';
    }

    EXPECT_TRUE (manager.replaceQuestions.isEmpty());
    EXPECT_EQ (listingOf (userTree()), (std::vector<std::string> { "$$-default-$$" }));
}

TEST_F (PresetOperations, UpdateRefusesAReadOnlyPreset)
{
    namespace fs = std::filesystem;
    const auto file = home.user().getChildFile ("Locked.gmipreset");
    writePreset (file, distinctiveState());
    // Read-only for everyone, the owner included.
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions (file.getFullPathName().toStdString(), readOnly);
    manager.refresh();
    const auto before = fileContent (file);

    processor.mixParam->setValueNotifyingHost (0.25f);
    findItem<PresetTreeItem> (userTree(), "Locked")->updateRequested.emit (pathOf (file));   // "Update To Current"

    EXPECT_EQ (fileContent (file), before);
    // The refused update also leaves the mode bits as they were.
    EXPECT_EQ (fs::status (file.getFullPathName().toStdString()).permissions() & fs::perms::all, readOnly);
    EXPECT_EQ (manager.getPresetCache().at (pathOf (file)).state, distinctiveState());
    // The message quotes the preset's name without its extension and gives the cause.
    EXPECT_EQ (manager.failures, (std::vector<std::string> { "Preset not updated: \"Locked\" could not be written: the file is read-only." }));
    EXPECT_EQ (fileNamesIn (home.user()), (std::vector<std::string> { "$$-default-$$.gmipreset", "Locked.gmipreset" }));
}

TEST_F (PresetOperations, EveryFailureTellsTheUserWhatFailedAndWhy)
{
    const auto mine = home.user().getChildFile ("Mine.gmipreset");
    writePreset (mine, distinctiveState());
    writeFile (outside / "Dropped.gmipreset", presetText (33.0f) + std::string (2000, ' '));
    writeFile (outside / "notes.txt", "not a preset");
    manager.refresh();

    // Clears the recorded failures, runs the action, and returns only what the action recorded.
    const auto failuresOf = [this] (auto&& action)
    {
        manager.failures.clear();
        action();
        return manager.failures;
    };

    using ::testing::ElementsAre;
    using ::testing::StartsWith;

    // What works, and drops that are not presets (another taker's), show nothing.
    EXPECT_TRUE (failuresOf ([&]
    {
        // Every action here succeeds. The drop holds a preset padded with blanks and a file of
        // another kind.
        manager.fileToSave = home.user().getChildFile ("Fine.gmipreset");
        manager.buttonClicked (&manager.getPresetAddButton());
        manager.updatePresetToCurrent (pathOf (mine));
        manager.importFiles ({ (outside / "Dropped.gmipreset").getFullPathName(), (outside / "notes.txt").getFullPathName() });
        manager.buttonClicked (&manager.getFolderAddButton());
        manager.setVisible (true);
        manager.setVisible (false);
    }).empty());

    {
        // Under a 100-byte limit, each action below is expected to report one failure that names
        // what was done and the file.
        FileSizeLimit fullDisk (100);

        EXPECT_THAT (failuresOf ([&]
        {
            manager.fileToSave = home.user().getChildFile ("Big.gmipreset");
            manager.buttonClicked (&manager.getPresetAddButton());
        }), ElementsAre (StartsWith ("Preset not saved: \"Big.gmipreset\" could not be written: ")));

        EXPECT_THAT (failuresOf ([&] { manager.updatePresetToCurrent (pathOf (mine)); }),
                     ElementsAre (StartsWith ("Preset not updated: \"Mine\" could not be written: ")));

        EXPECT_THAT (failuresOf ([&] { manager.importFiles ({ (outside / "Dropped.gmipreset").getFullPathName() }); }),
                     ElementsAre (StartsWith ("Import failed: \"Dropped.gmipreset\": ")));
    }

    // User is refused with its reason; notes.txt, which is not a preset, adds nothing.
    EXPECT_EQ (failuresOf ([&] { manager.importFiles ({ home.user().getFullPathName(), (outside / "notes.txt").getFullPathName() }); }),
               (std::vector<std::string> { "Import failed: \"User\": the folder holds the User presets folder." }));

    // Scripts the file browser so that it cannot be opened.
    manager.fileBrowserOpens = false;
    EXPECT_EQ (failuresOf ([&] { manager.buttonClicked (&manager.getFolderAddButton()); }),
               (std::vector<std::string> { "Folder not shown: No file browser could be opened to show \""
                                           + home.user().getFullPathName().toStdString() + "\"." }));

    // A presets folder that cannot be created (a file stands where it belongs).
    const auto grelkmoor = home.home / "Documents/Grelkmoor";
    // Deleting the folder above the presets tree and putting a file in its place makes every
    // attempt to create the tree fail.
    ASSERT_TRUE (grelkmoor.deleteRecursively());
    ASSERT_TRUE (writeFile (grelkmoor, "in the way"));
    // Matches one message that names what failed, the folder and the cause.
    const auto cannotCreate = [] (const std::string& whatFailed)
    {
        return ElementsAre (::testing::AllOf (StartsWith (whatFailed + ": The folder \""),
                                              ::testing::HasSubstr ("\" could not be created: ")));
    };

    EXPECT_THAT (failuresOf ([&] { manager.buttonClicked (&manager.getPresetAddButton()); }), cannotCreate ("Preset not saved"));
    EXPECT_THAT (failuresOf ([&] { manager.buttonClicked (&manager.getFolderAddButton()); }), cannotCreate ("Folder not shown"));
    EXPECT_THAT (failuresOf ([&] { manager.setVisible (true); }), cannotCreate ("Presets not listed"));
    // A refresh while hidden records nothing, although the folder still cannot be created.
    EXPECT_TRUE (failuresOf ([&] { manager.setVisible (false); manager.refresh(); }).empty()) << "a hidden panel shows nothing";
}

//==============================================================================
TEST_F (PresetOperations, ANameIsOnePresetWhateverTheCaseOfItsExtensionAndTheBlanksAroundIt)
{
    const auto mine = home.user().getChildFile ("mine.gmipreset");
    const auto old = home.user().getChildFile ("Old.GMIPRESET");   // listed as "Old"
    writeFile (mine, presetText (1.0f));
    writeFile (old, presetText (2.0f));
    manager.refresh();

    // The typed names differ in the case of the extension or in blanks around the name. Each must
    // map to the one existing file instead of creating another.
    const struct { const char* typed; juce::File preset; } cases[] {
        { "mine.GMIPRESET", mine }, { "mine.GmiPreset", mine }, { "mine ", mine }, { "  mine", mine },
        { "mine .gmipreset", mine }, { "mine.gmipreset ", mine }, { "mine", mine },
        { "Old", old }, { "Old.gmipreset", old }, { "Old ", old },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("\"") + c.typed + "\"");
        const auto files = fileNamesIn (home.user());
        const auto before = fileContent (c.preset);
        // Flips the mix between 25 and 75, so each round saves a state that differs from what the
        // file holds.
        processor.mixParam->setValueNotifyingHost (processor.mixParam->get() > 50.0f ? 0.25f : 0.75f);
        manager.fileToSave = home.user().getChildFile (c.typed);

        // Asked about the one preset of that name; no answer, no change.
        manager.replaceQuestions.clear();
        manager.replaceAnswer = false;
        manager.buttonClicked (&manager.getPresetAddButton());
        EXPECT_EQ (manager.replaceQuestions, juce::Array<juce::File> { c.preset });
        EXPECT_EQ (fileContent (c.preset), before);

        manager.replaceAnswer = true;
        manager.buttonClicked (&manager.getPresetAddButton());
        EXPECT_EQ (readPresetDocument (fileContent (c.preset)), processorState());
        // The same file names as before, so no second file such as "mine .gmipreset" was made.
        EXPECT_EQ (fileNamesIn (home.user()), files) << "a second file";
    }

    // Still three presets; Old.GMIPRESET was rewritten under its own name.
    EXPECT_EQ (listingOf (userTree()), (std::vector<std::string> { "$$-default-$$", "mine", "Old" }));
    EXPECT_TRUE (manager.failures.empty());
}

TEST_F (PresetOperations, ACategoryTypedWithTheNameIsMadeInsideUserAndNothingIsWrittenOutsideIt)
{
    // A "/" in the typed name makes the folders before it, creating each missing level.
    for (const auto* typed : { "live/verse one", "live/encore/last song.GMIPRESET" })
    {
        manager.fileToSave = home.user().getChildFile (typed);
        manager.buttonClicked (&manager.getPresetAddButton());
    }

    EXPECT_TRUE (manager.failures.empty());
    EXPECT_EQ (readPresetDocument (fileContent (home.user().getChildFile ("live/verse one.gmipreset"))), processorState());
    // A category's own presets come before its subcategories: "live/verse one" precedes
    // "live/encore/".
    EXPECT_EQ (listingOf (userTree()), (std::vector<std::string> { "live/", "live/verse one", "live/encore/", "live/encore/last song",
                                                                    "$$-default-$$" }));

    // Typed with "..", chosen elsewhere, or through a link out of User: nothing is made or
    // written, and the user is told where presets go and how a category is made.
    ASSERT_EQ (symlink (outside.folder.getFullPathName().toRawUTF8(), home.user().getChildFile ("Away").getFullPathName().toRawUTF8()), 0);
    const auto filesBefore = fileNamesIn (home.user());
    // Two ".." paths, a plain outside path, and two paths through the link, one of them into a
    // folder that does not exist yet.
    const juce::File notInUser[] {
        home.user().getChildFile ("../escaped"),
        home.user().getChildFile ("live/../../escaped/x"),
        outside / "elsewhere/x",
        home.user().getChildFile ("Away/x"),
        home.user().getChildFile ("Away/new/x"),
    };

    for (const auto& chosen : notInUser)
    {
        SCOPED_TRACE (chosen.getFullPathName());
        manager.failures.clear();
        manager.fileToSave = chosen;
        manager.buttonClicked (&manager.getPresetAddButton());

        // The quoted name comes from presetNameFor: the chosen file's last name without its
        // extension, for example "x" for "Away/x".
        EXPECT_EQ (manager.failures, (std::vector<std::string> {
            "Preset not saved: \"" + presetNameFor (chosen) + "\" would be saved outside the User folder \""
            + home.user().getFullPathName().toStdString() + "\". Presets are saved there or in a folder inside it, which the "
            "list shows as a category: type \"Category/Name\" to save into one." }));
    }

    // Nothing reached the outside folder through the link.
    EXPECT_TRUE (fileNamesIn (outside.folder).empty());
    EXPECT_EQ (fileNamesIn (home.presetsRoot()), (std::vector<std::string> { "Factory", "User" }));
    EXPECT_EQ (fileNamesIn (home.user()), filesBefore);

    // A save that fails in a new category takes the category back.
    manager.failures.clear();
    {
        FileSizeLimit fullDisk (100);
        // Both "new" and "deeper" are made for this save, and the size limit then makes it fail.
        manager.fileToSave = home.user().getChildFile ("new/deeper/x");
        manager.buttonClicked (&manager.getPresetAddButton());
    }

    // This message keeps the extension in the name, unlike the message for a save outside User.
    EXPECT_THAT (manager.failures, ::testing::ElementsAre (::testing::StartsWith ("Preset not saved: \"x.gmipreset\" could not be written: ")));
    // "new" and "deeper" are gone again.
    EXPECT_EQ (fileNamesIn (home.user()), filesBefore);
}

TEST_F (PresetOperations, TheSaveDialogOffersTheCurrentPresetsNameAndNeverTheFolders)
{
    const auto verse = home.user().getChildFile ("live/verse one.gmipreset");
    writePreset (verse, distinctiveState());
    manager.refresh();

    // Cancels the dialog and returns where it started.
    const auto startOfDialog = [this]
    {
        manager.fileToSave = juce::File();   // cancelled
        manager.buttonClicked (&manager.getPresetAddButton());
        return manager.dialogStart;
    };

    EXPECT_EQ (startOfDialog(), home.user()) << "no preset loaded: User, with no name";

    // A User preset in its category; a factory preset into User.
    manager.loadPreset (pathOf (verse));
    // A loaded User preset is offered as itself, category included.
    EXPECT_EQ (startOfDialog(), verse);

    const auto radio = home.factory().getChildFile ("Cheap Radio.gmipreset");
    ASSERT_EQ (manager.getPresetCache().count (pathOf (radio)), 1u);
    manager.loadPreset (pathOf (radio));
    // A loaded factory preset is offered under its name in User, not in Factory.
    EXPECT_EQ (startOfDialog(), home.user().getChildFile ("Cheap Radio.gmipreset"));

    // The preset just saved, whichever way its name was typed, and the one just updated.
    manager.fileToSave = home.user().getChildFile ("Mine.GMIPRESET ");
    manager.buttonClicked (&manager.getPresetAddButton());
    EXPECT_EQ (startOfDialog(), home.user().getChildFile ("Mine.gmipreset"));

    // Updating a preset makes it the one the dialog offers.
    manager.updatePresetToCurrent (pathOf (verse));
    EXPECT_EQ (startOfDialog(), verse);

    // Its category gone: its name, in User.
    ASSERT_TRUE (verse.getParentDirectory().deleteRecursively());
    EXPECT_EQ (startOfDialog(), home.user().getChildFile ("verse one.gmipreset"));
    EXPECT_TRUE (manager.failures.empty());
}

TEST_F (PresetOperations, AnImportCutShortByAFullDiskLeavesNothingItMade)
{
    writeFile (outside / "Pack/a.gmipreset", presetText (1.0f));
    writeFile (outside / "Pack/Sub/b.gmipreset", presetText (2.0f));
    writeFile (outside / "Single.gmipreset", presetText (3.0f));
    // The listing before the failed import, for comparison afterwards.
    const auto listing = listingOf (userTree());

    {
        FileSizeLimit fullDisk (100);
        // Both the folder and the single file fail, and neither Pack nor Imported may remain.
        EXPECT_FALSE (manager.importFiles ({ (outside / "Pack").getFullPathName(), (outside / "Single.gmipreset").getFullPathName() }));
    }

    EXPECT_EQ (fileNamesIn (home.user()), (std::vector<std::string> { "$$-default-$$.gmipreset" })) << "no Pack, no Imported";
    // One message: the folder first, then the single file on a later line.
    EXPECT_THAT (manager.failures, ::testing::ElementsAre (::testing::AllOf (::testing::StartsWith ("Import failed: \"Pack\": "),
                                                                             ::testing::HasSubstr ("\n\"Single.gmipreset\": "))));
    EXPECT_EQ (listingOf (userTree()), listing);

    // Folders that were there before stay, with what was in them.
    writeFile (home.user().getChildFile ("Pack/mine.gmipreset"), presetText (4.0f));
    writeFile (home.user().getChildFile ("Imported/kept.gmipreset"), presetText (5.0f));

    {
        FileSizeLimit fullDisk (100);
        EXPECT_FALSE (manager.importFiles ({ (outside / "Pack").getFullPathName(), (outside / "Single.gmipreset").getFullPathName() }));
    }

    // Pack and Imported existed before, so only what the import added is taken away.
    EXPECT_EQ (fileNamesIn (home.user().getChildFile ("Pack")), (std::vector<std::string> { "mine.gmipreset" }));
    EXPECT_EQ (fileNamesIn (home.user().getChildFile ("Imported")), (std::vector<std::string> { "kept.gmipreset" }));
}

TEST_F (PresetOperations, PresetFilesLeftOutOfTheListAreToldOnceEachWhereTheListIsOpen)
{
    // One file for each reason the scan gives: another plug-in, cut-off JSON, over the size cap,
    // no plug-in key, empty.
    writeFile (home.user().getChildFile ("Bass/alien.gmipreset"), presetText (1.0f, "Otherplug"));
    writeFile (home.user().getChildFile ("broken.gmipreset"), "{\"FileType\":");
    writeFile (home.user().getChildFile ("huge.gmipreset"), std::string (DocumentFile::maxSize + 1, ' '));
    writeFile (home.user().getChildFile ("nameless.gmipreset"), "{\"FileType\":\"PRESET\"}");
    writeFile (home.factory().getChildFile ("empty.gmipreset"), "");
    const auto quotedPath = [] (const juce::File& file) { return "\"" + file.getFullPathName().toStdString() + "\""; };

    // Scans of a list that nobody looks at tell nothing.
    manager.refresh();
    manager.setVisible (true);
    manager.setVisible (false);
    EXPECT_TRUE (manager.failures.empty());

    // Puts the panel into a window on screen, so that its list counts as one someone looks at.
    juce::Component window;
    window.setSize (730, 757);
    window.addChildComponent (manager);
    window.addToDesktop (0);
    window.setVisible (true);

    manager.setVisible (true);
    // One message lists each skipped file by its full path and reason, with the User files before
    // the Factory one.
    EXPECT_EQ (manager.failures, (std::vector<std::string> { "Presets not listed: "
        + quotedPath (home.user().getChildFile ("Bass/alien.gmipreset")) + ": it is a preset of another plug-in, \"Otherplug\".\n"
        + quotedPath (home.user().getChildFile ("broken.gmipreset")) + ": it does not hold a preset.\n"
        + quotedPath (home.user().getChildFile ("huge.gmipreset")) + ": it is over 1 MB, far too big for a preset.\n"
        + quotedPath (home.user().getChildFile ("nameless.gmipreset")) + ": it does not say which plug-in it is for.\n"
        + quotedPath (home.factory().getChildFile ("empty.gmipreset")) + ": it is empty." }));

    // Once: not at the next scan, nor in another editor's list.
    manager.failures.clear();
    manager.setVisible (false);
    manager.setVisible (true);
    manager.refresh();

    // A second panel on the same processor, as another open editor would be.
    ScriptedPresetManager otherEditors { &processor, 277, 664 };
    window.addChildComponent (otherEditors);
    otherEditors.setVisible (true);
    EXPECT_TRUE (manager.failures.empty());
    EXPECT_TRUE (otherEditors.failures.empty());

    // A file changed since is told again; one mended is listed.
    writeFile (home.user().getChildFile ("broken.gmipreset"), "{\"FileType\":\"PRES");
    writePreset (home.user().getChildFile ("nameless.gmipreset"), distinctiveState());
    manager.refresh();
    // With one file the message begins "Preset not listed" instead of "Presets not listed".
    EXPECT_EQ (manager.failures, (std::vector<std::string> { "Preset not listed: " + quotedPath (home.user().getChildFile ("broken.gmipreset"))
                                                             + ": it does not hold a preset." }));
    // nameless now holds a valid preset and is listed. Bass still shows as a category although
    // alien.gmipreset is left out.
    EXPECT_EQ (listingOf (userTree()), (std::vector<std::string> { "Bass/", "$$-default-$$", "nameless" }));

    // Many at once: the first eight, and how many more.
    manager.failures.clear();

    // Ten unreadable files found in one scan.
    for (int i = 0; i < 10; ++i)
        writeFile (home.user().getChildFile ("Many/" + juce::String (i) + ".gmipreset"), "not a preset");

    manager.refresh();
    ASSERT_EQ (manager.failures.size(), 1u);
    // Nine lines: the heading with the first file, seven more files, then "And 2 more." for the
    // remaining 10 - 8.
    EXPECT_EQ (juce::StringArray::fromLines (manager.failures[0]).size(), 9);
    EXPECT_TRUE (juce::String (manager.failures[0]).endsWith ("\nAnd 2 more.")) << manager.failures[0];

    // Removed before the window leaves the desktop, and before either panel is destroyed.
    window.removeChildComponent (&otherEditors);
    window.removeChildComponent (&manager);
    window.removeFromDesktop();
}

namespace
{
    // A panel whose "Manage..." button runs the real opener; only the messages are caught.
    class PanelWithRealOpener : public PresetManager
    {
    public:
        using PresetManager::PresetManager;
        // Messages are recorded here, so the tests can compare them.
        std::vector<std::string> failures;

    protected:
        // Joins what failed and why with ": ", the form every expected message in this file has.
        void reportFailure (const juce::String& whatFailed, const juce::String& why) override
        {
            failures.push_back ((whatFailed + ": " + why).toStdString());
        }
    };

    // PATH holds only a folder with the given opener script (or none); the script has
    // nothing but the shell's own commands.
    class OpenerOnPath
    {
    public:
        // Sets PATH to a folder that holds only the given script as xdg-open, or nothing when the
        // script is nullptr, so the panel's opener finds only that program or none at all.
        explicit OpenerOnPath (const char* script)
        {
            if (const char* previous = std::getenv ("PATH"))
                previousPath = previous;

            if (script != nullptr)
            {
                const auto opener = folder / "xdg-open";
                writeFile (opener, script);
                opener.setExecutePermission (true);
            }

            // The final 1 overwrites the existing value.
            setenv ("PATH", folder.folder.getFullPathName().toRawUTF8(), 1);
        }

        // Restores the earlier PATH; if there was none, PATH is set to an empty string.
        ~OpenerOnPath() { setenv ("PATH", previousPath.c_str(), 1); }

        TemporaryFolder folder;

    private:
        std::string previousPath;
    };

    // Runs the message loop until the opener has finished, then a while longer, in which
    // a failure that should not be told would be (the exit is looked at every 100 ms).
    void runUntilOpenerFinished (const juce::File& doneMark)
    {
        // The script writes doneMark, so its existence shows that the opener ran.
        EXPECT_TRUE (WaitFor::dispatchingUntil ([&] { return doneMark.exists(); })) << "the opener never ran";
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    }
}

TEST (PresetFolderButton, TellsWhenTheFileBrowserCannotBeStarted)
{
    TemporaryHome home;
    WobblecrankAudioProcessor processor;
    const auto user = PresetManager::getPresetsFolder().getChildFile ("User");

    {
        OpenerOnPath opener ("#!/bin/sh\necho \"$1\" > \"${0%/*}/shown\"\nexit 0\n");
        PanelWithRealOpener panel (&processor, 277, 664);
        panel.buttonClicked (&panel.getFolderAddButton());
        runUntilOpenerFinished (opener.folder / "shown");
        // The opener was given the full path of the User folder.
        EXPECT_EQ (fileContent (opener.folder / "shown"), user.getFullPathName().toStdString() + "\n");
        EXPECT_TRUE (panel.failures.empty());
    }

    const std::string expected = "Folder not shown: No file browser could be opened to show \"" + user.getFullPathName().toStdString() + "\".";

    {
        // xdg-open that finds no browser for folders exits with 3.
        OpenerOnPath opener ("#!/bin/sh\n: > \"${0%/*}/shown\"\nexit 3\n");
        PanelWithRealOpener panel (&processor, 277, 664);
        panel.buttonClicked (&panel.getFolderAddButton());
        runUntilOpenerFinished (opener.folder / "shown");
        // The failure arrives through the message loop after the exit is seen, so the test waits
        // for it.
        WaitFor::dispatchingUntil ([&] { return ! panel.failures.empty(); });
        EXPECT_EQ (panel.failures, std::vector<std::string> { expected });
    }

    {
        // There is no xdg-open on PATH, so the opener cannot be started at all.
        OpenerOnPath noOpener (nullptr);
        PanelWithRealOpener panel (&processor, 277, 664);
        panel.buttonClicked (&panel.getFolderAddButton());
        WaitFor::dispatchingUntil ([&] { return ! panel.failures.empty(); });

        EXPECT_EQ (panel.failures, std::vector<std::string> { expected });
    }
}

TEST (PresetFailureMessages, AreShownInAWindowThatDoesNotWait)
{
    TemporaryHome home;
    WobblecrankAudioProcessor processor;
    PresetManager panel (&processor, 277, 664);
    // A file where the presets tree must be created makes the folder button fail.
    ASSERT_TRUE (writeFile (home.home / "Documents/Grelkmoor", "in the way"));

    auto& modal = *juce::ModalComponentManager::getInstance();
    const auto before = modal.getNumModalComponents();
    panel.buttonClicked (&panel.getFolderAddButton());   // returns without an answer from the user

    ASSERT_EQ (modal.getNumModalComponents(), before + 1);
    // Index 0 is the most recently shown modal component.
    auto* alert = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (0));
    ASSERT_NE (alert, nullptr);
    // The alert's title is the "what failed" part of the message.
    EXPECT_EQ (alert->getName(), "Folder not shown");

    // Closing the alert and running the loop must leave no modal component behind.
    alert->exitModalState (0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (modal.getNumModalComponents(), before);
}
