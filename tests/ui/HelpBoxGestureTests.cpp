// The help box over the preset list, under a real mouse (RealPointer.h): clicks and wheel
// turns on the box load and scroll nothing; beside it the list works as ever.

#include "RealPointer.h"

using PointerTest::RealPointer;
using PointerTest::Script;

namespace
{
    constexpr unsigned int wheelDown = 5;

    class HelpBoxGesture : public PointerTest::PointerFixture
    {
    protected:
        void SetUp() override
        {
            PointerFixture::SetUp();

            if (IsSkipped())
                return;

            editor->presetButton->setToggleState (true, juce::sendNotificationSync);
            editor->boringArea->setHelpShown (true, juce::sendNotificationSync);
            showEditor();
        }

        juce::TreeView& factoryTree() { return editor->presetManager->getList().factoryTree.getTree(); }

        bool onFactoryList (juce::Point<int> inEditor)
        {
            auto* at = editor->getComponentAt (inEditor);
            return at != nullptr && at->findParentComponentOfClass<juce::TreeView>() == &factoryTree();
        }
    };
}

TEST_F (HelpBoxGesture, ClicksAndWheelTurnsOnTheBoxLoadAndScrollNothingItHides)
{
    auto& viewport = editor->presetManager->getViewport();
    const auto box = editor->helpPanel->background->getBounds();   // the panel lies at the editor's origin
    const auto underBox = box.getCentre();
    const juce::Point<int> aboveBox (underBox.x, box.getY() - 60);

    // Factory presets lie under the box (the list's rows are made once the loop runs).
    editor->boringArea->setHelpShown (false, juce::sendNotificationSync);
    ASSERT_TRUE (WaitFor::dispatchingUntil ([&] { return onFactoryList (underBox); })) << "no factory preset lies under the box";
    editor->boringArea->setHelpShown (true, juce::sendNotificationSync);
    ASSERT_TRUE (editor->helpPanel->isShowing());

    const auto stateBefore = PointerTest::stateOf (processor);
    const auto viewBefore = viewport.getViewPositionY();
    std::string stateAfterBox;
    int viewAfterBox = -1, selectedAfterBox = -1;

    Script script (pointer);
    script.then (0, [&] { pointer.moveTo (editor->localPointToGlobal (underBox)); }).then (150, [] {});
    PointerTest::click (script, pointer, RealPointer::left, 60);
    script.then (0, [&] { pointer.press (wheelDown); pointer.release (wheelDown); })
          .then (0, [&] { pointer.press (wheelDown); pointer.release (wheelDown); });

    // A click after the wheel turns: once it is seen, so were they (the events come in order).
    PointerTest::click (script, pointer, RealPointer::left, 60);
    script.then (100, [&]
    {
        stateAfterBox = PointerTest::stateOf (processor);
        viewAfterBox = viewport.getViewPositionY();
        selectedAfterBox = factoryTree().getNumSelectedItems();
    });

    // Beside the box the wheel scrolls the list and a click loads a preset.
    script.then (0, [&] { pointer.moveTo (editor->localPointToGlobal (aboveBox)); }).then (150, [] {})
          .then (0, [&] { pointer.press (wheelDown); pointer.release (wheelDown); })
          .when ([&] { return viewport.getViewPositionY() != viewBefore; }, [] {}, "the wheel to scroll the list beside the box");
    PointerTest::click (script, pointer, RealPointer::left, 60);
    script.when ([&] { return factoryTree().getNumSelectedItems() == 1; }, [] {}, "the click beside the box to load a preset");

    ASSERT_TRUE (script.run());

    EXPECT_EQ (stateAfterBox, stateBefore) << "a preset hidden under the box was loaded";
    EXPECT_EQ (selectedAfterBox, 0);
    EXPECT_EQ (viewAfterBox, viewBefore) << "the list hidden under the box scrolled";

    EXPECT_GT (viewport.getViewPositionY(), viewBefore) << "the wheel beside the box did not scroll";
    EXPECT_EQ (factoryTree().getNumSelectedItems(), 1) << "the click beside the box loaded nothing";
}
