// Files dragged from another program onto the open editor with its preset panel shown:
// the preset list is part of the window's drop area, and the preset drop overlay goes
// away whenever the drag leaves or ends, wherever it went on the way.

#include "EditorTestSupport.h"
#include "UiTestHelpers.h"

#include "presets/CategoryTreeItem.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using EditorTest::EditorFixture;

namespace
{
    class PresetListDrop : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("drop", "");
            folder.createDirectory();

            preset = folder.getChildFile ("Dropped Here.gmipreset");
            preset.replaceWithText ("{\"Data\":{},\"FileType\":\"PRESET\",\"Plugin\":\"Wobblecrank\"}");
            imported = PresetManager::getPresetsFolder().getChildFile ("User/Imported/Dropped Here.gmipreset");
            imported.deleteFile();

            // The panel as the preset button shows it; it rescans and lists the presets.
            editor->presetButton->setToggleState (true, juce::sendNotificationSync);
            ASSERT_TRUE (editor->presetManager->isVisible());
        }

        void TearDown() override
        {
            folder.deleteRecursively();
            imported.deleteFile();
            EditorFixture::TearDown();
        }

        juce::TreeView& userTree() { return editor->presetManager->getList().userTree.getTree(); }
        juce::TreeView& factoryTree() { return editor->presetManager->getList().factoryTree.getTree(); }

        // The middle of the first row of a tree, in the editor's coordinates.
        juce::Point<int> onList (juce::TreeView& tree)
        {
            auto* row = tree.getItemOnRow (0);
            EXPECT_NE (row, nullptr);
            const auto area = row != nullptr ? row->getItemPosition (true) : juce::Rectangle<int>();
            return editor->getLocalPoint (&tree, area.getCentre());
        }

        juce::Point<int> onSlot2()
        {
            return editor->getLocalPoint (editor->cartPanels[1].get(), editor->cartPanels[1]->getLocalBounds().getCentre());
        }

        bool overlayShown() { return child ("Drag Preset").isVisible(); }

        bool listsImportedPreset()
        {
            auto& tree = userTree();

            for (int row = 0; row < tree.getNumRowsInTree(); ++row)
                if (auto* item = dynamic_cast<CategoryTreeItem*> (tree.getItemOnRow (row)); item != nullptr && item->getName() == "Imported")
                    return true;

            return false;
        }

        juce::File folder, preset, imported;
    };
}

TEST_F (PresetListDrop, TheTreeViewHandsEveryFileDragToTheEditor)
{
    for (auto* tree : { &userTree(), &factoryTree() })
    {
        auto& target = dynamic_cast<juce::FileDragAndDropTarget&> (*tree);
        const juce::StringArray files { preset.getFullPathName() };
        const auto local = tree->getLocalBounds().getCentre();

        EXPECT_TRUE (target.isInterestedInFileDrag (files));
        EXPECT_FALSE (target.isInterestedInFileDrag ({})) << "as the editor: an empty list is nobody's";

        target.fileDragEnter (files, local.x, local.y);
        EXPECT_TRUE (overlayShown());
        target.fileDragMove (files, local.x, local.y + 5);
        EXPECT_TRUE (overlayShown());
        target.fileDragExit (files);
        EXPECT_FALSE (overlayShown());

        target.fileDragEnter (files, local.x, local.y);
        target.filesDropped (files, local.x, local.y);
        EXPECT_FALSE (overlayShown());
        EXPECT_TRUE (imported.existsAsFile()) << "a drop on the list imports";
        EXPECT_TRUE (listsImportedPreset()) << "and the panel rescans";

        imported.getParentDirectory().deleteRecursively();
        editor->presetManager->refresh();
    }

    // A document that is no preset goes on down the editor's chain, to the help panel.
    auto help = folder.getChildFile ("help.json");
    help.replaceWithText ("{\"FileType\":\"HELP\",\"Tool Tip Font Size\":12,\"Help Text\":{\"sliderMix\":{\"title\":\"DROPPED ON THE LIST\",\"text\":\"x\"}}}");
    dynamic_cast<juce::FileDragAndDropTarget&> (userTree()).filesDropped ({ help.getFullPathName() }, 1, 1);
    ASSERT_NE (processor.getInstanceStorage()->helpFile, nullptr);
    EXPECT_EQ (editor->helpPanel->entries.at ("sliderMix").title, "DROPPED ON THE LIST");
}

