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
#include <X11/extensions/XTest.h>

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
                for (auto button : { left, right })
                    XTestFakeButtonEvent (display, button, False, CurrentTime);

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

        void press (unsigned int button = left)   { XTestFakeButtonEvent (display, button, True, CurrentTime);  XFlush (display); }
        void release (unsigned int button = left) { XTestFakeButtonEvent (display, button, False, CurrentTime); XFlush (display); }

        // Whether the X server shows the component's window (mapped, and its parents too).
        bool shows (juce::Component& component)
        {
            auto* peer = component.getPeer();

            if (peer == nullptr)
                return false;

            XWindowAttributes attributes {};
            return XGetWindowAttributes (display, (::Window) (juce::pointer_sized_uint) peer->getNativeHandle(), &attributes) != 0
                && attributes.map_state == IsViewable;
        }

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

    // The library has seen a button go down (the press event was handled).
    inline bool buttonSeenDown()
    {
        return juce::Desktop::getInstance().getMainMouseSource().isDragging();
    }

    // The topmost menu window, or none.
    inline juce::Component* openMenuWindow()
    {
        return juce::ModalComponentManager::getInstance()->getModalComponent (0);
    }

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

    // Appends a click to a script: press, the library sees it, hold, release.
    inline Script& click (Script& script, RealPointer& pointer, unsigned int button, int holdMilliseconds)
    {
        return script.then (0, [&pointer, button] { pointer.press (button); })
                     .when (buttonSeenDown, [] {})
                     .then (holdMilliseconds, [&pointer, button] { pointer.release (button); })
                     .when ([] { return ! buttonSeenDown(); }, [] {});
    }

    // A deliberate left click on an open menu's entry, tried until `chosen` holds, three
    // times at most. On a heavily loaded machine the library's menu now and then lets a
    // click's press and release pass without taking them (it stays open, nothing chosen);
    // a user clicks again, and so does this. What the tests look at (the gesture that
    // opened the menu chooses nothing) is checked before, once.
    inline Script& clickEntry (Script& script, RealPointer& pointer, int entry, std::function<bool()> chosen)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            auto clicking = std::make_shared<bool> (false);
            auto idle = [clicking] { return ! *clicking; };

            // The try before has its time to land.
            script.when (chosen, [] {}, attempt == 0 ? 0 : 500)
                  .then (0, [&pointer, entry, chosen, clicking]
                  {
                      auto* menu = openMenuWindow();
                      *clicking = menu != nullptr && ! chosen();

                      if (*clicking)
                          pointer.moveTo (entryCentre (*menu, entry));
                  })
                  .when (idle, [] {}, 200)
                  .then (0, [&pointer, clicking] { if (*clicking) pointer.press(); })
                  .when ([idle] { return idle() || buttonSeenDown(); }, [] {})
                  .when (idle, [&pointer, clicking] { if (*clicking) pointer.release(); }, 80)
                  .when ([idle] { return idle() || ! buttonSeenDown(); }, [] {});
        }

        return script;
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
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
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
