// The editor of a built plug-in file in a real window: its size as the host sees it,
// that it follows parameters the host changes, and screenshots of the screen it is
// shown on (run in an X server of its own, so the window is the only thing there).

#include "PluginHost.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
    juce::File screenshotFile (const juce::String& name)
    {
        const juce::File folder (WOBBLE_SCREENSHOT_DIR);
        folder.createDirectory();
        return folder.getChildFile (name);
    }

    // The top-left corner of the root window, where a window lands without a window manager.
    juce::Image saveScreen (const juce::File& file, int width, int height)
    {
        file.deleteFile();
        const auto command = "xwd -root -silent | xwdtopnm 2>/dev/null | pamcut -left 0 -top 0 -width " + juce::String (width)
                           + " -height " + juce::String (height) + " | pnmtopng > '" + file.getFullPathName() + "'";

        if (std::system (command.toRawUTF8()) != 0)
            return {};

        return juce::ImageFileFormat::loadFrom (file);
    }

    // A painted skin has many colours; an empty or unpainted window has one or two.
    size_t coloursIn (const juce::Image& picture, juce::Rectangle<int> area, int step)
    {
        std::set<juce::uint32> colours;

        for (int y = area.getY(); y < area.getBottom(); y += step)
            for (int x = area.getX(); x < area.getRight(); x += step)
                colours.insert (picture.getPixelAt (x, y).getARGB());

        return colours.size();
    }

    size_t coloursIn (const juce::Image& picture) { return coloursIn (picture, picture.getBounds(), 7); }

    // The picture of slot I's cart, which always holds one: a flat panel until the
    // editor has shown the processor's state (the window first paints before that).
    size_t coloursOfSlotOnesCart (const juce::Image& picture) { return coloursIn (picture, { 335, 35, 110, 56 }, 1); }

    void setByName (juce::AudioPluginInstance& plugin, const juce::String& name, float normalised)
    {
        for (auto* p : host::ownParameters (plugin))
            if (p->getName (100) == name)
                p->setValueNotifyingHost (normalised);
    }

    // Pixels that differ between two screenshots in the middle of slot 3's panel.
    int changedInSlotThree (const juce::Image& before, const juce::Image& after)
    {
        int changed = 0;

        for (int y = 470; y < 630; y += 4)
            for (int x = 310; x < 620; x += 4)
                changed += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;

        return changed;
    }

    // JUCE's LV2 host shows the plug-in's window inside a component of its own (on the
    // desktop, then embedded in the editor), which takes the plug-in window's size when
    // it sees that window resized. On a loaded machine it can miss that and stay 1 x 1
    // pixels, the editor unseen inside it however long one waits (xwininfo -tree shows
    // it so). Given the size the plug-in asked the host for, the editor's, it shows it.
    void sizeJucesLv2Embedding (juce::Component& editor)
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* holder = desktop.getComponent (i); holder != &editor)
                holder->setSize (editor.getWidth(), editor.getHeight());
    }

    // Lets the host's side run (blocks and the message loop) and takes screenshots until
    // one shows what is waited for: a wrapper paints on its own schedule, later on a
    // loaded machine. Returns the last screenshot.
    template <typename Shows>
    juce::Image screenOnceItShows (juce::AudioPluginInstance& plugin, const juce::File& file, Shows&& shows)
    {
        juce::Image screen;

        WaitFor::dispatchingUntil ([&]
        {
            // Some formats pass host changes to the plug-in with the audio.
            host::runBlocks (plugin, 4);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            screen = saveScreen (file, 730, 757);
            return screen.isValid() && shows (screen);
        });

        return screen;
    }

    // HOME, and the runtime folder of a login session, at empty folders of their own while
    // it lives. The plug-in's JUCE asks gsettings for the desktop's theme when it first
    // shows a component, and gsettings keeps its cache in the runtime folder (under HOME
    // without one): that is the library's, not what is looked at here.
    class EmptyHome
    {
    public:
        EmptyHome() : root (juce::File::createTempFile ("wobblecrank-home"))
        {
            root.getChildFile ("home").createDirectory();
            root.getChildFile ("runtime").createDirectory();
            set ("HOME", root.getChildFile ("home"));
            set ("XDG_RUNTIME_DIR", root.getChildFile ("runtime"));
        }

        ~EmptyHome()
        {
            for (const auto& [name, value] : previous)
                if (value.has_value())
                    setenv (name.c_str(), value->c_str(), 1);
                else
                    unsetenv (name.c_str());

            root.deleteRecursively();
        }

        juce::File home() const { return root.getChildFile ("home"); }

        juce::StringArray contents() const
        {
            juce::StringArray found;

            for (const auto& file : home().findChildFiles (juce::File::findFilesAndDirectories, true, "*",
                                                           juce::File::FollowSymlinks::no))
                found.add (file.getRelativePathFrom (home()));

            return found;
        }

    private:
        void set (const std::string& name, const juce::File& folder)
        {
            const char* value = std::getenv (name.c_str());
            previous.emplace_back (name, value != nullptr ? std::optional<std::string> (value) : std::nullopt);
            setenv (name.c_str(), folder.getFullPathName().toRawUTF8(), 1);
        }

        juce::File root;
        std::vector<std::pair<std::string, std::optional<std::string>>> previous;
    };
}

