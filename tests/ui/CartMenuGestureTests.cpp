// The cart menu of a slot panel under a real mouse (RealPointer.h).

#include "RealPointer.h"

using EditorTest::setFromHost;
using PointerTest::buttonSeenDown;
using PointerTest::menuOnScreen;
using PointerTest::openMenuWindow;
using PointerTest::RealPointer;
using PointerTest::Script;

namespace
{
    // Fixture for the cart menu tests. On top of the pointer fixture, it empties slot 2 through
    // the host and shows the editor, so each test starts with the second panel's empty-slot
    // picture on screen.
    class CartMenuGesture : public PointerTest::PointerFixture
    {
    protected:
        void SetUp() override
        {
            PointerFixture::SetUp();

            // When the base set-up has skipped the test, the editor is left alone, so nothing
            // below runs on a fixture that was not fully set up.
            if (IsSkipped())
                return;

            // Slot 2 empty: its panel shows the empty-slot picture, which opens the menu.
            setFromHost (*processor.selectParam (1), 0.0f);
            // The timer callback is called by hand so the panels take up the new choice before the
            // editor is shown, rather than on a later tick.
            editor->timerCallback();
            showEditor();
        }
    };
}

TEST_F (CartMenuGesture, ASlowClickOnAnEmptySlotOpensTheMenuAndChoosesNothing)
{
    auto& emptyPicture = child ("Cart2/Background No Cart");
    ASSERT_TRUE (emptyPicture.isShowing());
    auto& select = *processor.selectParam (1);

    // Filled in by script steps and checked only after the run. The starting values -1 and false
    // differ from what a passing run records, so a step that never ran cannot pass.
    struct Seen
    {
        bool menuOpenAfterRelease = false;
        int choiceAfterRelease = -1;
        size_t hostEventsAfterRelease = 0;
        int choiceAfterSecondClick = -1;
    } seen;

    // Made before the script, so every begin or end event sent to the host during the opening
    // click is counted.
    EditorTest::HostRecorder recorder (processor);
    Script script (pointer);
    const auto middle = emptyPicture.getScreenBounds().getCentre();

    // The wait after the release accepts either a menu or a changed choice. Whichever the click
    // brings about is recorded, instead of the script timing out.
    script.then (0, [&] { pointer.moveTo (middle); })
          .then (100, [&] { pointer.press(); })
          .when (buttonSeenDown, [] {}, "the press to reach the library")
          // Held 400 ms without moving: longer than the menu's 250 ms.
          .then (400, [&] { pointer.release(); })
          .when ([&] { return openMenuWindow() != nullptr || select.getIndex() != 0; }, [&]
          {
              seen.menuOpenAfterRelease = openMenuWindow() != nullptr;
              seen.choiceAfterRelease = select.getIndex();
              seen.hostEventsAfterRelease = recorder.events.size();
          }, "a menu or a choice after the release")
          .then (300, [] {});

    // A second, deliberate click on the menu's third entry does choose it (the choice is
    // written once the menu's modal loop has returned).
    const auto chosen = [&] { return select.getIndex() != 0; };
    // Entry index 2 is the menu's third entry. The wait then holds until the choice leaves 0, and
    // slot 2 is expected to end on choice 2.
    PointerTest::clickEntry (script, pointer, 2)
          .when (chosen, [&] { seen.choiceAfterSecondClick = select.getIndex(); }, "a cart to be chosen");

    // A wait that never comes makes the run fail here, and the recorded values are then not
    // checked.
    ASSERT_TRUE (script.run());

    EXPECT_TRUE (seen.menuOpenAfterRelease) << "the click opens the menu";
    EXPECT_EQ (seen.choiceAfterRelease, 0) << "the release of the opening click chose a cart";
    EXPECT_EQ (seen.hostEventsAfterRelease, 0u) << "nothing reaches the host before a choice";
    EXPECT_EQ (seen.choiceAfterSecondClick, 2) << "a click on an entry chooses it";
}