// The same drags as the windowing system delivers them, through the window's peer, which
// picks the drop target under the pointer.
TEST_F (PresetListDrop, DragsThroughTheWindowImportAndNeverLeaveTheOverlayBehind)
{
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);

    const auto list = onList (userTree());
    const auto slot = onSlot2();
    ASSERT_EQ (editor->getComponentAt (list)->findParentComponentOfClass<juce::TreeView>(), &userTree());

    auto drag = [&] (juce::Point<int> at)
    {
        juce::ComponentPeer::DragInfo info;
        info.files = { preset.getFullPathName() };
        info.position = at;
        return info;
    };

    struct Case
    {
        const char* name;
        std::vector<juce::Point<int>> path;
        bool drop; // else the drag leaves the window
    };

    const Case cases[] {
        { "onto the list and dropped", { list }, true },
        { "list, slots, list, dropped", { list, slot, list }, true },
        { "list, slots, list, left", { list, slot, list }, false },
        { "slots, list, left", { slot, list }, false },
        { "list, left", { list }, false },
        { "slots, list, slots, list, dropped", { slot, list, slot, list }, true },
    };

    for (const auto& c : cases)
    {
        imported.deleteFile();

        for (const auto& at : c.path)
        {
            peer->handleDragMove (drag (at));
            EXPECT_TRUE (overlayShown()) << c.name << ": shown while a preset is over the window";
        }

        if (c.drop)
            peer->handleDragDrop (drag (c.path.back()));
        else
            peer->handleDragExit (drag (c.path.back()));

        // A drop is delivered asynchronously.
        if (c.drop)
            WaitFor::dispatchingUntil ([&] { return imported.existsAsFile(); });
        else
            WaitFor::everyPostedMessageDelivered();

        EXPECT_FALSE (overlayShown()) << c.name;
        EXPECT_EQ (imported.existsAsFile(), c.drop) << c.name;

        // Nothing blocks the window afterwards: a click on the list reaches the list.
        EXPECT_EQ (editor->getComponentAt (list)->findParentComponentOfClass<juce::TreeView>(), &userTree()) << c.name;
    }

    editor->removeFromDesktop();
}

// Should a drag end without its leave or drop reaching the window, the overlay, which
// takes every click, goes at the first plain pointer move: a program that drags files
// holds the pointer, so the window sees no such moves while a drag is under way.
TEST_F (PresetListDrop, AnOverlayLeftBehindGoesAtTheFirstPointerMove)
{
    UiTest::MouseWindow window (*editor);
    const auto list = onList (userTree());

    editor->fileDragEnter ({ preset.getFullPathName() }, list.x, list.y);
    ASSERT_TRUE (overlayShown());
    ASSERT_EQ (editor->getComponentAt (list), &child ("Drag Preset"));

    window.move (list.toFloat());
    EXPECT_FALSE (overlayShown());
    EXPECT_EQ (editor->getComponentAt (list)->findParentComponentOfClass<juce::TreeView>(), &userTree());
}

// The overlay's caption tells where a drop goes: preset files to User / Imported, a
// folder to a folder of its own name in User. The shipped picture is compared with the
// caption as it must read, drawn in the skin's caption font and dim text colour over the
// picture's own backdrop, below the heading.
TEST (DropOverlay, ItsCaptionSaysWhereFilesAndWhereFoldersGo)
{
    const auto shipped = getImageByResourceName ("PRESET_DROP_png");
    ASSERT_EQ (shipped.getBounds(), juce::Rectangle<int> (0, 0, 730, 664));

    const auto regular = getResource ("Hack-Regular.ttf");
    const auto font = juce::Font (juce::Typeface::createSystemTypefaceFor (regular.data, (size_t) regular.size)).withHeight (13.0f);
    const juce::Colour dimText (0xff8d8a9c);
    const juce::Rectangle<int> caption (30, 382, 670, 46);
    const juce::StringArray lines { ".gmipreset files go to User / Imported", "whole folders go to User / <folder name>" };

    auto expected = shipped.createCopy();
    expected.clear (caption, shipped.getPixelAt (caption.getX(), caption.getY()));
    {
        juce::Graphics g (expected);
        g.reduceClipRegion (caption);
        g.setColour (dimText);
        g.setFont (font);

        for (int i = 0; i < lines.size(); ++i)
            g.drawText (lines[i], juce::Rectangle<float> (0.0f, 384.0f + 20.0f * (float) i, 730.0f, 20.0f), juce::Justification::centred, false);
    }

    int differing = 0, inked = 0;

    for (int y = caption.getY(); y < caption.getBottom(); ++y)
    {
        for (int x = caption.getX(); x < caption.getRight(); ++x)
        {
            const auto a = shipped.getPixelAt (x, y), b = expected.getPixelAt (x, y);
            const auto apart = std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                           std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
            differing += apart > 3 ? 1 : 0;
            inked += b != expected.getPixelAt (caption.getX(), caption.getY()) ? 1 : 0;
        }
    }

    ASSERT_GT (inked, 500) << "the expected caption draws nothing";
    EXPECT_EQ (differing, 0) << "the caption does not read \"" << lines.joinIntoString (" / ") << "\"";
}
