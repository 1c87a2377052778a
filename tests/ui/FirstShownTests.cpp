// When the editor touches the Documents folder: only once its window is first on screen.
// A host may make an editor that it never shows (JUCE's LV2 helper does, while the plug-in
// is built), and that must leave the home folder of whoever builds or scans alone.

#include "EditorTestSupport.h"

#include "presets/PresetTestSupport.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // Everything under the folder, hidden files included, as paths relative to it.
    std::vector<std::string> everythingIn (const juce::File& folder)
    {
        std::vector<std::string> found;

        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            found.push_back (file.getRelativePathFrom (folder).toStdString());

        return found;
    }

    int presetFilesIn (const juce::File& folder)
    {
        return folder.getNumberOfChildFiles (juce::File::findFiles, "*.gmipreset");
    }

    // JUCE makes its desktop at the first component made visible, and on an X server that
    // publishes no theme it asks `gsettings`, whose settings cache may land under HOME.
    // That is the library's, made once per process, before any home of a test here.
    void makeTheLibrarysDesktop()
    {
        juce::Desktop::getInstance();
    }

    // The first tick mirrors the slots: slot I never holds the empty cart.
    bool tickedOnce (const WobblecrankAudioProcessorEditor& editor)
    {
        return editor.slotCartTypeIds[0] != 0;
    }

    // Every message posted before this call has been delivered: the editor would have
    // scanned by now had anything asked it to.
    bool deliverPendingMessages()
    {
        auto delivered = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });
        return WaitFor::dispatchingUntil ([delivered] { return *delivered; });
    }
}

TEST (EditorFirstShown, AnEditorThatIsNeverShownLeavesAnEmptyHomeEmpty)
{
    makeTheLibrarysDesktop();
    PresetTestSupport::TemporaryHome home;
    WobblecrankAudioProcessor processor;

    {
        // As a host makes it, and running: its timers tick, its panels are built.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto* ours = dynamic_cast<WobblecrankAudioProcessorEditor*> (editor.get());
        ASSERT_NE (ours, nullptr);
        ASSERT_TRUE (WaitFor::dispatchingUntil ([ours] { return tickedOnce (*ours); })) << "the editor's timer never ran";
        EXPECT_TRUE (ours->presetManager->getPresetCache().empty());
        processor.editorBeingDeleted (editor.get());
    }

    {
        // As JUCE's LV2 helper does: made and dropped at once, not even handed back.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_NE (editor, nullptr);
    }

    EXPECT_EQ (everythingIn (home.home.folder), std::vector<std::string> {});
}

TEST (EditorFirstShown, TheFirstShownWindowInstallsAndListsThePresets)
{
    makeTheLibrarysDesktop();

    // The ways a host puts the editor on screen: the window that takes it in may be on the
    // desktop before or after it is visible, and the editor itself, or a wrapper of the
    // host's around it, may come in hidden.
    struct Case
    {
        const char* how;
        std::function<void (juce::Component& window, juce::Component& wrapper, juce::Component& editor)> takeIn, show;
    };

    const Case cases[] {
        { "window on the desktop, then shown",
          [] (auto& window, auto&, auto& editor) { window.addAndMakeVisible (editor); window.addToDesktop (0); },
          [] (auto& window, auto&, auto&) { window.setVisible (true); } },
        { "window shown, then on the desktop",
          [] (auto& window, auto&, auto& editor) { window.addAndMakeVisible (editor); window.setVisible (true); },
          [] (auto& window, auto&, auto&) { window.addToDesktop (0); } },
        { "editor taken in hidden, then made visible",
          [] (auto& window, auto&, auto& editor)
          {
              window.addChildComponent (editor);
              window.addToDesktop (0);
              window.setVisible (true);
          },
          [] (auto&, auto&, auto& editor) { editor.setVisible (true); } },
        { "wrapper taken in hidden, then made visible",
          [] (auto& window, auto& wrapper, auto& editor)
          {
              wrapper.addAndMakeVisible (editor);
              window.addChildComponent (wrapper);
              window.addToDesktop (0);
              window.setVisible (true);
          },
          [] (auto&, auto& wrapper, auto&) { wrapper.setVisible (true); } },
        { "editor on the desktop itself",
          [] (auto&, auto&, auto& editor) { editor.setVisible (true); },
          [] (auto&, auto&, auto& editor) { editor.addToDesktop (0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        PresetTestSupport::TemporaryHome home;
        WobblecrankAudioProcessor processor;
        juce::Component window, wrapper;
        window.setBounds (40, 40, 730, 757);
        wrapper.setBounds (0, 0, 730, 757);
        auto editor = std::make_unique<WobblecrankAudioProcessorEditor> (processor);

        c.takeIn (window, wrapper, *editor);
        ASSERT_FALSE (editor->isShowing());
        ASSERT_TRUE (deliverPendingMessages());
        EXPECT_EQ (everythingIn (home.home.folder), std::vector<std::string> {}) << "before the window is on screen";

        c.show (window, wrapper, *editor);
        ASSERT_TRUE (editor->isShowing());

        // From the message loop, once the host's call that showed the window has returned.
        const auto& panel = *editor->presetManager;
        ASSERT_TRUE (WaitFor::dispatchingUntil ([&panel] { return ! panel.getPresetCache().empty(); })) << "nothing was listed";

        EXPECT_EQ (presetFilesIn (home.factory()), 41);
        EXPECT_EQ (everythingIn (home.user()), std::vector<std::string> { "$$-default-$$.gmipreset" });

        // Listed, though the preset list itself is not open yet.
        EXPECT_EQ (panel.getPresetCache().size(), 42u);
        auto& list = editor->presetManager->getList();
        ASSERT_NE (list.userTree.getTree().getRootItem(), nullptr);
        ASSERT_NE (list.factoryTree.getTree().getRootItem(), nullptr);
        EXPECT_EQ (list.userTree.getTree().getRootItem()->getNumSubItems(), 1);
        EXPECT_EQ (list.factoryTree.getTree().getRootItem()->getNumSubItems(), 41);

        processor.editorBeingDeleted (editor.get());
        editor.reset();
        window.removeFromDesktop();
    }
}
