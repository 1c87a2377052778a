// The preset panel's windows as a user sees them in the editor: the question before a
// preset is replaced and the report of what failed.

#include "EditorTestSupport.h"

#include "presets/PresetManager.h"
#include "ui/WrappedAlertWindow.h"

#include <gtest/gtest.h>

#include <functional>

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

TEST_F (PresetDialogs, AFailureReportKeepsItsCaptionOnOneLineAndNoWordAlone)
{
    const auto folder = PresetManager::getPresetsFolder().getChildFile ("User").getFullPathName();
    const juce::String title ("Folder not shown");
    const auto why = "No file browser could be opened to show \"" + folder + "\".";

    std::vector<juce::String> lines;
    WhenModal look ([&] (juce::Component& window)
    {
        if (auto* report = dynamic_cast<WrappedAlertWindow*> (&window))
            lines = linesOf (report->createTextLayout(), title + "\n\n" + why);
    }, 0);

    panel.reportFailure (title, why);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    ASSERT_TRUE (look.seen);
    ASSERT_EQ (lines.size(), 4u) << "title, gap, the sentence, the folder";
    EXPECT_EQ (lines[0], title);
    EXPECT_EQ (lines[2], "No file browser could be opened to show");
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
        const auto lines = linesOf (layout, title + "\n\n" + why);

        ASSERT_GE (lines.size(), 3u);
        EXPECT_EQ (lines[0], title);

        // A line of one word is fine only at the end, or where a line break stands anyway.
        for (size_t i = 2; i + 1 < lines.size(); ++i)
            EXPECT_TRUE (lines[i].containsChar (' ') || why.contains (lines[i] + "\n")) << "\"" << lines[i] << "\" alone in: " << why;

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
