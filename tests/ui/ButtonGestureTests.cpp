// Right-clicks on the editor's buttons under a real mouse (RealPointer.h): the right
// button asks for the window's menu and leaves every button as it was, never drawn
// pressed; only the left button, alone, presses one.

#include "RealPointer.h"

#include "ui/BoringArea.h"

#include <map>

using PointerTest::openMenuWindow;
using PointerTest::RealPointer;
using PointerTest::Script;
using PointerTest::stateOf;

namespace
{
    // Counts the clicks of the buttons it listens to.
    struct ClickCounter : public juce::Button::Listener
    {
        void buttonClicked (juce::Button* button) override { ++clicks[button]; }
        std::map<juce::Button*, int> clicks;
    };

    // Where the buttons it listens to last saw the pointer dragged: the library's own
    // pointer position is the X server's, however far behind its events are.
    struct DragWatcher : public juce::MouseListener
    {
        void mouseDrag (const juce::MouseEvent& event) override { lastSeen = event.getScreenPosition(); }
        juce::Point<int> lastSeen;
    };

    class ButtonMenuGesture : public PointerTest::PointerFixture
    {
    protected:
        void SetUp() override
        {
            PointerFixture::SetUp();

            if (IsSkipped())
                return;

            editor->timerCallback();
            showEditor();

            // The preset panel's buttons tell the counter only: a click on them would open a
            // save dialog or a file browser, which would wait for a user.
            for (auto* button : { &editor->presetManager->getPresetAddButton(), &editor->presetManager->getFolderAddButton() })
                button->removeListener (editor->presetManager.get());
        }

        void TearDown() override
        {
            for (auto* button : { &editor->presetManager->getPresetAddButton(), &editor->presetManager->getFolderAddButton() })
                button->addListener (editor->presetManager.get());

            for (auto* button : counted)
            {
                button->removeListener (&counter);
                button->removeMouseListener (&drags);
            }

            PointerFixture::TearDown();
        }

        juce::Button& buttonAt (const char* path)
        {
            auto* button = dynamic_cast<juce::Button*> (EditorTest::find (*editor, path));

            if (button == nullptr)
                throw std::runtime_error (std::string ("no button ") + path);

            if (counted.addIfNotAlreadyThere (button))
            {
                button->addListener (&counter);
                button->addMouseListener (&drags, true);
            }

            return *button;
        }

        // A click of the real pointer that waits, step by step, until the library has seen
        // it: on a loaded machine its events may come seconds late, and a release sent before
        // the press was seen would make a different gesture. whileHeld runs at the end of
        // the hold, once the library has seen the press and any move.
        void click (Script& script, unsigned int button, int holdMilliseconds,
                    juce::Point<int> moveWhileHeld = {}, std::function<void()> whileHeld = [] {})
        {
            script.then (0, [this, button] { pointer.press (button); })
                  .when (PointerTest::buttonSeenDown, [] {}, "the press to reach the library")
                  .then (holdMilliseconds, [this, moveWhileHeld]
                  {
                      if (! moveWhileHeld.isOrigin())
                          pointer.moveTo (moveWhileHeld);
                  })
                  .when ([this, moveWhileHeld] { return moveWhileHeld.isOrigin() || drags.lastSeen == moveWhileHeld; },
                         std::move (whileHeld), "the move while held to reach the library")
                  .then (0, [this, button] { pointer.release (button); })
                  .when ([] { return ! PointerTest::buttonSeenDown(); }, [] {}, "the release to reach the library");
        }

        // What a press of the button would change: its own state and clicks, the plug-in's,
        // the help panel.
        std::string looks (juce::Button& button)
        {
            return std::string (button.getToggleState() ? "on " : "off ") + std::to_string (counter.clicks[&button]) + " clicks "
                 + (editor->boringArea->isHelpShown() ? "help " : "") + stateOf (processor);
        }

        ClickCounter counter;
        DragWatcher drags;
        juce::Array<juce::Button*> counted;
    };
}

TEST_F (ButtonMenuGesture, ARightClickOpensTheMenuAndLeavesEveryButtonAsItWas)
{
    // Skinned toggles, a routing button, a slot's band button, the bottom strip's help
    // button; the preset and help buttons last, as the panels they show cover others. The
    // left click on the preset button shows the preset panel, with its add-preset and
    // add-folder buttons.
    const char* const buttons[] { "PreFilter Button", "HPF Button", "Signal Flow Invert", "Signal Flow MidSide",
                                  "Cart1/xo_cart_mute_b1", "Preset Button", "Preset Manager/Preset Add",
                                  "Preset Manager/Folder Add", "Boring Area/Help Button" };

    for (const auto* path : buttons)
    {
        SCOPED_TRACE (path);
        auto* button = &buttonAt (path);
        ASSERT_TRUE (button->isShowing());
        const auto spot = editor->localPointToGlobal (EditorTest::clickPoint (*editor, *button).roundToInt());
        const auto before = looks (*button);

        struct Seen
        {
            bool menuOpen = false;
            std::string after;
            bool shownDownWhileHeld = true;
            bool shownDown = true;
        } slow, quick, moved;

        std::string afterLeftClick;
        Script script (pointer);
        script.then (0, [&] { pointer.moveTo (spot); }).then (150, [] {});

        // A slow right-click (held longer than a menu's 250 ms), a quick one, and one whose
        // pointer moves a little while the button is held.
        for (auto [seen, hold] : { std::pair { &slow, 400 }, std::pair { &quick, 60 }, std::pair { &moved, 60 } })
        {
            click (script, RealPointer::right, hold, seen == &moved ? spot + juce::Point<int> (2, 1) : juce::Point<int>(),
                   [button, seen = seen] { seen->shownDownWhileHeld = button->isDown(); });

            script.when ([] { return openMenuWindow() != nullptr; }, [] {}, "the menu")
                  .then (200, [&, seen = seen]
                  {
                      seen->menuOpen = openMenuWindow() != nullptr;
                      seen->after = looks (*button);
                      seen->shownDown = button->isDown();
                      juce::PopupMenu::dismissAllActiveMenus();
                  })
                  .when ([] { return openMenuWindow() == nullptr; }, [] {}, "the menu to close")
                  .then (150, [&] { pointer.moveTo (spot); });
        }

        // The left button presses it at the same spot.
        click (script, RealPointer::left, 60);
        script.when ([&] { return looks (*button) != before; }, [] {}, "the left click to press the button")
              .then (100, [&] { afterLeftClick = looks (*button); });

        ASSERT_TRUE (script.run());

        for (const auto& [seen, gesture] : { std::pair { &slow, "slow" }, std::pair { &quick, "quick" }, std::pair { &moved, "moved" } })
        {
            SCOPED_TRACE (gesture);
            EXPECT_TRUE (seen->menuOpen) << "the right button opens the window's menu";
            EXPECT_EQ (seen->after, before) << "the right button pressed the button";
            EXPECT_FALSE (seen->shownDownWhileHeld) << "the button is drawn pressed while the right button holds it";
            EXPECT_FALSE (seen->shownDown) << "the button is drawn pressed after the right button let it go";
        }

        EXPECT_NE (afterLeftClick, before) << "the left button did not press it: the spot misses the button";
        editor->timerCallback();
    }
}
