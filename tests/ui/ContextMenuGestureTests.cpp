// The editor's right-click menu and a preset's "Update To Current" menu under a real
// mouse (RealPointer.h): neither the release of the click that opened a menu nor a second
// click at the same spot may choose an entry, and a deliberate click on one still does.

#include "RealPointer.h"

#include "presets/PresetDocument.h"
#include "presets/PresetTreeItem.h"
#include "support/DistinctiveState.h"

using PointerTest::menuOnScreen;
using PointerTest::openMenuWindow;
using PointerTest::RealPointer;
using PointerTest::Script;
using PointerTest::stateOf;

namespace
{
    // A processor state that "Reset All to Default" or an overwritten preset would change.
    class DistinctiveEditor : public PointerTest::PointerFixture
    {
    protected:
        void SetUp() override
        {
            PointerFixture::SetUp();

            if (IsSkipped())
                return;

            const auto bytes = distinctiveState().toBytes();
            processor.setStateInformation (bytes.data(), (int) bytes.size());
            editor->timerCallback();
            showEditor();
        }

        // A spot on the editor's own background (the title strip), in screen coordinates.
        juce::Point<int> backgroundSpot() const { return editor->localPointToGlobal (juce::Point<int> (60, 15)); }
    };

    using EditorMenuGesture = DistinctiveEditor;

    // Entries of the editor's menu, separators counted.
    constexpr int helpEntry = 7;
}

TEST_F (EditorMenuGesture, ASlowRightClickOpensTheMenuAndChoosesNothing)
{
    const auto before = stateOf (processor);

    struct Seen
    {
        bool menuOpen = false;
        std::string state;
        bool helpChosen = false;
    } seen;

    Script script (pointer);
    script.then (0, [&] { pointer.moveTo (backgroundSpot()); }).then (100, [] {});
    // Held 400 ms without moving: longer than a menu's 250 ms.
    PointerTest::click (script, pointer, RealPointer::right, 400);
    script.when (menuOnScreen (pointer), [] {}, "the menu on screen")
          .then (300, [&]
          {
              seen.menuOpen = openMenuWindow() != nullptr;
              seen.state = stateOf (processor);
          });
    // A deliberate click on "Help" chooses it.
    const auto helpShown = [&] { return editor->boringArea->isHelpShown(); };
    PointerTest::clickEntry (script, pointer, helpEntry)
          .when (helpShown, [&] { seen.helpChosen = helpShown(); }, "Help to be chosen");

    ASSERT_TRUE (script.run());
    EXPECT_TRUE (seen.menuOpen) << "the menu stays open after the release";
    EXPECT_EQ (seen.state, before) << "the release chose an entry";
    EXPECT_TRUE (seen.helpChosen) << "a click on an entry chooses it";
    EXPECT_EQ (stateOf (processor), before);
}

TEST_F (EditorMenuGesture, ADoubleRightClickLeavesTheMenuOpenAndChoosesNothing)
{
    const auto before = stateOf (processor);
    bool menuOpen = false;
    std::string after;
    Script script (pointer);

    // Two clicks 350 ms apart, press to press, at one spot. The second click's menu then
    // has the time to choose an entry, which it must not.
    script.then (0, [&] { pointer.moveTo (backgroundSpot()); }).then (100, [] {});
    PointerTest::click (script, pointer, RealPointer::right, 60);
    script.then (290, [] {});
    PointerTest::click (script, pointer, RealPointer::right, 60);
    script.when (menuOnScreen (pointer), [] {}, "a menu on screen after the second click")
          .then (400, [&]
          {
              menuOpen = openMenuWindow() != nullptr;
              after = stateOf (processor);
          });

    ASSERT_TRUE (script.run());
    EXPECT_TRUE (menuOpen);
    EXPECT_EQ (after, before) << "the second click chose an entry";
    EXPECT_FALSE (editor->boringArea->isHelpShown());
}

//==============================================================================
namespace
{
    class PresetMenuGesture : public DistinctiveEditor
    {
    protected:
        void SetUp() override
        {
            DistinctiveEditor::SetUp();

            if (IsSkipped())
                return;

            PluginState other;
            other.mix = 11.0f;
            preset = PresetManager::getPresetsFolder().getChildFile ("User/Gesture Test.gmipreset");
            ASSERT_TRUE (preset.replaceWithText (presetDocumentText (other)));

            // Shows and rescans the panel; the tree lays out its rows from the message loop.
            editor->presetButton->setToggleState (true, juce::sendNotification);
            ASSERT_TRUE (WaitFor::dispatchingUntil ([this] { return presetRow() != nullptr; })) << "the preset is not listed";
        }

        void TearDown() override
        {
            preset.deleteFile();
            DistinctiveEditor::TearDown();
        }

        juce::TreeView& userTree() { return editor->presetManager->getList().userTree.getTree(); }

        // The preset's row, once the tree has laid it out and shows it.
        juce::Component* presetRow()
        {
            if (auto* root = userTree().getRootItem())
                for (int i = 0; i < root->getNumSubItems(); ++i)
                    if (auto* item = dynamic_cast<PresetTreeItem*> (root->getSubItem (i)); item != nullptr && item->getName() == "Gesture Test")
                        if (auto* row = userTree().getItemComponent (item); row != nullptr && row->isShowing())
                            return row;

            return nullptr;
        }

        // The middle of the preset's row, in screen coordinates.
        juce::Point<int> presetSpot() { return presetRow()->getScreenBounds().getCentre(); }

        std::string fileText() const { return preset.loadFileAsString().toStdString(); }

        std::optional<PluginState> currentState()
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            return PluginState::fromBytes (block.getData(), block.getSize());
        }

        juce::File preset;
    };
}

TEST_F (PresetMenuGesture, ASlowRightClickOnAUserPresetOpensItsMenuAndOverwritesNothing)
{
    const auto spot = presetSpot();
    ASSERT_TRUE (editor->presetManager->isShowing());
    ASSERT_TRUE (editor->getScreenBounds().contains (spot));

    const auto state = stateOf (processor);
    const auto file = fileText();

    struct Seen
    {
        bool menuOpen = false;
        std::string state, file;
        bool updated = false;
    } seen;

    Script script (pointer);
    script.then (0, [&] { pointer.moveTo (spot); }).then (100, [] {});
    PointerTest::click (script, pointer, RealPointer::right, 400);
    script.when (menuOnScreen (pointer), [] {}, "the menu on screen")
          .then (300, [&]
          {
              seen.menuOpen = openMenuWindow() != nullptr;
              seen.state = stateOf (processor);
              seen.file = fileText();
          });
    // A deliberate click on "Update To Current" writes the current state.
    const auto updated = [&] { return fileText() != file; };
    PointerTest::clickEntry (script, pointer, 0)
          .when (updated, [&] { seen.updated = updated(); }, "the preset to be overwritten");

    ASSERT_TRUE (script.run());
    EXPECT_TRUE (seen.menuOpen) << "the menu stays open after the release";
    EXPECT_EQ (seen.file, file) << "the release overwrote the preset";
    EXPECT_EQ (seen.state, state);
    ASSERT_TRUE (seen.updated) << "a click on the entry chooses it";
    EXPECT_EQ (readPresetDocument (fileText()), currentState());
    EXPECT_EQ (stateOf (processor), state);
}
