// A first start on a real disk too small for the presets: a tmpfs of 64 KiB mounted as
// the home folder (the mount needs root; without it the test is skipped).

#include "PresetPanelTestSupport.h"
#include "support/WaitFor.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <map>

using namespace PresetTestSupport;

namespace
{
    // A tmpfs of the given size on a new folder, unmounted and removed with the holder.
    class SmallDisk
    {
    public:
        // Mounts a tmpfs of the given size over the temporary folder. The size is a string such as
        // "64k" or "16m" and goes straight into the mount options. On failure the errno text is
        // kept, so the test can say why it skipped rather than fail. MS_NOSUID and MS_NODEV stop
        // the mount from honouring set-user-id bits or device files.
        explicit SmallDisk (const char* size)
        {
            if (mount ("tmpfs", folder.folder.getFullPathName().toRawUTF8(), "tmpfs", MS_NOSUID | MS_NODEV,
                       (std::string ("mode=0755,size=") + size).c_str()) == 0)
                mounted = true;
            else
                whyNotMounted = std::strerror (errno);
        }

        // The lazy detach lets the unmount succeed even while something still has the mount open.
        // Members are destroyed after this body runs, so the folder is removed only once it is a
        // plain directory again.
        ~SmallDisk()
        {
            if (mounted)
                umount2 (folder.folder.getFullPathName().toRawUTF8(), MNT_DETACH);
        }

        // Remounts the same tmpfs with a new size limit and keeps its contents, so files written
        // while the disk was small are still there for the next step. It returns false on failure
        // and leaves errno set for the caller to report.
        bool resize (const char* size)
        {
            return mount ("tmpfs", folder.folder.getFullPathName().toRawUTF8(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV,
                          (std::string ("mode=0755,size=") + size).c_str()) == 0;
        }

        // The mount point. It exists before the constructor body mounts onto it and is deleted
        // only after the destructor body has unmounted it.
        TemporaryFolder folder;
        bool mounted = false;
        std::string whyNotMounted;
    };

    // Maps each direct child's name to its content, without descending into subfolders or
    // following links. Comparing two such maps checks names and bytes at once: a partial file
    // fails on content, and a leftover temporary file shows up as an extra key.
    std::map<std::string, std::string> contentsOf (const juce::File& folder)
    {
        std::map<std::string, std::string> contents;

        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            contents[file.getFileName().toStdString()] = fileContent (file);

        return contents;
    }

    // The editor's panel, hidden in a window that comes on screen after the first scan;
    // what failed is told once the window is on screen.
    struct EditorWindow
    {
        // The panel is refreshed before the window is on screen, so the first scan runs while
        // nothing is shown. With failureToTell, messages are dispatched until the panel has
        // recorded a failure. Otherwise the loop gives any unexpected failure 300 ms of
        // dispatching in which to appear.
        EditorWindow (WobblecrankAudioProcessor& processor, bool failureToTell) : panel (&processor, 277, 664)
        {
            panel.refresh();
            window.setSize (730, 757);
            // Added as a hidden child; the test shows it later with setVisible to imitate opening
            // the preset list.
            window.addChildComponent (panel);
            window.addToDesktop (0);
            window.setVisible (true);

            if (failureToTell)
                WaitFor::dispatchingUntil ([this] { return ! panel.failures.empty(); });
            else
                juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        }

        // Taken off the desktop before the members are destroyed.
        ~EditorWindow() { window.removeFromDesktop(); }

