// The preset panel's windows as a user sees them in the editor: the question before a
// preset is replaced and the report of what failed.

#include "EditorTestSupport.h"
#include "support/WaitFor.h"

#include "presets/PresetManager.h"
#include "presets/PresetTestSupport.h"
#include "ui/WrappedAlertWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

using EditorTest::EditorFixture;

namespace
{
    // A panel whose real question and report windows a test can call up.
    class AskingPanel : public PresetManager
    {
    public:
        using PresetManager::PresetManager;
        using PresetManager::confirmOverwrite;
        using PresetManager::reportFailure;
    };

    // Runs once a window is modal, from inside its loop (or the test's): hands it over,
    // then ends it with the given answer.
    class WhenModal : private juce::Timer
    {
    public:
        WhenModal (std::function<void (juce::Component&)> lookAtIt, int answer) : look (std::move (lookAtIt)), result (answer)
        {
            startTimer (10);
        }

        ~WhenModal() override { stopTimer(); }

        bool seen = false;

    private:
        void timerCallback() override
        {
            if (auto* window = juce::ModalComponentManager::getInstance()->getModalComponent (0))
            {
                stopTimer();
                seen = true;
                look (*window);
                window->exitModalState (result);
            }
        }

        std::function<void (juce::Component&)> look;
        int result;
    };

    class PresetDialogs : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();

            // In the panel's place, at the window's left edge, as the editor shows it.
            panel.setBounds (editor->presetManager->getBounds());
            editor->addAndMakeVisible (panel);
            editor->setTopLeftPosition (40, 40);
            editor->addToDesktop (0);
            editor->setVisible (true);
        }

        void TearDown() override
        {
            editor->removeChildComponent (&panel);
            editor->removeFromDesktop();
            EditorFixture::TearDown();
        }

        AskingPanel panel { &processor, 277, 664 };
    };

    // The text of every line of a layout of that text.
    std::vector<juce::String> linesOf (const juce::TextLayout& layout, const juce::String& text)
    {
        std::vector<juce::String> lines;

        for (int i = 0; i < layout.getNumLines(); ++i)
        {
            const auto range = layout.getLine (i).stringRange;
            lines.push_back (text.substring (range.getStart(), range.getEnd()).trim());
        }

        return lines;
    }
}

TEST_F (PresetDialogs, TheQuestionBeforeReplacingIsCentredOnTheEditor)
{
    juce::Rectangle<int> question;
    WhenModal answer ([&] (juce::Component& window) { question = window.getScreenBounds(); }, 1);

    EXPECT_TRUE (panel.confirmOverwrite (juce::File ("/nowhere/My Sound.gmipreset")));
    ASSERT_TRUE (answer.seen);

    // Where a screen smaller than the editor keeps the question on it, across only.
    const auto window = editor->getScreenBounds();
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const auto centred = question.withCentre (window.getCentre());

    if (screen.contains (centred))
        EXPECT_EQ (question.toString(), centred.toString());
    else
        EXPECT_EQ (question.getX(), centred.getX()) << question.toString();

    EXPECT_GE (question.getX(), window.getX()) << question.toString() << " sticks out past " << window.toString();

    WhenModal cancel ([] (juce::Component&) {}, 0);
    EXPECT_FALSE (panel.confirmOverwrite (juce::File ("/nowhere/My Sound.gmipreset")));
}

TEST_F (PresetDialogs, TheSaveDialogOpensOverTheEditorAndStaysOnItsScreen)
{
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    // Wherever the editor was moved on the screen: inside it, centred, at the library's own size.
    for (const auto& at : { juce::Point<int> (40, 40), juce::Point<int> (screen.getRight() - editor->getWidth(), 100) })
    {
        editor->setTopLeftPosition (at);
        const auto window = editor->getScreenBounds();
        const auto area = PresetManager::saveDialogArea (editor.get());
        EXPECT_EQ (area, juce::Rectangle<int> (600, 500).withCentre (window.getCentre())) << window.toString();
        EXPECT_TRUE (window.contains (area)) << area.toString() << " sticks out of " << window.toString();
    }

    // An editor partly off the screen keeps the dialog on it; a small one gives the dialog's smallest size.
    editor->setTopLeftPosition (screen.getRight() - 200, screen.getBottom() - 200);
    EXPECT_TRUE (screen.contains (PresetManager::saveDialogArea (editor.get()))) << PresetManager::saveDialogArea (editor.get()).toString();

    juce::Component small;
    small.setBounds (100, 100, 320, 200);
    small.addToDesktop (0);
    EXPECT_EQ (PresetManager::saveDialogArea (&small), juce::Rectangle<int> (300, 300).withCentre ({ 260, 200 }));
    small.removeFromDesktop();
}

