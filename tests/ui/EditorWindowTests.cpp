// The editor's window: its component tree, where the layout puts each child, what is
// shown when it opens, and the size the host gets.

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

using EditorTest::EditorFixture;

namespace
{
    // Builds a path beside the running test executable, so the snapshots below land next to the
    // test binary rather than in a temporary folder.
    juce::File buildFolderFile (const juce::String& name)
    {
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (name);
    }
}

// Checks the editor's direct children against the table by index, so a change in order, count,
// bounds or starting visibility each fails here.
TEST_F (EditorFixture, ChildrenInStackingOrderWithTheirLayoutBounds)
{
    struct Row { const char* id; juce::Rectangle<int> bounds; bool visible; };

    // Bottom to top. Knobs and the preset button take their hit boxes, which enclose
    // their pictures; buttons whose hit boxes do not enclose their pictures stay at them.
    const Row rows[] {
        { "Background", { 0, 0, 730, 757 }, true },
        { "Cart1", { 301, 23, 324, 178 }, true },
        { "Cart2", { 301, 233, 324, 178 }, true },
        { "Cart3", { 301, 463, 324, 178 }, true },
        { "Signal Flow AandB", { 563, 194, 62, 46 }, true },
        { "Signal Flow AthenB", { 319, 194, 44, 46 }, true },
        { "Signal Flow MidSide", { 379, 194, 44, 46 }, true },
        { "Signal Flow LeftRight", { 439, 194, 44, 46 }, true },
        { "Signal Flow Parallel", { 563, 424, 62, 46 }, true },
        { "Signal Flow Invert", { 509, 194, 44, 46 }, true },
        { "Signal Flow Series", { 319, 424, 44, 46 }, true },
        { "Signal Flow Feedback", { 379, 424, 44, 46 }, true },
        { "Signal Flow Muted Bands", { 439, 424, 44, 46 }, true },
        { "Routing Disable No Feedback", { 413, 438, 30, 24 }, true },
        { "Routing Disable No Muted Bands", { 473, 438, 30, 24 }, true },
        { "Routing Disable Overlay 3", { 319, 424, 306, 46 }, true },
        { "sliderMix", { 657, 6, 55, 61 }, true },
        { "sliderOutGain", { 657, 174, 55, 54 }, true },
        { "sliderInputGain", { 657, 88, 55, 59 }, true },
        { "HPF Button", { 683, 296, 40, 43 }, true },
        { "LPF Button", { 652, 296, 40, 43 }, true },
        { "PreFilter Button", { 652, 263, 40, 43 }, true },
        { "PreFilter HPFon Button", { 652, 263, 40, 43 }, true },
        { "Filter Label HPF", { 662, 387, 31, 14 }, true },
        { "Filter Label LPF", { 662, 387, 31, 14 }, true },
        { "Filter Slider", { 657, 334, 55, 47 }, true },
        { "Time Slider", { 657, 497, 55, 54 }, true },
        { "Feed Slider", { 657, 416, 55, 49 }, true },
        { "Drive Slider", { 657, 578, 55, 53 }, true },
        { "Knob Overlay Feed", { 668, 420, 44, 44 }, true },
        { "Knob Overlay Filter", { 668, 335, 44, 44 }, true },
        { "Knob Overlay Input", { 668, 89, 44, 44 }, true },
        { "Knob Overlay Mix", { 667, 7, 44, 44 }, true },
        { "Knob Overlay Output", { 668, 174, 44, 44 }, true },
        { "Knob Overlay Ruin", { 667, 587, 44, 44 }, true },
        { "Knob Overlay Time", { 667, 506, 44, 44 }, true },
        { "Time Disable Icon", { 635, 477, 30, 31 }, true },
        { "Drive Disable Icon", { 635, 558, 30, 31 }, true },
        { "Glass Overlay", { 293, 15, 340, 634 }, true },
        { "Cart Select Viewport", { 0, 30, 273, 634 }, true },
        { "Preset Manager", { 0, 0, 277, 664 }, false },
        { "Preset Button", { 208, 6, 64, 18 }, true },
        { "Drag Preset", { 0, 0, 730, 664 }, false },
        { "Boring Area", { 0, 696, 730, 61 }, true },
        { "Help Panel", { 0, 0, 730, 664 }, false },
    };

    // Asserted first so that the loop's getChildComponent(i) never runs past the last child; on a
    // count mismatch the test stops instead of comparing shifted rows.
    ASSERT_EQ (editor->getNumChildComponents(), (int) std::size (rows));

    for (int i = 0; i < (int) std::size (rows); ++i)
    {
        // Child index 0 is the back-most component in JUCE's z-order, matching the table's
        // bottom-to-top order.
        auto* c = editor->getChildComponent (i);
        EXPECT_EQ (c->getComponentID(), rows[i].id) << "child " << i;
        EXPECT_EQ (c->getBounds(), rows[i].bounds) << rows[i].id;
        EXPECT_EQ (c->isVisible(), rows[i].visible) << rows[i].id;
    }
}