TEST_F (CartMenuGesture, ASlowClickOnALoadedSlotsPictureChoosesNothing)
{
    // Slot 2 holds choice 5 here. A change away from 5 after the release would mean the opening
    // click chose something.
    setFromHost (*processor.selectParam (1), 5.0f);
    editor->timerCallback();

    auto& title = child ("Cart2/Mini Title");
    ASSERT_TRUE (title.isShowing());
    auto& select = *processor.selectParam (1);

    bool menuOpen = false;
    int choice = -1;
    Script script (pointer);

    script.then (0, [&] { pointer.moveTo (title.getScreenBounds().getCentre()); })
          .then (100, [&] { pointer.press(); })
          .when (buttonSeenDown, [] {}, "the press to reach the library")
          .then (400, [&] { pointer.release(); })
          .when ([&] { return openMenuWindow() != nullptr || select.getIndex() != 5; }, [&]
          {
              menuOpen = openMenuWindow() != nullptr;
              choice = select.getIndex();
              // The menu is dismissed inside the step, so it is closed before the run ends and the
              // last check sees what dismissing left.
              juce::PopupMenu::dismissAllActiveMenus();
          }, "a menu or a choice after the release");

    ASSERT_TRUE (script.run());
    EXPECT_TRUE (menuOpen);
    EXPECT_EQ (choice, 5);
    EXPECT_EQ (select.getIndex(), 5) << "dismissing the menu changes nothing";
}

TEST_F (CartMenuGesture, APressThatLeavesThePictureBeforeItsReleaseOpensNoMenu)
{
    auto& emptyPicture = child ("Cart2/Background No Cart");
    auto& select = *processor.selectParam (1);
    // Starts true, so only the step that looks for a menu after the release can make the final
    // check pass.
    bool menuOpen = true;
    Script script (pointer);

    const auto bounds = emptyPicture.getScreenBounds();
    // The pointer leaves the picture while held, moving 20 pixels right and down past its
    // bottom-right corner, and is released there. 300 ms after the release is seen, there must
    // still be no menu.
    script.then (0, [&] { pointer.moveTo (bounds.getCentre()); })
          .then (100, [&] { pointer.press(); })
          .when (buttonSeenDown, [] {}, "the press to reach the library")
          .then (100, [&] { pointer.moveTo (bounds.getBottomRight() + juce::Point<int> (20, 20)); })
          .then (100, [&] { pointer.release(); })
          .when ([] { return ! buttonSeenDown(); }, [] {}, "the release to reach the library")
          .then (300, [&] { menuOpen = openMenuWindow() != nullptr; });

    ASSERT_TRUE (script.run());
    EXPECT_FALSE (menuOpen);
    EXPECT_EQ (select.getIndex(), 0);
}

TEST_F (CartMenuGesture, ASlowDoubleClickOnAnEmptySlotLeavesTheMenuOpenAndChoosesNothing)
{
    auto& emptyPicture = child ("Cart2/Background No Cart");
    ASSERT_TRUE (emptyPicture.isShowing());
    // The whole processor state as a string, compared with the state after the gesture to show
    // that nothing at all changed.
    const auto stateBefore = PointerTest::stateOf (processor);

    bool menuOpen = false;
    std::string stateAfter;
    EditorTest::HostRecorder recorder (processor);
    Script script (pointer);

    // Two clicks 350 ms apart, press to press, at one spot: the second lands where the
    // menu that the first opened could lie.
    script.then (0, [&] { pointer.moveTo (emptyPicture.getScreenBounds().getCentre()); }).then (100, [] {});
    // Each click holds 60 ms and the pause after the first is 290 ms, so the two presses come 60 +
    // 290 = 350 ms apart.
    PointerTest::click (script, pointer, RealPointer::left, 60);
    script.then (290, [] {});
    PointerTest::click (script, pointer, RealPointer::left, 60);
    // The look 400 ms after a menu appears shows whether the second click closed the menu or chose
    // from it.
    script.when (menuOnScreen (pointer), [] {}, "a menu on screen after the second click")
          .then (400, [&]
          {
              menuOpen = openMenuWindow() != nullptr;
              stateAfter = PointerTest::stateOf (processor);
          });

    ASSERT_TRUE (script.run());
    EXPECT_TRUE (menuOpen) << "the second click leaves a menu open";
    EXPECT_EQ (processor.selectParam (1)->getIndex(), 0) << "a cart was chosen";
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (stateAfter, stateBefore);
}
