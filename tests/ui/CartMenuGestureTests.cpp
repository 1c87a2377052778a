// The cart menu of a slot panel under a real mouse: pointer events made by the X server
// (XTEST), with real time between press and release, so that the menu's own timing rules
// (a release more than 250 ms after it opened picks the highlighted item) come into play.
// They run as ui_pointer_tests, in an X server of their own.

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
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

    // Steps that the message loop runs one after the other, whichever loop runs it (the
    // test's own or a menu's modal loop): each a given time after the one before, or as
    // soon as a condition holds, so that a busy machine stretches the gaps but never
    // shortens them or lets a check run before the event it looks for was handled.
    class Script : private juce::Timer
    {
    public:
        Script& then (int milliseconds, std::function<void()> action)
        {
            steps.push_back ({ [] { return false; }, milliseconds, std::move (action) });
            return *this;
        }

        Script& when (std::function<bool()> condition, std::function<void()> action, int timeoutMilliseconds = 3000)
        {
            steps.push_back ({ std::move (condition), timeoutMilliseconds, std::move (action) });
            return *this;
        }

        // Runs the message loop until every step has run. At the end any menu still open
        // is closed, so that a menu's modal loop ends too.
        bool run()
        {
            stepStarted = juce::Time::getMillisecondCounter();
            startTimer (5);
            const auto deadline = stepStarted + 20000;

            while (next < steps.size() && juce::Time::getMillisecondCounter() < deadline)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

            stopTimer();
            juce::PopupMenu::dismissAllActiveMenus();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            return next == steps.size();
        }

    private:
        struct Step
        {
            std::function<bool()> ready;
            int waitMilliseconds;
            std::function<void()> action;
        };

        void timerCallback() override
        {
            if (next >= steps.size())
            {
                stopTimer();
                juce::PopupMenu::dismissAllActiveMenus();
                return;
            }

            auto& step = steps[next];
            const auto now = juce::Time::getMillisecondCounter();

            if (! step.ready() && now < stepStarted + (juce::uint32) step.waitMilliseconds)
                return;

            ++next;
            stepStarted = now;
            step.action();
        }

        std::vector<Step> steps;
        size_t next = 0;
        juce::uint32 stepStarted = 0;
    };

    // The library has seen the button go down (the press event was handled).
    bool buttonSeenDown()
    {
        return juce::Desktop::getInstance().getMainMouseSource().isDragging();
    }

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

            if (std::getenv ("WOBBLE_OWN_POINTER") == nullptr)
                GTEST_SKIP() << "moves the display's pointer: runs as ui_pointer_tests, on a display of its own";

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

    script.then (0, [&] { pointer.moveTo (middle); })
          .then (100, [&] { pointer.press(); })
          .when (buttonSeenDown, [] {})
          // Held 400 ms without moving: longer than the menu's 250 ms.
          .then (400, [&] { pointer.release(); })
          .when ([&] { return openMenuWindow() != nullptr || select.getIndex() != 0; }, [&]
          {
              seen.menuOpenAfterRelease = openMenuWindow() != nullptr;
              seen.choiceAfterRelease = select.getIndex();
              seen.hostEventsAfterRelease = recorder.events.size();
          })
          // A second, deliberate click on the menu's third entry does choose it.
          .then (300, [&]
          {
              if (auto* menu = openMenuWindow(); menu != nullptr && menu->getNumChildComponents() > 2)
                  pointer.moveTo (menu->getChildComponent (2)->getScreenBounds().getCentre());
          })
          .then (200, [&] { pointer.press(); })
          .when (buttonSeenDown, [] {})
          .then (100, [&] { pointer.release(); })
          // The choice is written once the menu's modal loop has returned.
          .when ([&] { return select.getIndex() != 0; }, [&] { seen.choiceAfterSecondClick = select.getIndex(); });

    ASSERT_TRUE (script.run());

    EXPECT_TRUE (seen.menuOpenAfterRelease) << "the click opens the menu";
    EXPECT_EQ (seen.choiceAfterRelease, 0) << "the release of the opening click chose a cart";
    EXPECT_EQ (seen.hostEventsAfterRelease, 0u) << "nothing reaches the host before a choice";
    EXPECT_EQ (seen.choiceAfterSecondClick, 2) << "a click on an entry chooses it";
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

    script.then (0, [&] { pointer.moveTo (title.getScreenBounds().getCentre()); })
          .then (100, [&] { pointer.press(); })
          .when (buttonSeenDown, [] {})
          .then (400, [&] { pointer.release(); })
          .when ([&] { return openMenuWindow() != nullptr || select.getIndex() != 5; }, [&]
          {
              menuOpen = openMenuWindow() != nullptr;
              choice = select.getIndex();
              juce::PopupMenu::dismissAllActiveMenus();
          });

    ASSERT_TRUE (script.run());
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
    script.then (0, [&] { pointer.moveTo (bounds.getCentre()); })
          .then (100, [&] { pointer.press(); })
          .when (buttonSeenDown, [] {})
          .then (100, [&] { pointer.moveTo (bounds.getBottomRight() + juce::Point<int> (20, 20)); })
          .then (100, [&] { pointer.release(); })
          .when ([] { return ! buttonSeenDown(); }, [] {})
          .then (300, [&] { menuOpen = openMenuWindow() != nullptr; });

    ASSERT_TRUE (script.run());
    EXPECT_FALSE (menuOpen);
    EXPECT_EQ (select.getIndex(), 0);
}
