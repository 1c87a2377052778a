// Listing, sorting, reading and copying in the preset folders.

#include "PresetTestSupport.h"

#include "presets/PresetFiles.h"
#include "support/PipeWatchdog.h"
#include "util/DocumentFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace PresetTestSupport;

namespace
{
    // Names each category relative to the tree, in the order findCategoryFolders returns them.
    std::vector<std::string> categoriesOf (const juce::File& tree)
    {
        std::vector<std::string> names;
        for (const auto& folder : findCategoryFolders (tree))
            names.push_back (categoryName (folder, tree));
        return names;
    }

    // Keeps only file names, in the given order, so a test sees the sort order directly.
    std::vector<std::string> fileNamesOf (const std::vector<juce::File>& files)
    {
        std::vector<std::string> names;
        for (const auto& file : files)
            names.push_back (file.getFileName().toStdString());
        return names;
    }

    // An ASSERT inside a void helper returns only from the helper, not from the calling test.
    void makeLink (const juce::File& link, const juce::File& target)
    {
        ASSERT_EQ (symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    }

    using Names = std::vector<std::string>;

    // Converts a JUCE file to the std::filesystem path type that the preset cache and DocumentFile
    // take.
    std::filesystem::path pathOf (const juce::File& file)
    {
        return std::filesystem::path (file.getFullPathName().toStdString());
    }
}

TEST (PresetFiles, CategoryOrderIgnoresCaseAndPutsPrefixesFirst)
{
    // A folder sorts before its own subfolders.
    EXPECT_TRUE (compareCategoryFolders ("Bass", "Bass/Dirty"));
    EXPECT_TRUE (compareCategoryFolders ("bass dirty", "bass/dirty"));     // a blank sorts before "/"
    // Case is ignored in both directions.
    EXPECT_TRUE (compareCategoryFolders ("alpha", "Beta"));
    EXPECT_TRUE (compareCategoryFolders ("Alpha", "beta"));
    // A strict order: a name is not less than itself, as sorting requires.
    EXPECT_FALSE (compareCategoryFolders ("Bass", "Bass"));

    EXPECT_TRUE (comparePresetFiles (juce::File ("/x/a.gmipreset"), juce::File ("/x/B.gmipreset")));
    EXPECT_FALSE (comparePresetFiles (juce::File ("/x/B.gmipreset"), juce::File ("/x/a.gmipreset")));
    EXPECT_TRUE (comparePresetFiles (juce::File ("/x/ab c.gmipreset"), juce::File ("/x/ab.gmipreset")));   // names compare with their extension
}

TEST (PresetFiles, CategoriesAreEverySubFolderInOrder)
{
    TemporaryFolder tree;
    // Covers mixed case, a hidden folder, an empty folder and a three-level path. createDirectory
    // makes the missing parents, so "Bass/Clean" exists without being named here.
    for (const auto* path : { "Bass/Dirty", "bass dirty", "Lead", ".hidden", "Empty", "Bass/Clean/Deep" })
        (tree / path).createDirectory();

    // Every folder counts, hidden and empty ones included, each by its full relative path. "bass
    // dirty" lands between "Bass" and "Bass/Clean" because a blank sorts before "/".
    EXPECT_EQ (categoriesOf (tree.folder),
               (Names { ".hidden", "Bass", "bass dirty", "Bass/Clean", "Bass/Clean/Deep", "Bass/Dirty", "Empty", "Lead" }));
}

TEST (PresetFiles, LinksAreNotFollowed)
{
    TemporaryFolder tree;
    (tree / "Real/Inner").createDirectory();
    makeLink (tree / "Real/Loop", tree.folder);                 // a cycle back to the tree
    // A link to a folder inside the tree must not appear as a category of its own.
    makeLink (tree / "Elsewhere", tree / "Real");
    writeFile (tree / "Real/p.gmipreset", "{}");
    makeLink (tree / "Real/linked.gmipreset", tree / "Real/p.gmipreset");

    // Only real folders are listed. The scan walks into neither the loop nor "Elsewhere", which
    // also keeps it from recursing forever.
    EXPECT_EQ (categoriesOf (tree.folder), (Names { "Real", "Real/Inner" }));
    // A linked preset file is left out as well.
    EXPECT_EQ (fileNamesOf (findPresetFiles (tree / "Real")), (Names { "p.gmipreset" }));

    TemporaryFolder target;
    // The copy skips links too, so neither the looping folder link nor the linked preset reaches
    // the target.
    ASSERT_TRUE (copyFolder (tree / "Real", target / "Copy"));
    EXPECT_TRUE ((target / "Copy/p.gmipreset").existsAsFile());
    EXPECT_TRUE ((target / "Copy/Inner").isDirectory());
    EXPECT_FALSE ((target / "Copy/Loop").exists());
    EXPECT_FALSE ((target / "Copy/linked.gmipreset").exists());
}

TEST (PresetFiles, PresetFilesMatchTheExtensionInAnyCase)
{
    TemporaryFolder folder;
    // Covers extension case, a hidden name, a near-miss extension, a wrong extension and a preset
    // one level down.
    for (const auto* name : { "B.gmipreset", "a.gmipreset", "Shout.GMIPRESET", ".hidden.gmipreset",
                              "notes.txt", "almost.gmipreset.bak", "Sub/deeper.gmipreset" })
        writeFile (folder / name, "{}");

    ASSERT_EQ (mkfifo ((folder / "pipe.gmipreset").getFullPathName().toRawUTF8(), 0600), 0);   // must not hang the scan

    // Names are sorted ignoring case, with the hidden file first. Only direct children with the
    // extension count, and the fifo is left out.
    EXPECT_EQ (fileNamesOf (findPresetFiles (folder.folder)),
               (Names { ".hidden.gmipreset", "a.gmipreset", "B.gmipreset", "Shout.GMIPRESET" }));
    EXPECT_TRUE (containsPresetFiles (folder.folder));

    TemporaryFolder onlyDeep;
    writeFile (onlyDeep / "Sub/Deeper/x.GmiPreset", "{}");
    writeFile (onlyDeep / "readme.txt", "{}");
    // containsPresetFiles looks into subfolders at any depth, unlike findPresetFiles.
    EXPECT_TRUE (containsPresetFiles (onlyDeep.folder));

    TemporaryFolder none;
    writeFile (none / "Sub/readme.txt", "{}");
    // A non-preset file in a subfolder does not count.
    EXPECT_FALSE (containsPresetFiles (none.folder));
    // The fifo reads as empty instead of blocking while waiting for a writer.
    EXPECT_EQ (readPlainFile (folder / "pipe.gmipreset"), "");
}

TEST (PresetFiles, ReplacingAFileKeepsTheOldOneWhenTheWriteFails)
{
    TemporaryFolder folder;
    const auto target = folder / "keep.gmipreset";
    ASSERT_TRUE (writeFile (target, "old"));
    // 4096 bytes is more than the 1000-byte limit below, so each write under that limit is
    // expected to fail part-way.
    const std::string big (4096, 'x');

    {
        FileSizeLimit fullDisk (1000);
        EXPECT_FALSE (replaceFileContent (target, big));
        // This copy fails before any limit is involved.
        EXPECT_FALSE (copyFileSafely (folder / "big-source", target));   // a source that does not exist
    }

    ASSERT_TRUE (writeFile (folder / "big-source", big));

    {
        FileSizeLimit fullDisk (1000);
        EXPECT_FALSE (copyFileSafely (folder / "big-source", target));
    }

    // After three failed attempts the old content is intact.
    EXPECT_EQ (fileContent (target), "old");
    // Two files are expected, the target and big-source; a leftover from the failed writes would
    // make three.
    EXPECT_EQ (folder.folder.getNumberOfChildFiles (juce::File::findFiles), 2) << "no temporary file is left behind";

    EXPECT_TRUE (replaceFileContent (target, "new"));
    EXPECT_EQ (fileContent (target), "new");
    EXPECT_TRUE (copyFileSafely (folder / "big-source", target));
    EXPECT_EQ (fileContent (target), big);
    // Copying a file onto itself succeeds and leaves its content whole rather than emptying it.
    EXPECT_TRUE (copyFileSafely (target, target));
    EXPECT_EQ (fileContent (target), big);
}

namespace
{
    // A pack to copy, and a Pack already at the target with one of its files and one of its own.
    struct PackAndTarget
    {
        // The target already has "a" with old content and "mine", which the pack lacks. The source
        // adds a non-preset file and a subfolder.
        PackAndTarget()
        {
            writeFile (source / "Pack/a.gmipreset", "new a");
            writeFile (source / "Pack/readme.txt", "docs");
            writeFile (source / "Pack/Sub/b.gmipreset", "new b");
            writeFile (target / "Pack/a.gmipreset", "old a");
            writeFile (target / "Pack/mine.gmipreset", "mine");
        }

