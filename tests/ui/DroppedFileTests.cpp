// Files dropped onto the editor that are not what they seem: named pipes, which wait for a
// writer when opened, and documents far too big to be a preset, a layout or a help document.

#include "EditorTestSupport.h"
#include "UiTestHelpers.h"

#include "presets/PresetManager.h"
#include "presets/PresetTestSupport.h"
#include "support/PipeWatchdog.h"
#include "ui/HelpPanel.h"
#include "ui/Layout.h"
#include "ui/ResourceRegistry.h"
#include "util/DocumentFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace EditorTest;
using PresetTestSupport::TemporaryFolder;
using PresetTestSupport::writeFile;

namespace
{
    // Copies the resource's bytes by pointer and size into a std::string, so the result is the
    // embedded document byte for byte, with no reliance on a terminating zero.
    std::string embeddedText (const std::string& fileName)
    {
        const auto resource = getResource (fileName);
        return std::string (resource.data, (size_t) resource.size);
    }

    // The document with blanks before its closing brace, to the given size in bytes.
    std::string paddedTo (std::string document, size_t size)
    {
        // Padding goes just before the last closing brace, where blanks are plain JSON whitespace,
        // so the document still parses. For example, a 500-byte document padded to 1024 gets 524
        // spaces and is exactly 1024 bytes long. The size must be at least the document's length.
        // If the text has no '}', std::string::insert at npos throws std::out_of_range.
        const auto end = document.rfind ('}');
        document.insert (end, size - document.size(), ' ');
        return document;
    }

    // mkfifo makes a FIFO that only the owner can read and write (0600). The check is an EXPECT,
    // so a failure is recorded and the path is still returned. Opening a FIFO for reading blocks
    // until a writer opens it, and the tests below make sure the readers never do that.
    juce::File makePipe (const juce::File& file)
    {
        EXPECT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
        return file;
    }

    std::string pathOf (const juce::File& file) { return file.getFullPathName().toStdString(); }

    // Swaps the number in the exact text "UI WIDTH": 730 of the embedded layout. If that text is
    // absent, find gives npos and the EXPECT records it before replace throws std::out_of_range.
    std::string withWidth (std::string layout, int width)
    {
        const std::string embedded = "\"UI WIDTH\": 730";
        const auto at = layout.find (embedded);
        EXPECT_NE (at, std::string::npos);
        return layout.replace (at, embedded.size(), "\"UI WIDTH\": " + std::to_string (width));
    }
}

// A layout name and a preset name both become pipes, so the extension does not decide whether a
// pipe is opened. Each name gets fresh storage, a fresh layout and a fresh help panel. Both
// receivers must decline, and neither may keep a file in the shared storage.
TEST (DroppedDocuments, NamedPipesAreNotOpened)
{
    TemporaryFolder folder;

    for (const auto* name : { "layout.json", "x.gmipreset" })
    {
        const auto pipe = makePipe (folder / name);
        auto storage = std::make_shared<InstanceStorage>();
        Layout layout { storage };
        HelpPanel help { storage };

        PipeWatchdog watchdog (pathOf (pipe));
        EXPECT_FALSE (layout.loadFromFiles ({ pipe.getFullPathName() })) << name;
        EXPECT_FALSE (help.loadFromFiles ({ pipe.getFullPathName() })) << name;
        // A watchdog that had to release the pipe means a read blocked waiting for a writer.
        EXPECT_FALSE (watchdog.hadToRelease()) << name << ": the read waited for a writer";
        EXPECT_EQ (storage->layoutFile, nullptr);
        EXPECT_EQ (storage->helpFile, nullptr);
    }
}

TEST (DroppedDocuments, OnlyDocumentsUpToOneMegabyteAreRead)
{
    TemporaryFolder folder;
    const auto layoutText = embeddedText ("layout.json");
    const auto helpText = embeddedText ("help.json");
    // The limit is inclusive. A document of exactly maxSize bytes is read and one of maxSize + 1
    // bytes is not. Each document is taken only by its own receiver: the layout declines the help
    // text and the help panel declines the layout text, even at the limit.
    const auto cap = (size_t) DocumentFile::maxSize;

    const struct { const char* name; std::string text; bool layoutTakes, helpTakes; } cases[] {
        { "layout at the limit.json", paddedTo (layoutText, cap), true, false },
        { "layout over the limit.json", paddedTo (layoutText, cap + 1), false, false },
        { "help at the limit.json", paddedTo (helpText, cap), false, true },
        { "help over the limit.json", paddedTo (helpText, cap + 1), false, false },
    };

    for (const auto& c : cases)
    {
        const auto file = folder / c.name;
        ASSERT_TRUE (writeFile (file, c.text));
        auto storage = std::make_shared<InstanceStorage>();
        Layout layout { storage };
        HelpPanel help { storage };

        // loadFromFiles reports whether the receiver took the file. The expected value differs by
        // receiver and by size.
        EXPECT_EQ (layout.loadFromFiles ({ file.getFullPathName() }), c.layoutTakes) << c.name;
        EXPECT_EQ (help.loadFromFiles ({ file.getFullPathName() }), c.helpTakes) << c.name;
    }
}