// Only writes pictures for a person to look at; nothing here compares pixels, so this test fails
// only if a file cannot be opened or encoded.
TEST_F (EditorFixture, SavesHeadlessPictures)
{
    auto save = [this] (const juce::String& name)
    {
        // createComponentSnapshot paints the editor into an image without any desktop window,
        // which is why the editor need not be on screen.
        const auto picture = editor->createComponentSnapshot (editor->getLocalBounds());
        auto file = buildFolderFile (name);
        // Deleted first because a JUCE FileOutputStream on an existing file writes from its end,
        // which would append to the previous run's PNG.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        // An ASSERT inside the lambda returns only from the lambda, so a failed open skips that
        // one picture while the test goes on to the next state.
        ASSERT_TRUE (stream.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, stream));
    };

    // Called by hand because no message loop runs timers during this test, so the first picture
    // shows the editor after one timer step.
    editor->timerCallback();
    save ("editor-headless.png");

    // With the help shown, over the mix knob.
    editor->contextMenuItemChosen (6);
    ASSERT_TRUE (editor->helpPanel->isVisible());
    // The point (680, 30) lies inside sliderMix's bounds of x 657 to 712 and y 6 to 67 from the
    // layout table.
    editor->helpPanel->updateHelp ({ 680, 30 }, false);
    save ("editor-headless-help.png");

    // The preset panel in place of the picker.
    editor->contextMenuItemChosen (6);
    // sendNotification is asynchronous, unlike the sendNotificationSync used in the drop tests, so
    // the panel's listeners act only once the loop below runs.
    editor->presetButton->setToggleState (true, juce::sendNotification);
    ASSERT_TRUE (editor->presetManager->isVisible());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50); // the trees update asynchronously
    save ("editor-headless-presets.png");
}

// Goes through the processor rather than constructing the editor directly, so the size checked is
// the one the host receives.
TEST (EditorWindow, ProcessorCreatesAFixedSizeEditor)
{
    WobblecrankAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

    ASSERT_NE (dynamic_cast<WobblecrankAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getWidth(), 730);
    EXPECT_EQ (editor->getHeight(), 757);
    EXPECT_FALSE (editor->isResizable());

    // Told before the unique_ptr deletes the editor at scope end, since the processor tracks the
    // editor it created.
    processor.editorBeingDeleted (editor.get());
}

TEST (EditorWindow, OpensShowingTheCurrentRoutingWithThePickerInItsViewport)
{
    WobblecrankAudioProcessor processor;
    // Both routing parameters are set before the editor exists, so the toggles checked below must
    // be read from the processor when the editor is built.
    EditorTest::setFromHost (processor, "SigFlow", 2.0f);
    EditorTest::setFromHost (processor, "SigFlow2", 3.0f);

    WobblecrankAudioProcessorEditor editor (processor);

    // Each pair maps a button to the routing value it stands for; exactly the buttons whose value
    // matches the parameter are expected on.
    for (const auto& [button, value] : editor.routing12Buttons)
        EXPECT_EQ (button->getToggleState(), value == 2) << button->getComponentID();

    for (const auto& [button, value] : editor.routing3Buttons)
        EXPECT_EQ (button->getToggleState(), value == 3) << button->getComponentID();

    auto& picker = *editor.cartSelect;
    EXPECT_EQ (picker.getParentComponent(), editor.cartSelectViewport->getViewedComponent()->getParentComponent());
    EXPECT_EQ (editor.cartSelectViewport->getViewedComponent(), &picker);
    // The picker is 1769 tall inside a viewport of height 634, so the 13 tiles are reached by
    // scrolling.
    EXPECT_EQ (picker.getBounds(), juce::Rectangle<int> (0, 0, 273, 1769));
    ASSERT_EQ (picker.tiles.size(), 13u);
    EXPECT_EQ (picker.tiles.front()->getComponentID(), "ERECTILE DISTORTION");
    EXPECT_EQ (picker.tiles.back()->getComponentID(), "THE MONKEYS PAW");
    EXPECT_EQ (editor.dragImages.size(), 14u) << "one drag picture per registered kind, the empty cart's too";
    EXPECT_EQ (editor.lastRouting12, 2);
    EXPECT_EQ (editor.slotCartTypeIds, (std::array<CartTypeId, 3> {}));

    processor.editorBeingDeleted (&editor);
}