        TemporaryFolder source, target;
    };
}

TEST (PresetFiles, FolderCopyOverwritesAndKeepsOtherFiles)
{
    PackAndTarget folders;
    auto& source = folders.source;
    auto& target = folders.target;

    // Files at the target are overwritten, and files found only at the target stay. Non-preset
    // files and subfolders are copied too.
    ASSERT_TRUE (copyFolder (source / "Pack", target / "Pack"));
    EXPECT_EQ (fileContent (target / "Pack/a.gmipreset"), "new a");
    EXPECT_EQ (fileContent (target / "Pack/readme.txt"), "docs");
    EXPECT_EQ (fileContent (target / "Pack/Sub/b.gmipreset"), "new b");
    EXPECT_EQ (fileContent (target / "Pack/mine.gmipreset"), "mine");

    writeFile (target / "Blocked", "a file where the folder would go");
    // The copy fails when a plain file stands where the target folder would go, and when the
    // source does not exist.
    EXPECT_FALSE (copyFolder (source / "Pack", target / "Blocked"));
    EXPECT_FALSE (copyFolder (source / "Missing", target / "Missing"));
}

TEST (PresetFiles, WhatACopyMadeIsTakenBackAndWhatWasThereStays)
{
    PackAndTarget folders;
    auto& source = folders.source;
    auto& target = folders.target;

    // Into a folder that is there, and into folders that are not (with a missing level above).
    for (const auto* into : { "Pack", "New/Level/Pack" })
    {
        SCOPED_TRACE (into);
        // Records what the copy creates, so that removeAll can take back exactly that.
        MadeOnDisk made;
        ASSERT_TRUE (copyFolder (source / "Pack", target / into, &made));
        made.removeAll();

        if (juce::String (into) == "Pack")
        {
            // Replaced files are whole copies and stay; nothing else the copy made does.
            EXPECT_EQ (fileNamesIn (target / "Pack"), (std::vector<std::string> { "a.gmipreset", "mine.gmipreset" }));
            EXPECT_EQ (fileContent (target / "Pack/a.gmipreset"), "new a");
        }
        else
        {
            // The copy created the whole chain, so removeAll takes it away up to and including
            // "New", which did not exist before.
            EXPECT_FALSE ((target / "New").exists());
        }
    }

    // A folder made with its missing levels, taken back to what was there.
    MadeOnDisk made;
    // Makes the missing x, y and z levels and records each one.
    ASSERT_TRUE (made.createFolder (target / "Pack/x/y/z"));
    EXPECT_TRUE ((target / "Pack/x/y/z").isDirectory());
    made.removeAll();
    // Taken back up to x, the first level that was made; the existing Pack and its file stay.
    EXPECT_FALSE ((target / "Pack/x").exists());
    EXPECT_TRUE ((target / "Pack/mine.gmipreset").existsAsFile());
}

TEST (PresetFiles, OnlyRegularFilesUpToOneMegabyteAreRead)
{
    TemporaryFolder folder;
    const auto pipe = folder / "pipe.gmipreset";
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    {
        // Watches the fifo and releases any read that blocks on it; hadToRelease then tells
        // whether that was needed.
        PipeWatchdog watchdog (pipe.getFullPathName().toStdString());
        EXPECT_EQ (readPlainFile (pipe), "");
        // Even when following links, DocumentFile refuses a fifo.
        EXPECT_FALSE (DocumentFile::read (pathOf (pipe), DocumentFile::Links::follow).has_value());
        EXPECT_FALSE (watchdog.hadToRelease()) << "the read waited for a writer";
    }

    // Exactly 1 MiB (1048576 bytes), the largest size still read; one byte more is refused.
    const std::string atTheCap (1024 * 1024, 'x');
    writeFile (folder / "cap.gmipreset", atTheCap);
    writeFile (folder / "over.gmipreset", atTheCap + "x");
    writeFile (folder / "small.gmipreset", "{}");
    (folder / "folder.gmipreset").createDirectory();
    makeLink (folder / "link.gmipreset", folder / "small.gmipreset");

    EXPECT_EQ (readPlainFile (folder / "cap.gmipreset"), atTheCap);
    // A file over the cap reads as empty.
    EXPECT_EQ (readPlainFile (folder / "over.gmipreset"), "");
    EXPECT_EQ (readPlainFile (folder / "small.gmipreset"), "{}");
    EXPECT_EQ (readPlainFile (folder / "folder.gmipreset"), "");
    EXPECT_EQ (readPlainFile (folder / "missing.gmipreset"), "");
    EXPECT_EQ (readPlainFile (folder / "link.gmipreset"), "") << "the preset folders never follow links";
    EXPECT_EQ (DocumentFile::read (pathOf (folder / "link.gmipreset"), DocumentFile::Links::follow), "{}")
        << "a dropped link to a document is that document";

    // A dropped folder is copied without the presets too big to be presets.
    TemporaryFolder target;
    // Of the entries named like presets, only the two readable ones appear in the copy's preset
    // list. The oversized file, the fifo, the link and the folder are not among them.
    ASSERT_TRUE (copyFolder (folder.folder, target / "Copy"));
    EXPECT_EQ (fileNamesOf (findPresetFiles (target / "Copy")), (Names { "cap.gmipreset", "small.gmipreset" }));
}

TEST (PresetFiles, AFileThatCannotBeWrittenIsNotReplaced)
{
    TemporaryFolder folder;
    const auto target = folder / "locked.gmipreset";
    ASSERT_TRUE (writeFile (target, "old"));
    // The std::filesystem path of the target, used to set and read its mode bits.
    const auto path = pathOf (target);

    // Refused by its mode bits, as it would be for its owner, also when the tests run as
    // root (which may write any file).
    std::filesystem::permissions (path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read
                                          | std::filesystem::perms::others_read);

    const auto refused = replaceFileContent (target, "new");
    EXPECT_TRUE (refused.failed());
    // The error text names the cause, so a caller can pass it on to the user.
    EXPECT_TRUE (refused.getErrorMessage().contains ("read-only")) << refused.getErrorMessage();
    // A missing source fails, and so does a present one copied onto the locked file.
    EXPECT_TRUE (copyFileSafely (folder / "missing", target).failed());
    ASSERT_TRUE (writeFile (folder / "source", "copied"));
    EXPECT_TRUE (copyFileSafely (folder / "source", target).failed());

    EXPECT_EQ (fileContent (target), "old");
    // The refused writes leave the mode bits exactly as they were.
    EXPECT_EQ (std::filesystem::status (path).permissions() & std::filesystem::perms::all,
               std::filesystem::perms::owner_read | std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    // Two files are expected, the locked target and "source"; nothing from the refused writes
    // remains.
    EXPECT_EQ (folder.folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 2) << "no temporary file is left behind";

    // A writable file keeps its mode when it is replaced.
    std::filesystem::permissions (path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // After the replace the target keeps exactly owner read and write.
    EXPECT_TRUE (replaceFileContent (target, "new").wasOk());
    EXPECT_EQ (fileContent (target), "new");
    EXPECT_EQ (std::filesystem::status (path).permissions() & std::filesystem::perms::all,
               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A full disk says so.
    {
        // The 21-byte content is longer than the 2-byte limit, so the replace is expected to fail.
        FileSizeLimit fullDisk (2);
        const auto full = replaceFileContent (target, "longer than two bytes");
        EXPECT_TRUE (full.failed());
        EXPECT_TRUE (full.getErrorMessage().isNotEmpty());
    }

    // The failed replace leaves the earlier content "new" in place.
    EXPECT_EQ (fileContent (target), "new");
}