TEST_F (PresetDialogs, AFailureReportKeepsItsCaptionOnOneLineAndNoWordAlone)
{
    const auto folder = PresetManager::getPresetsFolder().getChildFile ("User").getFullPathName();
    const juce::String title ("Folder not shown");
    const auto why = "No file browser could be opened to show \"" + folder + "\".";

    std::vector<juce::String> lines;
    WhenModal look ([&] (juce::Component& window)
    {
        if (auto* report = dynamic_cast<WrappedAlertWindow*> (&window))
            lines = linesOf (report->createTextLayout(), report->getShownText());
    }, 0);

    panel.reportFailure (title, why);
    ASSERT_TRUE (WaitFor::dispatchingUntil ([&] { return look.seen; }));
    ASSERT_GE (lines.size(), 4u) << "title, gap, the sentence, the folder";
    EXPECT_EQ (lines[0], title);
    EXPECT_EQ (lines[2], "No file browser could be opened to show");

    // The folder on lines of its own: one, or more where it is wider than the window.
    juce::String shownFolder;

    for (size_t i = 3; i < lines.size(); ++i)
        shownFolder += lines[i];

    EXPECT_EQ (shownFolder, "\"" + folder + "\".");
}

TEST_F (EditorFixture, ReportTextFitsItsWindowWithNoWordStrandedBeforeAPath)
{
    const juce::String title ("Folder not shown");

    // Paths of many lengths after a sentence; a sentence that wraps; many lines.
    std::vector<juce::String> messages;

    for (int length = 1; length <= 120; length += 7)
        messages.push_back ("No file browser could be opened to show \"/" + juce::String::repeatedString ("h", length)
                            + "/Documents/Grelkmoor/Wobblecrank/presets/User\".");

    messages.push_back ("\"Locked\" could not be written: the file is read-only, and a long reason follows here so that the text has to wrap.");
    messages.push_back ("\"a.gmipreset\": gone.\n\"b.gmipreset\": gone.\n\"c.gmipreset\": gone.\n\"d.gmipreset\": gone.");

    for (const auto& why : messages)
    {
        WrappedAlertWindow report (title, why, juce::MessageBoxIconType::WarningIcon, editor.get(), { "OK" });
        const auto layout = report.createTextLayout();
        const auto shown = report.getShownText();
        const auto lines = linesOf (layout, shown);

        ASSERT_GE (lines.size(), 3u);
        EXPECT_EQ (lines[0], title);

        // A line of one word is fine only at the end, or where a line break stands anyway:
        // the message's own, or one that breaks a path too wide for a line.
        for (size_t i = 2; i + 1 < lines.size(); ++i)
            EXPECT_TRUE (lines[i].containsChar (' ') || shown.contains (lines[i] + "\n")) << "\"" << lines[i] << "\" alone in: " << shown;

        // Drawn from 30 pixels down, above the button, and within the window unless a word
        // is wider than the widest window the screen allows (the library's own overflows too).
        auto* button = report.getChildComponent (report.getNumChildComponents() - 1);
        ASSERT_NE (dynamic_cast<juce::Button*> (button), nullptr);
        EXPECT_LE (30 + layout.getHeight(), (float) button->getY()) << why;

        const auto font = report.getLookAndFeel().getAlertWindowMessageFont();
        float widestWord = 0.0f;

        for (const auto& word : juce::StringArray::fromTokens (why, " \n", ""))
            widestWord = std::max (widestWord, font.getStringWidthFloat (word));

        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

        if (80 + 40 + widestWord < 0.7f * (float) screen.getWidth())
        {
            EXPECT_LE (80 + layout.getWidth(), (float) report.getWidth()) << why;
        }
    }
}

