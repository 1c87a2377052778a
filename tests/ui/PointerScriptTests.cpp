// The pointer tests' script (RealPointer.h): the library handles every event the pointer
// makes, also one that waits in Xlib's queue; and the script never hangs a test: a
// condition that never comes fails it, named; a window left open at its end is closed;
// one that opens after its last step (as a menu does from a release that the library
// handles late) is closed too, and fails it. The windows here run a modal loop of their
// own, as the editor's menus do, which returns only once something closes them.

#include "RealPointer.h"

#include <gmock/gmock.h>

using PointerTest::buttonSeenDown;
using PointerTest::openMenuWindow;
using PointerTest::RealPointer;
using PointerTest::Script;
using ::testing::HasSubstr;

namespace
{
    class PointerScript : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (! pointer.usable)
                GTEST_SKIP() << "the display has no XTEST extension";
        }

        // Opens a window from the message loop, which then runs that window's own loop.
        void openWindowSoon()
        {
            juce::MessageManager::callAsync ([this] { window.runModalLoop(); });
        }

        RealPointer pointer;
        juce::Component window { "late window" };
    };
}

TEST_F (PointerScript, AConditionThatNeverComesFailsTheScriptNamingIt)
{
    bool ranAfter = false;
    Script script (pointer, std::chrono::milliseconds (200));
    script.when ([] { return false; }, [] {}, "something that never comes")
          .then (0, [&] { ranAfter = true; });

    const auto result = script.run();
    EXPECT_FALSE (result);
    EXPECT_THAT (result.message(), HasSubstr ("something that never comes"));
    EXPECT_FALSE (ranAfter);
}

TEST_F (PointerScript, AWindowOpenAtTheEndIsClosedAndFailsNothing)
{
    Script script (pointer);
    script.then (0, [this] { openWindowSoon(); })
          .when ([] { return openMenuWindow() != nullptr; }, [] {}, "the window");

    EXPECT_TRUE (script.run());
    EXPECT_EQ (openMenuWindow(), nullptr);
}

TEST_F (PointerScript, AWindowThatOpensAfterTheLastStepIsClosedAndFailsTheScript)
{
    Script script (pointer);
    script.then (0, [this] { openWindowSoon(); });

    const auto result = script.run();
    EXPECT_FALSE (result);
    EXPECT_THAT (result.message(), HasSubstr ("\"late window\" opened after the last step"));
    EXPECT_EQ (openMenuWindow(), nullptr);
}

//==============================================================================
using ScriptGesture = PointerTest::PointerFixture;

// The press reaches the library's connection, and a round trip of the library's (as a
// menu makes 20 times a second when it asks for the pointer) reads it into Xlib's queue
// in passing: the library's loop, which waits for the connection to turn readable, would
// not see it until more traffic came.
TEST_F (ScriptGesture, APressThatARoundTripReadInPassingReachesTheLibrary)
{
    showEditor();
    Script script (pointer, std::chrono::seconds (5));
    script.then (0, [&] { pointer.moveTo (editor->localPointToGlobal (juce::Point<int> (60, 15))); })
          .then (100, [&]
          {
              pointer.press (RealPointer::left);
              pointer.sync();
              XSync (PointerTest::libraryDisplay(), False);
          })
          .when (buttonSeenDown, [] {}, "the press to reach the library")
          .then (0, [&] { pointer.release (RealPointer::left); })
          .when ([] { return ! buttonSeenDown(); }, [] {}, "the release to reach the library");

    EXPECT_TRUE (script.run());
}
