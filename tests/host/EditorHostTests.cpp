// The editor of a built plug-in file in a real window: its size as the host sees it,
// that it follows parameters the host changes, and screenshots of the screen it is
// shown on (run in an X server of its own, so the window is the only thing there).

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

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
    size_t coloursIn (const juce::Image& picture)
    {
        std::set<juce::uint32> colours;

        for (int y = 0; y < picture.getHeight(); y += 7)
            for (int x = 0; x < picture.getWidth(); x += 7)
                colours.insert (picture.getPixelAt (x, y).getARGB());

        return colours.size();
    }

    void setByName (juce::AudioPluginInstance& plugin, const juce::String& name, float normalised)
    {
        for (auto* p : host::ownParameters (plugin))
            if (p->getName (100) == name)
                p->setValueNotifyingHost (normalised);
    }

    void letItRun (juce::AudioPluginInstance& plugin, int milliseconds)
    {
        // Some formats pass host changes to the plug-in with the audio.
        host::runBlocks (plugin, 4);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }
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
    letItRun (*plugin, 2500);

    EXPECT_EQ (editor->getWidth(), 730);
    EXPECT_EQ (editor->getHeight(), 757);

    const auto format = host::currentFormat();
    const auto fresh = saveScreen (screenshotFile ("editor-" + format + ".png"), 730, 757);
    EXPECT_EQ (fresh.getWidth(), 730);
    EXPECT_EQ (fresh.getHeight(), 757);
    EXPECT_GT (coloursIn (fresh), 200u);

    // Carts in slots 2 and 3, feedback on, a band muted: the window follows within a tick.
    setByName (*plugin, "Cart 2 Select", 2.0f / 29.0f);
    setByName (*plugin, "Cart 3 Select", 11.0f / 29.0f);
    setByName (*plugin, "Feedback", 0.5f);
    setByName (*plugin, "c2-Band 2 State", 0.5f);
    setByName (*plugin, "Routing 1/2", 1.0f / 3.0f);
    letItRun (*plugin, 1000);

    const auto loaded = saveScreen (screenshotFile ("editor-" + format + "-loaded.png"), 730, 757);
    ASSERT_TRUE (loaded.isValid());

    // The middle of slot 3's panel shows a cart now, not the empty-slot picture.
    int changed = 0;

    for (int y = 470; y < 630; y += 4)
        for (int x = 310; x < 620; x += 4)
            changed += fresh.getPixelAt (x, y) != loaded.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (changed, 1000);

    plugin->editorBeingDeleted (editor.get());
    editor.reset();
    plugin->releaseResources();
}