//==============================================================================
namespace
{
    // What a report or question must be, in an editor on screen: inside the editor, its
    // text inside the window above the buttons with no empty band between them, and every
    // character of the message shown (long words broken, none cut).
    void expectFitsTheEditor (WrappedAlertWindow& report, juce::Component& editor, const juce::String& why)
    {
        const auto window = editor.getScreenBounds();
        const auto bounds = report.getScreenBounds();
        EXPECT_TRUE (window.contains (bounds)) << bounds.toString() << " sticks out of the editor at " << window.toString();

        const auto layout = report.createTextLayout();
        EXPECT_LE (80 + 20 + layout.getWidth(), (float) report.getWidth() - 20) << "the text sticks out of the window";

        juce::Rectangle<int> buttons;

        for (auto* child : report.getChildren())
            if (dynamic_cast<juce::Button*> (child) != nullptr)
                buttons = buttons.isEmpty() ? child->getBounds() : buttons.getUnion (child->getBounds());

        ASSERT_FALSE (buttons.isEmpty());
        EXPECT_TRUE (report.getLocalBounds().contains (buttons));

        // The text is drawn from 30 pixels down.
        const auto textBottom = 30.0f + layout.getHeight();
        EXPECT_LE (textBottom, (float) buttons.getY()) << "the buttons cover the text";
        EXPECT_LE ((float) buttons.getY() - textBottom, 30.0f) << "an empty band under the text";

        EXPECT_EQ (report.getShownText().removeCharacters ("\n"), (report.getName() + why).removeCharacters ("\n"));
    }

    const juce::String deepFolders ("Musicians Shared Drive/Everything From The Old Laptop Before It Died/"
                                    "Home Folders/alexandra-maria.vandenberg-oosterhuis/Projects And Sessions 2026");
}

