// "Save As" in the preset panel under a real mouse (RealPointer.h), through the library's
// own save dialog: a name typed with its extension over an existing preset is asked
// about once, by the plug-in's question, which fits in the editor.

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

            if (juce::FileChooser::isPlatformDialogAvailable())
                GTEST_SKIP() << "a desktop save dialog is installed, which this test cannot drive";

            PluginState old;
            old.mix = 11.0f;
            existing = PresetManager::getPresetsFolder().getChildFile ("User/Existing Sound.gmipreset");
            ASSERT_TRUE (existing.replaceWithText (presetDocumentText (old)));
            oldText = existing.loadFileAsString();

            editor->presetButton->setToggleState (true, juce::sendNotification);
            showEditor();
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

TEST_F (SaveAsGesture, ANameTypedWithItsExtensionOverAPresetIsAskedAboutOnceInTheEditor)
{
    auto& saveButton = editor->presetManager->getPresetAddButton();
    ASSERT_TRUE (saveButton.isShowing());

    struct Question
    {
        juce::String title;
        bool ours = false;
        juce::Rectangle<int> bounds;
    };

    std::vector<Question> questions;
    juce::Component* lastAsked = nullptr;
    bool dialogSeen = false;
    const auto written = [&] { return existing.loadFileAsString() != oldText; };
    const auto asking = [&]
    {
        auto* window = dynamic_cast<juce::AlertWindow*> (topModal());
        return window != nullptr && window != lastAsked;
    };

    // The answer to a question: its replace button, clicked; nothing is clicked when
    // nobody asks in time.
    const auto answer = [&] (Script& s)
    {
        auto replace = std::make_shared<juce::Component::SafePointer<juce::Component>>();

        s.when (asking, [&, replace]
        {
            auto* window = dynamic_cast<juce::AlertWindow*> (topModal());

            if (window == nullptr || window == lastAsked)
                return;

            lastAsked = window;
            questions.push_back ({ window->getName(), dynamic_cast<WrappedAlertWindow*> (window) != nullptr, window->getScreenBounds() });
            *replace = buttonCalled (*window, { "Replace", "Overwrite" });

            if (*replace != nullptr)
                pointer.moveTo ((*replace)->getScreenBounds().getCentre());
        }, 5000)
         .then (200, [&, replace] { if (*replace != nullptr) pointer.press(); })
         .when ([replace] { return *replace == nullptr || PointerTest::buttonSeenDown(); }, [] {})
         .then (60, [&, replace] { if (*replace != nullptr) pointer.release(); })
         .when ([replace] { return *replace == nullptr || ! PointerTest::buttonSeenDown(); }, [] {});
    };

    Script script;
    script.then (0, [&] { pointer.moveTo (saveButton.getScreenBounds().getCentre()); }).then (150, [] {});
    PointerTest::click (script, pointer, RealPointer::left, 60);

    // The library's dialog: the name typed with its extension, then its save button.
    script.when ([] { return topModal() != nullptr && findInside<juce::FileBrowserComponent> (*topModal()) != nullptr; }, [&]
    {
        dialogSeen = true;
        auto& dialog = *topModal();
        findInside<juce::FileBrowserComponent> (dialog)->setFileName ("Existing Sound.gmipreset");

        if (auto* save = buttonCalled (dialog, { "Save" }))
            pointer.moveTo (save->getScreenBounds().getCentre());
    }, 5000).then (300, [] {});
    PointerTest::click (script, pointer, RealPointer::left, 60);

    // Whoever asks is answered, twice if asked twice.
    answer (script);
    script.when (written, [] {}, 1500);
    answer (script);
    script.when (written, [] {}, 3000).then (300, [] {});

    ASSERT_TRUE (script.run());
    ASSERT_TRUE (dialogSeen);

    ASSERT_EQ (questions.size(), 1u) << "asked more than once";
    EXPECT_TRUE (questions[0].ours) << "the library's own question, \"" << questions[0].title << "\", asked instead";
    EXPECT_EQ (questions[0].title.toStdString(), "Save Preset");

    const auto window = editor->getScreenBounds();
    EXPECT_TRUE (window.contains (questions[0].bounds)) << questions[0].bounds.toString() << " sticks out of " << window.toString();
    EXPECT_LE (std::abs (questions[0].bounds.getCentreX() - window.getCentreX()), 1) << questions[0].bounds.toString();

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_EQ (readPresetDocument (existing.loadFileAsString().toStdString()), PluginState::fromBytes (state.getData(), state.getSize()));
}