// A file that loaded fine is later swapped on disk. The timer ticks must then drop it or skip it
// without blocking, first when it grows past the limit and then when it becomes a pipe.
TEST (DroppedDocuments, AWatchedFileThatBecomesAPipeOrGrowsTooBigIsNotRead)
{
    TemporaryFolder folder;
    const auto file = folder / "layout.json";
    const auto text = embeddedText ("layout.json");
    ASSERT_TRUE (writeFile (file, withWidth (text, 800)));

    auto storage = std::make_shared<InstanceStorage>();
    Layout layout { storage };
    HelpPanel help { storage };
    ASSERT_TRUE (layout.loadFromFiles ({ file.getFullPathName() }));
    ASSERT_EQ (layout.uiWidth, 800);

    const auto helpFile = folder / "help.json";
    ASSERT_TRUE (writeFile (helpFile, embeddedText ("help.json")));
    ASSERT_TRUE (help.loadFromFiles ({ helpFile.getFullPathName() }));
    help.setVisible (true);

    // Too big: the reload finds no document and the embedded layout stays in force.
    ASSERT_TRUE (writeFile (file, paddedTo (withWidth (text, 900), (size_t) DocumentFile::maxSize + 1)));
    // Moves the file's write time 10 s later, so the tick that follows sees a newer file than the
    // one it loaded.
    UiTest::shiftWriteTime (file, std::chrono::seconds (10));
    layout.timerCallback();
    // 730 is the width in the embedded layout, the text withWidth replaces. The result is neither
    // the old 800 nor the rejected 900.
    EXPECT_EQ (layout.uiWidth, 730);

    for (const auto& watched : { file, helpFile })
    {
        // mkfifo fails with EEXIST on a path that already exists, so each watched file is deleted
        // before a pipe takes its name.
        ASSERT_TRUE (watched.deleteFile());
        makePipe (watched);
    }

    PipeWatchdog layoutWatchdog (pathOf (file));
    PipeWatchdog helpWatchdog (pathOf (helpFile));
    layout.timerCallback();
    help.timerCallback();
    EXPECT_FALSE (layoutWatchdog.hadToRelease());
    EXPECT_FALSE (helpWatchdog.hadToRelease());
}

// Both a preset-named pipe and a JSON-named pipe go through a full drag-enter and drop. After each
// drop the overlay is hidden, no document is kept, and the Imported folder is never created.
TEST_F (EditorFixture, DroppingANamedPipeReturnsAtOnceAndNothingTakesIt)
{
    TemporaryFolder folder;
    auto& storage = *processor.getInstanceStorage();
    const auto imported = PresetManager::getPresetsFolder().getChildFile ("User/Imported");

    for (const auto* name : { "x.gmipreset", "x.json" })
    {
        const auto pipe = makePipe (folder / name);
        const juce::StringArray files { pipe.getFullPathName() };

        PipeWatchdog watchdog (pathOf (pipe));
        editor->fileDragEnter (files, 10, 10);
        editor->filesDropped (files, 10, 10);
        EXPECT_FALSE (watchdog.hadToRelease()) << name << ": the drop waited for a writer";
        EXPECT_FALSE (child ("Drag Preset").isVisible());
        EXPECT_EQ (storage.layoutFile, nullptr);
        EXPECT_EQ (storage.helpFile, nullptr);
        EXPECT_FALSE (imported.exists());
    }

    // Failure messages pile up across the loop and are taken once here. Only the preset-named pipe
    // produced one, as the loop's single message.
    EXPECT_EQ (takeFailureMessages(), std::vector<std::string> { "Import failed: \"x.gmipreset\": it is not a plain file." })
        << "the drop overlay invited the preset file; the other is nobody's";
}