TEST_F (EditorFixture, EveryReportAndQuestionFitsTheEditorWithNoEmptyBand)
{
    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (0);
    editor->setVisible (true);

    // Deep folders with blanks in their names, and without.
    const auto deep = "/home/alex/" + deepFolders + "/Documents/Grelkmoor/Wobblecrank/presets";
    const auto deepest = "/home/alexandra-maria/" + deepFolders.replaceCharacter (' ', '-') + "/Documents/Grelkmoor/Wobblecrank/presets";
    const juce::String longName (juce::String::repeatedString ("Wobbly", 30) + ".gmipreset");

    // broken: a word of the message is wider than a line.
    const struct { const char* title; juce::String why; juce::StringArray buttons; bool broken; } cases[] {
        { "Presets not installed",
          "38 of the 41 factory presets could not be unpacked into \"" + deep + "/Factory\": No space left on device.\n"
          "The default preset could not be unpacked into \"" + deep + "/User\": No space left on device.\n"
          "What is missing is unpacked again each time the preset list is opened.", { "OK" }, false },
        { "Presets not installed",
          "None of the 41 factory presets could be unpacked into \"" + deepest + "/Factory\": No space left on device.\n"
          "What is missing is unpacked again each time the preset list is opened.", { "OK" }, true },
        { "Folder not shown", "No file browser could be opened to show \"" + deep + "/User\".", { "OK" }, false },
        { "Folder not shown", "No file browser could be opened to show \"" + deepest + "/User\".", { "OK" }, true },
        { "Save Preset", "\"" + longName + "\" already exists. Do you want to replace it?", { "Replace", "Cancel" }, true },
        { "Import failed", "\"/" + juce::String::repeatedString ("x", 200) + "\": it is empty.", { "OK" }, true },
        { "Preset not saved", "The preset has no name: type one before \".gmipreset\".", { "OK" }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        WrappedAlertWindow report (c.title, c.why, juce::MessageBoxIconType::WarningIcon, editor.get(), c.buttons);
        expectFitsTheEditor (report, *editor, c.why);

        // A path is broken after its folders, each kept whole where it fits a line.
        const auto shown = report.getShownText().fromFirstOccurrenceOf ("\n\n", false, false);
        // Names without a separator, wider than a line, break between characters.
        const bool nameWiderThanALine = c.why.contains ("xxxxxxxxxx") || c.why.contains (longName);
        int breaks = 0;

        for (int i = 0, j = 0; i < shown.length(); ++i)
        {
            if (j < c.why.length() && shown[i] == c.why[j])
            {
                ++j;
                continue;
            }

            ++breaks;
            ASSERT_EQ (shown[i], '\n') << "not the message: " << shown;

            if (! nameWiderThanALine)
                EXPECT_EQ (shown[i - 1], '/') << "a folder's name broken: " << shown;
        }

        EXPECT_EQ (breaks > 0, c.broken) << shown;
    }

    editor->removeFromDesktop();
}

namespace
{
    // The buttons in the order given, on one row, the library's gap between them, and as
    // far from the window's left edge as from its right.
    void expectButtonsCentredAcross (WrappedAlertWindow& window, const juce::StringArray& texts, const char* when)
    {
        SCOPED_TRACE (when);
        std::vector<juce::Component*> buttons;

        for (const auto& text : texts)
            for (auto* child : window.getChildren())
                if (dynamic_cast<juce::Button*> (child) != nullptr && child->getName() == text)
                    buttons.push_back (child);

        ASSERT_EQ (buttons.size(), (size_t) texts.size());

        for (size_t i = 1; i < buttons.size(); ++i)
        {
            EXPECT_EQ (buttons[i]->getY(), buttons[0]->getY()) << texts[(int) i];
            EXPECT_EQ (buttons[i]->getX(), buttons[i - 1]->getRight() + 16) << texts[(int) i];
        }

        const auto left = buttons.front()->getX();
        const auto right = window.getWidth() - buttons.back()->getRight();
        EXPECT_LE (std::abs (left - right), 1) << left << " pixels to the left, " << right << " to the right of "
                                               << window.getWidth();
    }
}

TEST_F (EditorFixture, AlertButtonsSitCentredAcrossTheirWindow)
{
    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (0);
    editor->setVisible (true);

    const auto deep = "/home/alexandra-maria/" + deepFolders.replaceCharacter (' ', '-') + "/Documents/Grelkmoor/Wobblecrank/presets";

    // Narrow and wide windows, with one button and with two; in the editor and on their own.
    const struct { const char* title; juce::String why; juce::StringArray buttons; bool inTheEditor; } cases[] {
        { "Preset not saved", "The preset has no name: type one before \".gmipreset\".", { "OK" }, true },
        { "Folder not shown", "No file browser could be opened to show \"" + deep + "/User\".", { "OK" }, true },
        { "Save Preset", "\"Sound.gmipreset\" already exists. Do you want to replace it?", { "Replace", "Cancel" }, true },
        { "Save Preset", "\"" + deepFolders + ".gmipreset\" already exists. Do you want to replace it?", { "Replace", "Cancel" }, true },
        { "Presets not installed", "None of the 41 factory presets could be unpacked into \"" + deep + "/Factory\".", { "OK" }, false },
        { "Save Preset", "\"Sound.gmipreset\" already exists. Do you want to replace it?", { "Replace", "Cancel" }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title + juce::String (c.inTheEditor ? " in the editor" : " on its own"));
        WrappedAlertWindow alert (c.title, c.why, juce::MessageBoxIconType::WarningIcon, c.inTheEditor ? editor.get() : nullptr,
                                  c.buttons);
        expectButtonsCentredAcross (alert, c.buttons, "as made");

        alert.enterModalState (false);

        for (int i = 0; i < 1000 && ! alert.isShowing(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        ASSERT_TRUE (alert.isShowing());
        expectButtonsCentredAcross (alert, c.buttons, "on screen");
        alert.exitModalState (0);
    }

    editor->removeFromDesktop();
}

TEST_F (EditorFixture, AFirstStartThatCannotInstallPresetsInADeepFolderIsToldInsideTheEditor)
{
    closeEditor();

    // The Documents folder deep down, and no file can be written: a full disk.
    PresetTestSupport::TemporaryFolder home;
    const auto deepHome = home.folder.getChildFile (deepFolders);
    ASSERT_TRUE (deepHome.createDirectory().wasOk());
    PresetTestSupport::HomeAt at (deepHome);

    // The presets are installed when the window first opens.
    openEditor();
    editor->setTopLeftPosition (40, 40);
    WrappedAlertWindow* report = nullptr;

    {
        PresetTestSupport::FileSizeLimit full (0);
        editor->addToDesktop (0);
        editor->setVisible (true);

        WaitFor::dispatchingUntil ([&]
        {
            report = dynamic_cast<WrappedAlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
            return report != nullptr;
        });
    }

    ASSERT_NE (report, nullptr) << "nothing was told";
    EXPECT_EQ (report->getName(), "Presets not installed");
    EXPECT_TRUE (report->getShownText().contains (deepHome.getFileName())) << report->getShownText();

    const auto why = report->getShownText().fromFirstOccurrenceOf ("\n\n", false, false);
    expectFitsTheEditor (*report, *editor, why);

    report->exitModalState (0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    editor->removeFromDesktop();
}
