// The skinned button's hit box, and the bottom strip's build string and help toggle.

#include "ui/BoringArea.h"
#include "ui/GrelkImageButton.h"
#include "ui/LeftButtonOnly.h"
#include "ui/ResourceRegistry.h"
#include "UiTestHelpers.h"

#include <gtest/gtest.h>

TEST (GrelkImageButton, ReactsOnlyWhereHitBoxAndBoundsOverlap)
{
    juce::Component parent;
    parent.setBounds (0, 0, 100, 100);
    // getComponentAt returns nothing from an invisible component, so the parent is made visible
    // even though it never goes on screen.
    parent.setVisible (true);

    GrelkImageButton button (juce::String ("Button"));
    parent.addAndMakeVisible (button);
    button.setBounds (10, 10, 20, 20);

    // Parent coordinates; without a hit box the whole bounds react, transparent pixels included.
    const struct { int x, y; bool withoutHitbox, withHitbox; } cases[] {
        { 10, 10, true, false },  { 29, 29, true, false }, { 30, 30, false, false },
        { 16, 12, true, true },   { 15, 10, true, true },  { 14, 12, true, false },
        { 16, 15, true, false },  { 29, 14, true, true },  { 40, 8, false, false },
    };

    // With no hit box, every point of the 20x20 square from (10,10) to (29,29) reacts, and (30,30)
    // is just outside it.
    for (const auto& c : cases)
        EXPECT_EQ (parent.getComponentAt (c.x, c.y) == &button, c.withoutHitbox) << c.x << ", " << c.y;

    // The hit box is in parent coordinates like the bounds, and only its overlap with them reacts.
    // x 15..44, y 5..14 meets 10..29 in x 15..29, y 10..14, so (15,10) and (29,14) hit, while
    // (14,12) and (16,15) miss.
    button.setHitbox (15, 5, 30, 10);

    for (const auto& c : cases)
        EXPECT_EQ (parent.getComponentAt (c.x, c.y) == &button, c.withHitbox) << c.x << ", " << c.y;

    // A zero width clears the hit box, so the corner (10,10), which the box above excluded, reacts
    // again.
    button.setHitbox (15, 5, 0, 10);
    EXPECT_EQ (parent.getComponentAt (10, 10), &button) << "a width below 1 means no hit box";
}

TEST (GrelkImageButton, FullConstructorTogglesOnClickAndTakesItsNameAsId)
{
    // Records the toggle state seen at each click, in click order.
    struct Listener : public juce::Button::Listener
    {
        // The toggle flips before listeners hear the click, so the first click records true and
        // the second false.
        void buttonClicked (juce::Button* b) override { states.push_back (b->getToggleState()); }
        std::vector<bool> states;
    } listener;

    // The name also becomes the component ID, and with the last argument true each click flips the
    // toggle state.
    GrelkImageButton button ("Preset Button", "presets", &listener, true);
    EXPECT_EQ (button.getComponentID(), "Preset Button");
    EXPECT_EQ (button.getName(), "Preset Button");
    EXPECT_FALSE (button.getWantsKeyboardFocus());

    button.setSize (20, 20);
    {
        // The window lives only for the two clicks, so it is gone before the recorded states are
        // checked.
        UiTest::MouseWindow window (button);
        window.click ({ 5.0f, 5.0f });
        window.click ({ 5.0f, 5.0f });
    }

    EXPECT_EQ (listener.states, (std::vector<bool> { true, false }));
    button.removeListener (&listener);
}

TEST (GrelkImageButton, LoadImagesPicksOnAndOffPicturesByBaseName)
{
    // Both pictures are looked up under the base name with "_on_png" and "_off_png" appended, so
    // the button below can be compared against them.
    const auto on = getImageByResourceName ("band_btn_on_png");
    const auto off = getImageByResourceName ("band_btn_off_png");
    ASSERT_TRUE (on.isValid() && off.isValid());

    // With the last argument true the pictures are swapped, so the button rests on "_off" and
    // shows "_on" only while down.
    GrelkImageButton button ("xo_cart_mute_b0", "band_btn", nullptr, true);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (0, 0, 15, 12)) << "takes the size of its picture";
    EXPECT_EQ (button.getNormalImage(), off) << "swapped: \"_off\" at rest";
    EXPECT_EQ (button.getOverImage(), off);
    EXPECT_EQ (button.getDownImage(), on);

    // The size is set by hand before reloading, to show that loadImages with both flags false
    // keeps it at 30x30 instead of resizing to the picture.
    button.setSize (30, 30);
    button.loadImages ("band_btn", false, false);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (0, 0, 30, 30));
    EXPECT_EQ (button.getNormalImage(), on) << "unswapped: \"_on\" at rest";
    EXPECT_EQ (button.getDownImage(), off);
}

//==============================================================================
namespace
{
    // Collects every state helpToggled emits, in order.
    struct HelpReceiver : public Signals::Trackable
    {
        void toggled (bool shown) { states.push_back (shown); }
        std::vector<bool> states;
    };

    // A missing or non-Label child yields "<no label>", so the comparison fails instead of
    // dereferencing null.
    juce::String buildString (BoringArea& area)
    {
        auto* label = dynamic_cast<juce::Label*> (area.findChildWithID ("Build String"));
        return label != nullptr ? label->getText() : juce::String ("<no label>");
    }