        ScriptedPresetManager panel;
        juce::Component window;
    };
}

TEST (FullDisk, FirstStartIsToldOnceAndTheNextStartWithRoomRepairsEverything)
{
    // The test relies on 64 KiB holding some, but not all, of the factory archive. The asserts
    // below check both halves.
    SmallDisk disk ("64k");

    if (! disk.mounted)
        GTEST_SKIP() << "no tmpfs could be mounted (" << disk.whyNotMounted << "): this test needs root and mounts";

    // Points the home folder at the small disk, so the presets tree is created inside the tmpfs.
    HomeAt home (disk.folder.folder);
    const auto presets = disk.folder / "Documents/Grelkmoor/Wobblecrank/presets";
    const auto factory = presets.getChildFile ("Factory");
    const auto user = presets.getChildFile ("User");
    const auto entries = factoryArchiveEntries();
    // The archive entries as a name-to-content map, comparable directly with contentsOf (factory).
    const std::map<std::string, std::string> archive (entries.begin(), entries.end());
    // One processor serves both editors, so the second start sees the same plug-in after the disk
    // has grown.
    WobblecrankAudioProcessor processor;

    {
        // Scoped so that the first editor is gone before the disk is resized and the second editor
        // makes a fresh start.
        EditorWindow first (processor, true);

        // The presets that fit are whole, the rest is missing: no empty, partial or temporary files.
        const auto installed = contentsOf (factory);
        // Together, the two bounds prove the disk ran out part-way: at least one preset fitted and
        // at least one did not.
        ASSERT_GT (installed.size(), 0u);
        ASSERT_LT (installed.size(), archive.size());

        for (const auto& [name, content] : installed)
        {
            // Every installed file must be an archive entry with identical bytes, so a temporary
            // or truncated file fails one of these checks.
            ASSERT_EQ (archive.count (name), 1u) << name;
            EXPECT_EQ (content, archive.at (name)) << name;
        }

        EXPECT_TRUE (contentsOf (user).empty());

        const auto into = [] (const juce::File& folder) { return "\"" + folder.getFullPathName().toStdString() + "\": "; };
        // The count in the message is derived. With 41 archive entries and, say, 30 installed, it
        // reads "11 of the 41". The default preset's failure into User belongs to the same single
        // message.
        EXPECT_EQ (first.panel.failures,
                   std::vector<std::string> { "Presets not installed: " + std::to_string (archive.size() - installed.size())
                                              + " of the 41 factory presets could not be unpacked into " + into (factory)
                                              + "No space left on device.\nThe default preset could not be unpacked into "
                                              + into (user) + "No space left on device.\n"
                                              "What is missing is unpacked again each time the preset list is opened." });

        // Opening the preset list on the same full disk tells nothing more.
        first.panel.setVisible (true);
        // Hiding and showing again imitates reopening the list. The retry on the still-full disk
        // must add no second failure, and the cache must still hold only what was installed.
        first.panel.setVisible (false);
        first.panel.setVisible (true);
        EXPECT_EQ (first.panel.failures.size(), 1u);
        EXPECT_EQ (first.panel.getPresetCache().size(), installed.size());
    }

    // Grows the disk from 64 KiB to 16 MiB and keeps the partial install, which the next start
    // must complete.
    ASSERT_TRUE (disk.resize ("16m")) << std::strerror (errno);

    // No failure is expected here, so the constructor only dispatches for 300 ms.
    EditorWindow withRoom (processor, false);
    EXPECT_TRUE (withRoom.panel.failures.empty());

    EXPECT_EQ (contentsOf (factory), archive);
    EXPECT_EQ (contentsOf (user), (std::map<std::string, std::string> { { "$$-default-$$.gmipreset", defaultPresetText } }));
    // 42 is the 41 factory presets plus the default preset in User.
    EXPECT_EQ (withRoom.panel.getPresetCache().size(), 42u);
}

TEST (FullDisk, AFolderImportThatFillsTheDiskLeavesNoFolderBehindAndIsToldOnce)
{
    // The first start must succeed on this disk, as checked below; the filler then takes the space
    // left.
    SmallDisk disk ("256k");

    if (! disk.mounted)
        GTEST_SKIP() << "no tmpfs could be mounted (" << disk.whyNotMounted << "): this test needs root and mounts";

    HomeAt home (disk.folder.folder);
    const auto user = disk.folder / "Documents/Grelkmoor/Wobblecrank/presets/User";
    WobblecrankAudioProcessor processor;
    EditorWindow editor (processor, false);
    ASSERT_TRUE (editor.panel.failures.empty());
    // A snapshot of User after the successful first start; the failed import must leave it exactly
    // like this.
    const auto before = contentsOf (user);

    // What is left of the disk is filled; the pack's first preset does not fit.
    {
        juce::FileOutputStream filler (disk.folder / "filler");
        const std::string block (4096, 'x');

        // Writes 4096-byte blocks until a write fails or the stream reports an error. Flushing
        // each block pushes it to the tmpfs at once, so running out of space is seen within the
        // loop.
        while (filler.write (block.data(), block.size()) && filler.getStatus().wasOk())
            filler.flush();
    }

    // The sources lie outside the small disk, so only the copy into User needs space there.
    TemporaryFolder outside;
    writeFile (outside / "Pack/a.gmipreset", defaultPresetText);
    writeFile (outside / "Pack/Sub/b.gmipreset", defaultPresetText);
    writeFile (outside / "Single.gmipreset", defaultPresetText);

    // The folder and the single file arrive in one drop, and the import as a whole must report
    // failure.
    EXPECT_FALSE (editor.panel.importFiles ({ (outside / "Pack").getFullPathName(), (outside / "Single.gmipreset").getFullPathName() }));
    EXPECT_EQ (contentsOf (user), before) << "no Pack, no Imported";
    ASSERT_EQ (editor.panel.failures.size(), 1u);
    // rfind from position 0 tests for a prefix: the single message must begin with the folder's
    // entry.
    EXPECT_EQ (editor.panel.failures[0].rfind ("Import failed: \"Pack\": ", 0), 0u) << editor.panel.failures[0];
    EXPECT_NE (editor.panel.failures[0].find ("No space left on device"), std::string::npos) << editor.panel.failures[0];
}
