#pragma once

// Gestures of a real mouse for the pointer tests: the pointer and its buttons driven
// through the X server (XTEST), and a chain of steps with real time between them, so
// that the menus' own timing rules (a release more than 250 ms after a menu opened
// picks the highlighted item) come into play. These tests run as ui_pointer_tests, in
// an X server of their own; elsewhere they skip.

#include "EditorTestSupport.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/Xmd.h>
#include <X11/extensions/XTest.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace PointerTest
{
    class RealPointer
    {
    public:
        static constexpr unsigned int left = 1, right = 3;

        RealPointer() : display (XOpenDisplay (nullptr))
        {
            int event = 0, error = 0, major = 0, minor = 0;
            usable = display != nullptr && XTestQueryExtension (display, &event, &error, &major, &minor);
        }

        ~RealPointer()
        {
            if (display != nullptr)
            {
                releaseHeld();
                XCloseDisplay (display);
            }
        }

        RealPointer (const RealPointer&) = delete;
        RealPointer& operator= (const RealPointer&) = delete;

        bool usable = false;

        void moveTo (juce::Point<int> screen)
        {
            XTestFakeMotionEvent (display, -1, screen.x, screen.y, CurrentTime);
            XFlush (display);
        }

        void press (unsigned int button = left)
        {
            XTestFakeButtonEvent (display, button, True, CurrentTime);
            XFlush (display);
            held |= 1u << button;
        }

        void release (unsigned int button = left)
        {
            XTestFakeButtonEvent (display, button, False, CurrentTime);
            XFlush (display);
            held &= ~(1u << button);
        }

        // Lets go of whatever a step pressed and a failing script never released.
        void releaseHeld()
        {
            for (unsigned int button = 1; button < 8; ++button)
                if ((held & (1u << button)) != 0)
                    release (button);
        }

        // Returns once the X server has handled everything sent so far, and so has sent
        // the library the events that it made.
        void sync() { XSync (display, False); }

        // Whether the X server shows the component's window, mapped and where the library
        // placed it: a press sent before that lands on whatever lay there.
        bool shows (juce::Component& component)
        {
            auto* peer = component.getPeer();

            if (peer == nullptr)
                return false;

            const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
            XWindowAttributes attributes {};

            if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
                return false;

            int x = 0, y = 0;
            ::Window child = 0;
            return XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child)
                && juce::Point<int> (x, y) == peer->getBounds().getPosition();
        }

    private:
        Display* display;
        unsigned int held = 0;
    };

    // The library has seen a button go down (the press event was handled).
    inline bool buttonSeenDown()
    {
        return juce::Desktop::getInstance().getMainMouseSource().isDragging();
    }

    // The library's own connection to the X server.
    inline Display* libraryDisplay() { return juce::XWindowSystem::getInstance()->getDisplay(); }

    // Hands the library the events that wait for it on its X connection. The library's
    // loop wakes when the connection has something to read and never looks at what Xlib
    // has already read into its own queue, as any round trip to the server does in
    // passing (a menu asks for the pointer 20 times a second): such events wait for the
    // next traffic, which a user's moving hand brings at once and a test's still pointer
    // never. Returns whether there were any.
    inline bool deliverWaitingEvents()
    {
        auto* display = libraryDisplay();

        if (display == nullptr || XEventsQueued (display, QueuedAfterReading) == 0)
            return false;

        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (display));
        return true;
    }

    // The topmost menu or modal window, or none.
    inline juce::Component* openMenuWindow()
    {
        return juce::ModalComponentManager::getInstance()->getModalComponent (0);
    }

    // Closes every menu and modal window that is open, as a user would; a menu that opens
    // when nobody expects it runs a loop of its own that nothing else would end. Returns
    // what it closed.
    inline std::vector<juce::Component::SafePointer<juce::Component>> closeOpenWindows()
    {
        std::vector<juce::Component::SafePointer<juce::Component>> closed;
        auto& modal = *juce::ModalComponentManager::getInstance();

        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            closed.emplace_back (modal.getModalComponent (i));

        juce::PopupMenu::dismissAllActiveMenus();

        for (auto& window : closed)
            if (window != nullptr && window->isCurrentlyModal (false))
                window->exitModalState (0);

        return closed;
    }

    // Closes, from whichever loop runs, every menu and modal window that is or comes open
    // while it lives, and keeps their names; hands the library its waiting events meanwhile.
    class WindowCloser : private juce::Timer
    {
    public:
        WindowCloser()
        {
            timerCallback();
            startTimer (5);
        }

        std::vector<std::string> closed;

    private:
        void timerCallback() override
        {
            deliverWaitingEvents();

            for (auto& window : closeOpenWindows())
                if (window != nullptr)
                    closed.push_back (window->getName().toStdString());
        }
    };

    // Steps that the message loop runs one after the other, whichever loop runs it (the
    // test's own or a menu's modal loop): each a given time after the one before, or as
    // soon as a condition holds, so that a busy machine stretches the gaps but never
    // shortens them or lets a check run before the event it looks for was handled.
    //
    // A condition that must come and never does within the generous bound fails the
    // script, named in its message, and never hangs it. At the end, and after a failure,
    // the script lets go of any button held, has the library handle every event that the
    // pointer made, and closes whatever menu or window is open, until the test's own loop
    // has control again with nothing open: one that opens after the last step (from an
    // event handled late, while the loops unwind) fails it.
    class Script : private juce::Timer
    {
    public:
        explicit Script (RealPointer& pointerToUse, std::chrono::milliseconds bound = WaitFor::generousBound)
            : pointer (pointerToUse), boundMilliseconds ((int) bound.count())
        {
        }

        // The action, the given time after the step before.
        Script& then (int milliseconds, std::function<void()> action)
        {
            steps.push_back ({ [] { return false; }, milliseconds, false, {}, std::move (action) });
            return *this;
        }

        // The action as soon as the condition holds; it must come.
        Script& when (std::function<bool()> condition, std::function<void()> action, std::string awaited)
        {
            steps.push_back ({ std::move (condition), boundMilliseconds, true, std::move (awaited), std::move (action) });
            return *this;
        }

        // Stops the steps and fails the script; for an action that finds what it needs missing.
        void fail (const std::string& message)
        {
            if (failure.empty())
                failure = "step " + std::to_string (next) + ": " + message;

            next = steps.size();
        }

        // The steps are over: what is open now was open at the end; whatever opens later
        // comes from an event handled late.
        void stepsOver()
        {
            if (ending)
                return;

            ending = true;
            endingStarted = juce::Time::getMillisecondCounter();

            auto& modal = *juce::ModalComponentManager::getInstance();

            for (int i = 0; i < modal.getNumModalComponents(); ++i)
                openAtEnd.emplace_back (modal.getModalComponent (i));

            pointer.releaseHeld();
            pointer.sync();
        }

        ::testing::AssertionResult run()
        {
            stepStarted = juce::Time::getMillisecondCounter();
            startTimer (5);

            // The timer ends any menu's loop that it runs in; only back here, in the test's
            // own loop, have all those loops returned.
            while (! (ending && settled()))
            {
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

                if (ending && ! settled() && juce::Time::getMillisecondCounter() - endingStarted > (juce::uint32) boundMilliseconds)
                {
                    if (failure.empty())
                        failure = buttonSeenDown() ? "the library never saw the buttons let go" : "a menu or window would not close";

                    break;
                }
            }

            stopTimer();
            return failure.empty() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << failure;
        }

    private:
        struct Step
        {
            std::function<bool()> ready;
            int waitMilliseconds;
            bool required;
            std::string awaited;
            std::function<void()> action;
        };

        static bool settled() { return ! deliverWaitingEvents() && ! buttonSeenDown() && openMenuWindow() == nullptr; }

        void timerCallback() override
        {
            deliverWaitingEvents();

            if (next < steps.size())
                runStep();

            if (next >= steps.size())
                closeWhatIsOpen();
        }

        void runStep()
        {
            auto& step = steps[next];
            const auto now = juce::Time::getMillisecondCounter();

            if (! step.ready())
            {
                if (now - stepStarted < (juce::uint32) step.waitMilliseconds)
                    return;

                if (step.required)
                {
                    fail ("waited " + std::to_string (boundMilliseconds) + " ms in vain for " + step.awaited);
                    stepsOver();
                    return;
                }
            }

            ++next;
            stepStarted = now;
            step.action();

            if (next >= steps.size())
                stepsOver();
        }

        void closeWhatIsOpen()
        {
            stepsOver();

            for (auto& window : closeOpenWindows())
            {
                const auto expected = std::any_of (openAtEnd.begin(), openAtEnd.end(),
                                                   [&window] (auto& open) { return open.getComponent() == window.getComponent(); });

                if (window != nullptr && ! expected && failure.empty())
                    failure = "a window \"" + window->getName().toStdString() + "\" opened after the last step";
            }
        }

        RealPointer& pointer;
        const int boundMilliseconds;
        std::vector<Step> steps;
        size_t next = 0;
        juce::uint32 stepStarted = 0, endingStarted = 0;
        bool ending = false;
        std::vector<juce::Component::SafePointer<juce::Component>> openAtEnd;
        std::string failure;
    };

    // The screen centre of a menu's entry (separators count), or the menu's own centre.
    inline juce::Point<int> entryCentre (juce::Component& menu, int entry)
    {
        auto* item = menu.getChildComponent (entry);
        return (item != nullptr ? item->getScreenBounds() : menu.getScreenBounds()).getCentre();
    }

    // The processor's state record, as the host would store it, in hexadecimal.
    inline std::string stateOf (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return juce::String::toHexString (block.getData(), (int) block.getSize(), 0).toStdString();
    }

    // Appends a click to a script: press, the library sees it, hold, release, the library
    // sees that too.
    inline Script& click (Script& script, RealPointer& pointer, unsigned int button, int holdMilliseconds)
    {
        return script.then (0, [&pointer, button] { pointer.press (button); })
                     .when (buttonSeenDown, [] {}, "the press to reach the library")
                     .then (holdMilliseconds, [&pointer, button] { pointer.release (button); })
                     .when ([] { return ! buttonSeenDown(); }, [] {}, "the release to reach the library");
    }

    // The open menu is on screen, where the library placed it.
    inline std::function<bool()> menuOnScreen (RealPointer& pointer)
    {
        return [&pointer]
        {
            auto* menu = openMenuWindow();
            return menu != nullptr && pointer.shows (*menu);
        };
    }

    // A deliberate left click on an entry of the open menu (separators count), once the X
    // server shows the menu where the library placed it (a press sent before lands on
    // whatever lay there), and well after the menu opened: the library takes a release in
    // a menu's first 250 ms as the end of the gesture that opened it, and chooses nothing.
    inline Script& clickEntry (Script& script, RealPointer& pointer, int entry)
    {
        script.when (menuOnScreen (pointer), [] {}, "the menu on screen")
              .then (300, [&script, &pointer, entry]
              {
                  if (auto* menu = openMenuWindow())
                      pointer.moveTo (entryCentre (*menu, entry));
                  else
                      script.fail ("the menu closed before its entry was clicked");
              });
        return click (script, pointer, RealPointer::left, 80);
    }

    // An editor in a window of its own at (40, 40), on a display whose pointer the test owns.
    class PointerFixture : public EditorTest::EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();

            if (std::getenv ("WOBBLE_OWN_POINTER") == nullptr)
                GTEST_SKIP() << "moves the display's pointer: runs as ui_pointer_tests, on a display of its own";

            if (! pointer.usable)
                GTEST_SKIP() << "the display has no XTEST extension";
        }

        void showEditor()
        {
            editor->setTopLeftPosition (40, 40);
            editor->addToDesktop (0);
            editor->setVisible (true);
            editor->toFront (true);
            ASSERT_TRUE (WaitFor::dispatchingUntil ([this] { return pointer.shows (*editor); })) << "the editor's window never came on screen";

            // The first show installs and lists the presets, from the message loop: done
            // before any gesture, so that it holds up none of their events.
            ASSERT_TRUE (WaitFor::dispatchingUntil ([this] { return ! editor->presetManager->getPresetCache().empty(); }))
                << "the first show listed no presets";
            ASSERT_TRUE (WaitFor::everyPostedMessageDelivered()) << "what the first show posted never ran";
        }

        // Moves the shown editor and waits until the X server shows it there.
        void moveEditor (juce::Point<int> topLeft)
        {
            editor->setTopLeftPosition (topLeft);
            ASSERT_TRUE (WaitFor::dispatchingUntil ([this] { return pointer.shows (*editor); })) << "the editor's window never moved";
        }

        void TearDown() override
        {
            // Whatever opens while the test's events drain is closed, or its loop would hold
            // the test forever; none should.
            {
                WindowCloser closer;
                pointer.sync();
                WaitFor::dispatchingUntil ([] { return ! deliverWaitingEvents(); });
                WaitFor::everyPostedMessageDelivered();

                for (const auto& name : closer.closed)
                    ADD_FAILURE() << "a window \"" << name << "\" was open or opened after the test's script";
            }

            if (editor != nullptr && editor->isOnDesktop())
                editor->removeFromDesktop();

            EditorFixture::TearDown();
        }

        RealPointer pointer;
    };
}