    // Where the embedded layout puts the strip's children.
    void placeChildren (BoringArea& area)
    {
        // These bounds put (700,30) inside the help button (x 676..723, y 8..55) and (400,18)
        // inside the build string (x 385..584, y 13..24).
        area.setSize (730, 61);
        area.findChildWithID ("Build String")->setBounds (385, 13, 200, 12);
        area.findChildWithID ("Help Button")->setBounds (676, 8, 48, 48);
    }
}

// Only another mouse button's press keeps a left-only button up: under a resting pointer
// the library's other ways of showing it down (a command's flash, its key) still show.
TEST (LeftButtonOnly, StillShowsDownWhatNoMouseButtonHolds)
{
    LeftButtonOnly<juce::TextButton> button ("Left Only");
    button.setSize (100, 30);
    UiTest::MouseWindow window (button);
    // The pointer rests over the button with no mouse button pressed.
    window.move ({ 50.0f, 15.0f });
    ASSERT_TRUE (button.isOver());

    // A command invoked from elsewhere flashes the button that triggers it.
    struct Target : public juce::ApplicationCommandTarget
    {
        juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
        void getAllCommands (juce::Array<juce::CommandID>& commands) override { commands.add (1); }
        void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo& info) override { info.setInfo ("Flash", {}, {}, 0); }
        bool perform (const InvocationInfo&) override { return true; }
    } target;

    juce::ApplicationCommandManager commands;
    commands.registerAllCommandsForTarget (&target);
    commands.setFirstCommandTarget (&target);
    // The button now listens to the manager for command 1, and the false asks for no tooltip.
    button.setCommandToTrigger (&commands, 1, false);

    // Invoked synchronously, the command makes the manager tell its listeners, and the button
    // flashes itself down even though no mouse button is held.
    ASSERT_TRUE (commands.invokeDirectly (1, false));
    EXPECT_TRUE (button.isDown());
    // Detaching matters because commands is destroyed before button, which would otherwise still
    // refer to it.
    button.setCommandToTrigger (nullptr, 0, false);
}

TEST (BoringArea, BuildStringNamesTheHostFormat)
{
    using AP = juce::AudioProcessor;

    // The version always comes first. AU and AUv3 share "AU", and formats with no name keep only
    // the trailing space.
    const struct { int wrapperType; const char* text; } cases[] {
        { AP::wrapperType_VST, "v1.0.0.634 VST" },
        { AP::wrapperType_VST3, "v1.0.0.634 VST3" },
        { AP::wrapperType_AudioUnit, "v1.0.0.634 AU" },
        { AP::wrapperType_AudioUnitv3, "v1.0.0.634 AU" },
        { AP::wrapperType_AAX, "v1.0.0.634 AAX" },
        { AP::wrapperType_Standalone, "v1.0.0.634 Standalone" },
        { AP::wrapperType_LV2, "v1.0.0.634 LV2" },
        { AP::wrapperType_Undefined, "v1.0.0.634 " },
        { AP::wrapperType_Unity, "v1.0.0.634 " },
    };

    for (const auto& c : cases)
    {
        // The second argument is whether help starts shown.
        BoringArea area (c.wrapperType, false);
        EXPECT_EQ (buildString (area), c.text) << c.wrapperType;
    }
}

TEST (BoringArea, ClicksOnTheToggleEmitItsNewState)
{
    // Help starts shown, so the first click turns it off and the second turns it back on.
    BoringArea area (juce::AudioProcessor::wrapperType_VST3, true);
    EXPECT_TRUE (area.isHelpShown());
    // Before placeChildren the help button has only the size of its picture, at the origin.
    EXPECT_EQ (area.findChildWithID ("Help Button")->getBounds(), juce::Rectangle<int> (0, 0, 48, 48))
        << "sized by \"help_off.png\"";

    HelpReceiver receiver;
    area.helpToggled.connect (&receiver, &HelpReceiver::toggled);
    // Placed after connecting, so (700,30) falls inside the help button.
    placeChildren (area);
    {
        UiTest::MouseWindow window (area);
        window.click ({ 700.0f, 30.0f });
        window.click ({ 700.0f, 30.0f });
    }

    EXPECT_EQ (receiver.states, (std::vector<bool> { false, true }));
    EXPECT_TRUE (area.isHelpShown());
}

TEST (BoringArea, SetHelpShownEmitsOnlyForAChangeWithNotification)
{
    BoringArea area (juce::AudioProcessor::wrapperType_VST3, false);
    HelpReceiver receiver;
    area.helpToggled.connect (&receiver, &HelpReceiver::toggled);

    // Setting the state it already has emits nothing, even with notification.
    area.setHelpShown (false, juce::sendNotification);
    EXPECT_TRUE (receiver.states.empty());

    area.setHelpShown (true, juce::sendNotification);
    EXPECT_EQ (receiver.states, (std::vector<bool> { true }));

    // dontSendNotification still changes the state, only silently.
    area.setHelpShown (false, juce::dontSendNotification);
    EXPECT_FALSE (area.isHelpShown());
    EXPECT_EQ (receiver.states, (std::vector<bool> { true }));
}

TEST (BoringArea, ClicksOnTheBuildStringPassThrough)
{
    BoringArea area (juce::AudioProcessor::wrapperType_VST, false);
    placeChildren (area);
    // Visible so that getComponentAt searches the children at all.
    area.setVisible (true);

    // The build string does not take the click, so the point goes to the area itself.
    EXPECT_EQ (area.getComponentAt (400, 18), &area);
    EXPECT_EQ (area.getComponentAt (700, 30), area.findChildWithID ("Help Button"));
}
