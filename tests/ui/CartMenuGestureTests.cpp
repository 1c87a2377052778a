// The cart menu of a slot panel under a real mouse: pointer events made by the X server
// (XTEST), with real time between press and release, so that the menu's own timing rules
// (a release more than 250 ms after it opened picks the highlighted item) come into play.

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <functional>
#include <string>
#include <vector>

using EditorTest::EditorFixture;
using EditorTest::setFromHost;

namespace
{
    // The pointer and its left button, driven through the X server as a mouse drives them.
    class RealPointer
    {
    public:
        RealPointer() : display (XOpenDisplay (nullptr))
        {
            int event = 0, error = 0, major = 0, minor = 0;
            usable = display != nullptr && XTestQueryExtension (display, &event, &error, &major, &minor);
        }

        ~RealPointer()
        {
            if (display != nullptr)
            {
                XTestFakeButtonEvent (display, 1, False, CurrentTime);
                XCloseDisplay (display);
            }
        }

        bool usable = false;

        void moveTo (juce::Point<int> screen)
        {
            XTestFakeMotionEvent (display, -1, screen.x, screen.y, CurrentTime);
            XFlush (display);
        }

        void press()   { XTestFakeButtonEvent (display, 1, True, CurrentTime);  XFlush (display); }
        void release() { XTestFakeButtonEvent (display, 1, False, CurrentTime); XFlush (display); }

    private:
        Display* display;
    };

    // Steps run at given times from now by the message loop, whichever loop runs it (the
    // test's own or a menu's modal loop).
    class Script
    {
    public:
        void at (int milliseconds, std::function<void()> step)
        {
            juce::Timer::callAfterDelay (milliseconds, [this, step = std::move (step)]
            {
                if (! finished)
                    step();
            });
        }

        // Runs the message loop until the step marked last has run, or the time is up. The
        // last step closes any menu still open, so that a menu's modal loop ends too.
        bool runUntilDone (int lastStepAt)
        {
            at (lastStepAt, [this]
            {
                finished = true;
                juce::PopupMenu::dismissAllActiveMenus();
            });
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) lastStepAt + 5000;

            while (! finished && juce::Time::getMillisecondCounter() < deadline)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

            const bool done = finished;
            finished = true; // steps still pending must not run after the test
            return done;
        }

    private:
        bool finished = false;
    };

    juce::Component* openMenuWindow()
    {
        return juce::ModalComponentManager::getInstance()->getModalComponent (0);
    }

    class CartMenuGesture : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();

            if (! pointer.usable)
                GTEST_SKIP() << "the display has no XTEST extension";

            // Slot 2 empty: its panel shows the empty-slot picture, which opens the menu.
            setFromHost (*processor.selectParam (1), 0.0f);
            editor->timerCallback();

            editor->setTopLeftPosition (40, 40);
            editor->addToDesktop (0);
            editor->setVisible (true);
            editor->toFront (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        }

        void TearDown() override
        {
            juce::PopupMenu::dismissAllActiveMenus();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

            if (editor != nullptr && editor->isOnDesktop())
                editor->removeFromDesktop();

            EditorFixture::TearDown();
        }

        RealPointer pointer;
    };
}

TEST_F (CartMenuGesture, ASlowClickOnAnEmptySlotOpensTheMenuAndChoosesNothing)
{
    auto& emptyPicture = child ("Cart2/Background No Cart");
    ASSERT_TRUE (emptyPicture.isShowing());
    auto& select = *processor.selectParam (1);

    struct Seen
    {
        bool menuOpenAfterRelease = false;
        int choiceAfterRelease = -1;
        size_t hostEventsAfterRelease = 0;
        int choiceAfterSecondClick = -1;
    } seen;

    EditorTest::HostRecorder recorder (processor);
    Script script;
    const auto middle = emptyPicture.getScreenBounds().getCentre();

    script.at (0, [&] { pointer.moveTo (middle); });
    script.at (100, [&] { pointer.press(); });
    // Held 400 ms without moving: longer than the menu's 250 ms.
    script.at (500, [&] { pointer.release(); });
    script.at (900, [&]
    {
        seen.menuOpenAfterRelease = openMenuWindow() != nullptr;
        seen.choiceAfterRelease = select.getIndex();
        seen.hostEventsAfterRelease = recorder.events.size();

        // A second, deliberate click on the menu's third entry does choose it.
        if (auto* menu = openMenuWindow(); menu != nullptr && menu->getNumChildComponents() > 2)
            pointer.moveTo (menu->getChildComponent (2)->getScreenBounds().getCentre());
    });
    script.at (1100, [&] { pointer.press(); });
    script.at (1200, [&] { pointer.release(); });
    script.at (1500, [&] { seen.choiceAfterSecondClick = select.getIndex(); });

    ASSERT_TRUE (script.runUntilDone (1600));

    EXPECT_TRUE (seen.menuOpenAfterRelease) << "the click opens the menu";
    EXPECT_EQ (seen.choiceAfterRelease, 0) << "the release of the opening click chose a cart";
    EXPECT_EQ (seen.hostEventsAfterRelease, 0u) << "nothing reaches the host before a choice";
    EXPECT_EQ (seen.choiceAfterSecondClick, 2) << "a click on an entry chooses it";
    EXPECT_EQ (openMenuWindow(), nullptr);
}

TEST_F (CartMenuGesture, ASlowClickOnALoadedSlotsPictureChoosesNothing)
{
    setFromHost (*processor.selectParam (1), 5.0f);
    editor->timerCallback();

    auto& title = child ("Cart2/Mini Title");
    ASSERT_TRUE (title.isShowing());
    auto& select = *processor.selectParam (1);

    bool menuOpen = false;
    int choice = -1;
    Script script;

    script.at (0, [&] { pointer.moveTo (title.getScreenBounds().getCentre()); });
    script.at (100, [&] { pointer.press(); });
    script.at (500, [&] { pointer.release(); });
    script.at (900, [&]
    {
        menuOpen = openMenuWindow() != nullptr;
        choice = select.getIndex();
        juce::PopupMenu::dismissAllActiveMenus();
    });

    ASSERT_TRUE (script.runUntilDone (1100));
    EXPECT_TRUE (menuOpen);
    EXPECT_EQ (choice, 5);
    EXPECT_EQ (select.getIndex(), 5) << "dismissing the menu changes nothing";
}

TEST_F (CartMenuGesture, APressThatLeavesThePictureBeforeItsReleaseOpensNoMenu)
{
    auto& emptyPicture = child ("Cart2/Background No Cart");
    auto& select = *processor.selectParam (1);
    bool menuOpen = true;
    Script script;

    const auto bounds = emptyPicture.getScreenBounds();
    script.at (0, [&] { pointer.moveTo (bounds.getCentre()); });
    script.at (100, [&] { pointer.press(); });
    script.at (200, [&] { pointer.moveTo (bounds.getBottomRight() + juce::Point<int> (20, 20)); });
    script.at (300, [&] { pointer.release(); });
    script.at (600, [&] { menuOpen = openMenuWindow() != nullptr; });

    ASSERT_TRUE (script.runUntilDone (700));
    EXPECT_FALSE (menuOpen);
    EXPECT_EQ (select.getIndex(), 0);
}