// The oversized preset goes first, is refused with a size message, and creates nothing. The one at
// exactly maxSize is then imported. The Imported folder lives in the shared presets folder, so it
// is removed at the end.
TEST_F (EditorFixture, APresetFileTooBigToBeOneIsNotImported)
{
    TemporaryFolder folder;
    const auto imported = PresetManager::getPresetsFolder().getChildFile ("User/Imported");
    const std::string preset = R"({"Data":{},"FileType":"PRESET","Plugin":"Wobblecrank"})";

    const auto big = folder / "Big.gmipreset";
    ASSERT_TRUE (writeFile (big, paddedTo (preset, (size_t) DocumentFile::maxSize + 1)));
    editor->filesDropped ({ big.getFullPathName() }, 10, 10);
    EXPECT_FALSE (imported.getChildFile ("Big.gmipreset").exists());
    EXPECT_EQ (takeFailureMessages(), std::vector<std::string> { "Import failed: \"Big.gmipreset\": it is over 1 MB, far too big for a preset." });

    const auto large = folder / "Large.gmipreset";
    ASSERT_TRUE (writeFile (large, paddedTo (preset, (size_t) DocumentFile::maxSize)));
    editor->filesDropped ({ large.getFullPathName() }, 10, 10);
    EXPECT_TRUE (imported.getChildFile ("Large.gmipreset").existsAsFile());

    imported.deleteRecursively();
}

// A file with the preset extension that is not a preset, dropped onto the window that
// invited it: the user is told once, after the layout and the help panel declined it.
// A layout or help document under that extension is theirs, and nothing is told.
TEST_F (EditorFixture, ADroppedPresetFileThatNoOneTakesIsToldOnce)
{
    TemporaryFolder folder;
    auto& storage = *processor.getInstanceStorage();
    const auto notes = folder / "notes.gmipreset";
    const auto shopping = folder / "shopping.gmipreset";
    const auto layout = folder / "wide.gmipreset";
    const auto help = folder / "help.gmipreset";
    ASSERT_TRUE (writeFile (notes, "Remember to buy strings.\n"));
    ASSERT_TRUE (writeFile (shopping, "Strings, picks.\n"));
    ASSERT_TRUE (writeFile (layout, withWidth (embeddedText ("layout.json"), 800)));
    ASSERT_TRUE (writeFile (help, embeddedText ("help.json")));
    const auto imported = PresetManager::getPresetsFolder().getChildFile ("User/Imported");

    editor->fileDragEnter ({ notes.getFullPathName() }, 10, 10);
    // A precondition: the overlay must have invited the file before the drop is judged.
    ASSERT_TRUE (child ("Drag Preset").isVisible());
    editor->filesDropped ({ notes.getFullPathName() }, 10, 10);
    EXPECT_EQ (takeFailureMessages(), std::vector<std::string> { "Import failed: \"notes.gmipreset\": it does not hold a preset." });

    // Two bad files in one drop give a single message. The "Import failed: " prefix appears once,
    // and the entries are joined by a newline.
    editor->filesDropped ({ notes.getFullPathName(), shopping.getFullPathName() }, 10, 10);
    EXPECT_EQ (takeFailureMessages(), std::vector<std::string> { "Import failed: \"notes.gmipreset\": it does not hold a preset.\n"
                                                                 "\"shopping.gmipreset\": it does not hold a preset." })
        << "one message for the drop";
    EXPECT_EQ (storage.layoutFile, nullptr);
    EXPECT_EQ (storage.helpFile, nullptr);

    // A layout document saved under the preset extension is taken by the layout. The editor
    // resizes to its 800 width, and no failure is told.
    editor->filesDropped ({ layout.getFullPathName() }, 10, 10);
    ASSERT_NE (storage.layoutFile, nullptr);
    EXPECT_EQ (storage.layoutFile->path, pathOf (layout));
    EXPECT_EQ (editor->getWidth(), 800);

    editor->filesDropped ({ help.getFullPathName() }, 10, 10);
    ASSERT_NE (storage.helpFile, nullptr);
    EXPECT_EQ (storage.helpFile->path, pathOf (help));

    // The list is empty, which also shows the earlier takeFailureMessages calls drained everything
    // up to the preset-named drops.
    EXPECT_TRUE (takeFailureMessages().empty());
    EXPECT_FALSE (imported.exists());
}
