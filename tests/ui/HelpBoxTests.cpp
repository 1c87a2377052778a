// The help box: opaque, over the lower half of the preset list (or of the cart picker)
// while help is shown. A click or a wheel turn on it must reach nothing it hides; the
// rest of the panel lets everything through to the editor beneath.

#include "EditorTestSupport.h"
#include "UiTestHelpers.h"

#include "ui/HelpPanel.h"

#include <gtest/gtest.h>

using EditorTest::EditorFixture;

namespace
{
    // A picture whose left half is transparent.
    juce::Image halfTransparent (int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::darkgrey);
        g.fillRect (width / 2, 0, width - width / 2, height);
        return image;
    }
}

TEST (HelpBox, TakesThePointerWhereItsPictureIsDrawnAndNowhereElse)
{
    HelpPanel panel (std::make_shared<InstanceStorage>());
    panel.setBounds (0, 0, 730, 664);
    auto& box = *panel.background;

    // Drawn at its own size, then stretched to twice its size (the picture keeps its shape).
    for (const int scale : { 1, 2 })
    {
        SCOPED_TRACE (scale);
        box.setBounds (0, 442, 277 * scale, 222 * scale);
        box.setImage (halfTransparent (277, 222));

        EXPECT_TRUE (panel.hitTest (200 * scale, 442 + 100 * scale)) << "the opaque half";
        EXPECT_FALSE (panel.hitTest (120 * scale, 442 + 100 * scale)) << "the transparent half";
        EXPECT_FALSE (panel.hitTest (200, 300)) << "above the box";
        EXPECT_FALSE (panel.hitTest (600, 100)) << "the rest of the panel";
    }

    // In a wider box the picture is drawn in its middle: the sides beside it let the pointer through.
    box.setBounds (0, 442, 600, 222);
    EXPECT_TRUE (panel.hitTest (400, 500));
    EXPECT_FALSE (panel.hitTest (550, 500)) << "beside the picture";

    box.setBounds (0, 442, 277, 222);
    panel.setInterceptsMouseClicks (false, false);
    EXPECT_FALSE (panel.hitTest (200, 500)) << "a panel told to take no clicks";
    panel.setInterceptsMouseClicks (true, false);

    box.setVisible (false);
    EXPECT_FALSE (panel.hitTest (200, 500)) << "a hidden box";

    box.setVisible (true);
    box.setImage ({});
    EXPECT_FALSE (panel.hitTest (200, 500)) << "a box with no picture";
}

TEST_F (EditorFixture, ClicksAndWheelTurnsOnTheHelpBoxReachNothingItHides)
{
    editor->presetButton->setToggleState (true, juce::sendNotificationSync);
    UiTest::MouseWindow window (*editor);

    auto& viewport = editor->presetManager->getViewport();
    auto& factory = editor->presetManager->getList().factoryTree.getTree();
    const auto state = [this]
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block.toBase64Encoding().toStdString();
    };

    // The panel lies at the editor's origin: the box's place is the editor's.
    const auto box = editor->helpPanel->background->getBounds();
    const auto underBox = box.getCentre();
    const juce::Point<int> aboveBox (underBox.x, box.getY() - 60);
    const auto onFactoryList = [&] (juce::Point<int> at)
    {
        return editor->getComponentAt (at) != nullptr && editor->getComponentAt (at)->findParentComponentOfClass<juce::TreeView>() == &factory;
    };

    // Factory presets lie under the box and above it.
    // The tree makes its rows' components once the message loop runs.
    for (int i = 0; i < 500 && ! onFactoryList (underBox); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    ASSERT_TRUE (onFactoryList (underBox));
    ASSERT_TRUE (onFactoryList (aboveBox));

    editor->boringArea->setHelpShown (true, juce::sendNotificationSync);
    ASSERT_TRUE (editor->helpPanel->isShowing());
    EXPECT_EQ (editor->getComponentAt (underBox), editor->helpPanel.get());
    EXPECT_TRUE (onFactoryList (aboveBox)) << "the rest of the panel lets the pointer through";

    const auto before = state();
    const auto viewY = viewport.getViewPositionY();

    window.click (underBox.toFloat());
    window.click (underBox.toFloat());   // a double-click
    window.wheel (underBox.toFloat(), -0.5f);

    EXPECT_EQ (state(), before) << "a hidden preset was loaded";
    EXPECT_EQ (factory.getNumSelectedItems(), 0);
    EXPECT_EQ (viewport.getViewPositionY(), viewY) << "the hidden list scrolled";

    // Beside the box the list scrolls and loads as ever.
    window.wheel (aboveBox.toFloat(), -0.5f);
    EXPECT_GT (viewport.getViewPositionY(), viewY);
    window.click (aboveBox.toFloat());
    EXPECT_EQ (factory.getNumSelectedItems(), 1);

    // With help closed, a click there reaches the list again.
    factory.clearSelectedItems();
    editor->boringArea->setHelpShown (false, juce::sendNotificationSync);
    window.click (underBox.toFloat());
    EXPECT_EQ (factory.getNumSelectedItems(), 1);
}