TEST (HostEditor, OpensAtItsFixedSizeInAWindowAndFollowsTheHost)
{
    auto plugin = host::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    plugin->prepareToPlay (48000.0, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 730);
    EXPECT_EQ (editor->getHeight(), 757);

    // Visible before it goes on the desktop: some wrappers attach the plug-in's view only
    // when their editor is showing.
    editor->setTopLeftPosition (0, 0);
    editor->setVisible (true);
    editor->addToDesktop (0);
    const auto format = host::currentFormat();
    const auto fresh = screenOnceItShows (*plugin, screenshotFile ("editor-" + format + ".png"), [&] (const juce::Image& screen)
    {
        const bool shown = coloursIn (screen) > 200 && coloursOfSlotOnesCart (screen) > 300;

        if (! shown && format == "LV2")
            sizeJucesLv2Embedding (*editor);

        return shown;
    });

    EXPECT_EQ (editor->getWidth(), 730);
    EXPECT_EQ (editor->getHeight(), 757);
    EXPECT_EQ (fresh.getWidth(), 730);
    EXPECT_EQ (fresh.getHeight(), 757);
    EXPECT_GT (coloursIn (fresh), 200u) << "the editor never painted";

    // Which window holds which, and at what size, for the report of a window never painted.
    if (coloursIn (fresh) <= 200u)
        std::ignore = std::system ("xwininfo -root -tree >&2");

    EXPECT_GT (coloursOfSlotOnesCart (fresh), 300u) << "the editor never showed the processor's state";
    ASSERT_TRUE (fresh.isValid());

    // Carts in slots 2 and 3, feedback on, a band muted: the window follows.
    setByName (*plugin, "Cart 2 Select", 2.0f / 29.0f);
    setByName (*plugin, "Cart 3 Select", 11.0f / 29.0f);
    setByName (*plugin, "Feedback", 0.5f);
    setByName (*plugin, "c2-Band 2 State", 0.5f);
    setByName (*plugin, "Routing 1/2", 1.0f / 3.0f);

    // The middle of slot 3's panel shows a cart now, not the empty-slot picture.
    const auto loaded = screenOnceItShows (*plugin, screenshotFile ("editor-" + format + "-loaded.png"),
                                           [&] (const juce::Image& screen) { return changedInSlotThree (fresh, screen) > 1000; });
    ASSERT_TRUE (loaded.isValid());
    EXPECT_GT (changedInSlotThree (fresh, loaded), 1000);

    plugin->editorBeingDeleted (editor.get());
    editor.reset();
    plugin->releaseResources();
}

// Through each format's wrapper, as a host opens the window: an editor that the host makes
// but never shows leaves the Documents folder alone; the first window on screen installs
// the presets.
TEST (HostEditor, ThePresetsComeWithTheFirstWindowOnScreen)
{
    auto plugin = host::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    EmptyHome empty;

    // An LV2 host makes the plug-in's UI only to show it: the wrapper puts the editor into
    // the host's window as it makes it. The others make it before their window opens.
    if (host::currentFormat() != "LV2")
    {
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            host::runBlocks (*plugin, 4);
            plugin->editorBeingDeleted (editor.get());
        }

        EXPECT_EQ (empty.contents().joinIntoString (", "), "") << "an editor that was never shown";
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (0, 0);
    editor->setVisible (true);
    editor->addToDesktop (0);

    const auto presets = empty.home().getChildFile ("Documents/Grelkmoor/Wobblecrank/presets");
    const auto count = [&presets] (const char* tree)
    {
        return presets.getChildFile (tree).getNumberOfChildFiles (juce::File::findFiles, "*.gmipreset");
    };

    EXPECT_TRUE (WaitFor::dispatchingUntil ([&] { return count ("Factory") == 41 && count ("User") == 1; }))
        << count ("Factory") << " factory presets, " << count ("User") << " in User";

    plugin->editorBeingDeleted (editor.get());
    editor.reset();
    plugin->releaseResources();
}

// Only an LV2 host is told every value after a prepare or a restore (its wrapper tells it
// nothing otherwise); a VST3 or VST2 host told of edits would mark its project changed.
// With the window open, a VST3 host's thread is the plug-in's message thread, from which
// its wrapper passes values on to the host as edits.
TEST (HostEditor, PreparingAndRestoringAnUnchangedStateWithTheWindowOpenTellNoEdit)
{
    if (host::currentFormat() == "LV2")
        GTEST_SKIP() << "an LV2 host is told every value after a prepare or a restore";

    auto plugin = host::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (0, 0);
    editor->setVisible (true);
    editor->addToDesktop (0);
    screenOnceItShows (*plugin, screenshotFile ("editor-" + host::currentFormat() + "-edits.png"),
                       [] (const juce::Image& screen) { return coloursIn (screen) > 200; });

    struct EditCount : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++edits; }
        void parameterGestureChanged (int, bool) override { ++edits; }
        int edits = 0;
    } count;

    for (auto* p : plugin->getParameters())
        p->addListener (&count);

    // A new sample rate, say.
    plugin->releaseResources();
    plugin->prepareToPlay (44100.0, 512);
    host::runBlocks (*plugin, 4);
    WaitFor::everyPostedMessageDelivered();
    EXPECT_EQ (count.edits, 0) << "after the prepare";

    // JUCE's VST3 hosting refreshes its own parameters after a restore, which its
    // listeners cannot tell from an edit (the VST3 wrapper sends none while restoring).
    if (host::currentFormat() == "VST")
    {
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        host::runBlocks (*plugin, 4);
        WaitFor::everyPostedMessageDelivered();
        EXPECT_EQ (count.edits, 0) << "after the restore";
    }

    for (auto* p : plugin->getParameters())
        p->removeListener (&count);

    plugin->editorBeingDeleted (editor.get());
    editor.reset();
    plugin->releaseResources();
}
