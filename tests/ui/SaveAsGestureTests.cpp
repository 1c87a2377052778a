// "Save As" in the preset panel under a real mouse (RealPointer.h): the save dialog opens
// over the editor wherever the editor was moved, offering no name or the current preset's
// (never the folder's), and a name typed over an existing preset, its extension in any
// case or with blanks around it, is asked about once, by the plug-in's question, which
// fits in the editor.

#include "RealPointer.h"

#include "presets/PresetDocument.h"
#include "presets/PresetManager.h"
#include "ui/WrappedAlertWindow.h"

#include <functional>
#include <memory>
#include <vector>

using PointerTest::RealPointer;
using PointerTest::Script;

namespace
{
    template <typename Kind>
    Kind* findInside (juce::Component& root, const std::function<bool (Kind&)>& matches = [] (Kind&) { return true; })
    {
        if (auto* found = dynamic_cast<Kind*> (&root); found != nullptr && matches (*found))
            return found;

        for (auto* child : root.getChildren())
            if (auto* found = findInside<Kind> (*child, matches))
                return found;

        return nullptr;
    }

    juce::Component* topModal() { return juce::ModalComponentManager::getInstance()->getModalComponent (0); }

    juce::Button* buttonCalled (juce::Component& window, const juce::StringArray& texts)
    {
        return findInside<juce::TextButton> (window, [&texts] (juce::TextButton& b) { return texts.contains (b.getButtonText()); });
    }

    class SaveAsGesture : public PointerTest::PointerFixture
    {
    protected:
        void SetUp() override
        {
            PointerFixture::SetUp();

            if (IsSkipped())
                return;

            PluginState old;
            old.mix = 11.0f;
            existing = PresetManager::getPresetsFolder().getChildFile ("User/Existing Sound.gmipreset");
            ASSERT_TRUE (existing.replaceWithText (presetDocumentText (old)));
            oldText = existing.loadFileAsString();

            editor->presetButton->setToggleState (true, juce::sendNotification);
            showEditor();

            // Moved to the right of the screen, away from its middle.
            moveEditor ({ 520, 200 });
        }

        void TearDown() override
        {
            // A window left open by a failing step would hold its modal loop.
            for (int i = 0; i < 4; ++i)
                if (auto* modal = topModal())
                    modal->exitModalState (0);

            existing.deleteFile();
            PointerFixture::TearDown();
        }

        juce::File existing;
        juce::String oldText;
    };
}

TEST_F (SaveAsGesture, OpensOverAMovedEditorAndANameInAnyCaseIsAskedAboutOnceInTheEditor)
{
    auto& saveButton = editor->presetManager->getPresetAddButton();
    ASSERT_TRUE (saveButton.isShowing());
    const auto window = editor->getScreenBounds();

    struct Question
    {
        juce::String title;
        bool ours = false;
        juce::Rectangle<int> bounds;
    };

    // Typed in turn; the first save makes "Existing Sound" the current preset.
    const struct { const char* typed; const char* offered; } cases[] {
        { "Existing Sound.GMIPRESET", "" },
        { "Existing Sound ", "Existing Sound.gmipreset" },
        { "Existing Sound.gmipreset", "Existing Sound.gmipreset" },
    };

    float mix = 10.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("\"") + c.typed + "\"");
        mix += 10.0f;
        processor.mixParam->setValueNotifyingHost (processor.mixParam->convertTo0to1 (mix));

        std::vector<Question> questions;
        juce::Component::SafePointer<juce::Component> lastAsked;
        bool dialogSeen = false, nameTakesKeys = false;
        juce::Rectangle<int> dialogBounds;
        juce::String offered, folder;
        const auto written = [&]
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            return readPresetDocument (existing.loadFileAsString().toStdString()) == PluginState::fromBytes (state.getData(), state.getSize());
        };
        const auto asking = [&]
        {
            auto* question = dynamic_cast<juce::AlertWindow*> (topModal());
            return question != nullptr && question != lastAsked.getComponent();
        };

        // The answer to the question asked, if one is: its replace button, clicked once the
        // X server shows the question where the library placed it.
        const auto answer = [&] (Script& s)
        {
            auto replace = std::make_shared<juce::Component::SafePointer<juce::Component>>();

            s.then (0, [&, replace]
            {
                auto* question = dynamic_cast<juce::AlertWindow*> (topModal());

                if (question == nullptr || question == lastAsked.getComponent())
                    return;

                lastAsked = question;
                questions.push_back ({ question->getName(), dynamic_cast<WrappedAlertWindow*> (question) != nullptr, question->getScreenBounds() });
                *replace = buttonCalled (*question, { "Replace", "Overwrite" });
            })
             .when ([&, replace] { return *replace == nullptr || (lastAsked != nullptr && pointer.shows (*lastAsked)); }, [&, replace]
             {
                 if (*replace != nullptr)
                     pointer.moveTo ((*replace)->getScreenBounds().getCentre());
             }, "the question on screen")
             .then (100, [&, replace] { if (*replace != nullptr) pointer.press(); })
             .when ([replace] { return *replace == nullptr || PointerTest::buttonSeenDown(); }, [] {}, "the press to reach the library")
             .then (60, [&, replace] { if (*replace != nullptr) pointer.release(); })
             .when ([replace] { return *replace == nullptr || ! PointerTest::buttonSeenDown(); }, [] {}, "the release to reach the library");
        };

        Script script (pointer);
        script.then (0, [&] { pointer.moveTo (saveButton.getScreenBounds().getCentre()); })
              .then (150, [] {});
        PointerTest::click (script, pointer, RealPointer::left, 60);

        // The dialog: where it opened and the name it offers; then the name is typed and saved.
        script.when ([] { return topModal() != nullptr && findInside<juce::FileBrowserComponent> (*topModal()) != nullptr; }, [&]
        {
            auto* shown = topModal();
            auto* found = shown != nullptr ? findInside<juce::FileBrowserComponent> (*shown) : nullptr;

            if (found == nullptr)
                return;

            dialogSeen = true;
            auto& dialog = *shown;
            auto& browser = *found;
            dialogBounds = dialog.getScreenBounds();
            const auto selected = browser.getSelectedFile (0);
            offered = selected == browser.getRoot() ? juce::String() : selected.getFileName();
            folder = browser.getRoot().getFullPathName();
            browser.setFileName (c.typed);
        }, "the save dialog");

        // What is typed goes into the name.
        script.when ([&nameTakesKeys]
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            nameTakesKeys = dynamic_cast<juce::TextEditor*> (focused) != nullptr
                            && dynamic_cast<juce::FileBrowserComponent*> (focused->getParentComponent()) != nullptr;
            return nameTakesKeys;
        }, [] {}, "the name to take the keys");

        // The Save button, once the X server shows the dialog where the library placed it.
        script.when ([&] { return topModal() != nullptr && pointer.shows (*topModal()); }, [&]
        {
            if (auto* save = buttonCalled (*topModal(), { "Save" }))
                pointer.moveTo (save->getScreenBounds().getCentre());
            else
                script.fail ("the dialog has no Save button");
        }, "the save dialog on screen").then (150, [] {});
        PointerTest::click (script, pointer, RealPointer::left, 60);

        // Whoever asks is answered, twice if asked twice: a second question would come
        // before anything is written.
        script.when (asking, [] {}, "the question whether to replace the preset");
        answer (script);
        script.when ([&] { return written() || asking(); }, [] {}, "the preset written or a second question");
        answer (script);
        script.when (written, [] {}, "the preset written").then (300, [] {});

        // A window that a failing step left open would hold its loop, and this script in it.
        script.then (0, [] { for (int i = 0; i < 4; ++i) if (auto* modal = topModal()) modal->exitModalState (0); });

        ASSERT_TRUE (script.run());
        ASSERT_TRUE (dialogSeen);

        EXPECT_TRUE (window.contains (dialogBounds)) << "the dialog at " << dialogBounds.toString() << " sticks out of the editor at " << window.toString();
        EXPECT_LE (std::abs (dialogBounds.getCentreX() - window.getCentreX()), 1) << dialogBounds.toString();
        EXPECT_EQ (offered.toStdString(), c.offered);
        EXPECT_TRUE (nameTakesKeys) << "the keys do not go to the name";
        EXPECT_EQ (folder, existing.getParentDirectory().getFullPathName());

        ASSERT_EQ (questions.size(), 1u) << "asked more than once";
        EXPECT_TRUE (questions[0].ours) << "the library's own question, \"" << questions[0].title << "\", asked instead";
        EXPECT_EQ (questions[0].title.toStdString(), "Save Preset");
        EXPECT_TRUE (window.contains (questions[0].bounds)) << questions[0].bounds.toString() << " sticks out of " << window.toString();
        EXPECT_LE (std::abs (questions[0].bounds.getCentreX() - window.getCentreX()), 1) << questions[0].bounds.toString();

        EXPECT_TRUE (written());
        EXPECT_EQ (existing.getParentDirectory().findChildFiles (juce::File::findFiles, false, "Existing Sound*").size(), 1) << "a second preset of that name";
    }
}
