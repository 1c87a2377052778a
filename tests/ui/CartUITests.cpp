// The cart slot panel: what a dropped cart writes into each slot, its cart menu, the
// pictures and names of the loaded kind, and the crossover captions.

#include "EditorTestSupport.h"
#include "ui/CartUI.h"
#include "ui/LookAndFeel_Grelkmoor.h"
#include "UiTestHelpers.h"

#include <gtest/gtest.h>

#include <optional>

using EditorTest::setFromHost;
using Events = std::vector<std::string>;

namespace
{
    // Three slot panels, for slot indices 0 to 2, built on one processor and one look and feel, so
    // each panel's writes show up in that processor's choice parameters.
    class CartPanels : public ::testing::Test
    {
    protected:
        // A registration index is an index into the processor's cart caches. The cases below treat
        // index 0 as the empty cart.
        CartTypeId kindAt (int registrationIndex) const
        {
            return processor.getCartCaches()[(size_t) registrationIndex]->typeId;
        }

        // Builds what a drag carries. With no id it is a plain string with no hash property; with
        // one it is an object whose hash property holds the id as a 64-bit integer. The var keeps
        // the new DynamicObject alive by reference count.
        juce::DragAndDropTarget::SourceDetails dragOf (std::optional<CartTypeId> id)
        {
            if (! id.has_value())
                return { juce::var ("no hash here"), nullptr, {} };

            auto* description = new juce::DynamicObject();
            description->setProperty ("hash", juce::var ((juce::int64) *id));
            return { juce::var (description), nullptr, {} };
        }

        WobblecrankAudioProcessor processor;
        LookAndFeel_Grelkmoor lookAndFeel;
        std::array<CartUI, 3> panels { CartUI (0, &lookAndFeel, &processor), CartUI (1, &lookAndFeel, &processor),
                                       CartUI (2, &lookAndFeel, &processor) };
    };
}

TEST_F (CartPanels, DropWritesTheKindsChoiceAndTheSlotsOwnKindEjectsIt)
{
    struct Case
    {
        const char* name;
        int slot;
        int choiceBefore;
        std::optional<int> droppedIndex; // registration index; none: no "hash"
        int choiceAfter;
    };

    // Registration index k is choice k in slots 2 and 3 and choice k - 1 in slot 1.
    const Case cases[] {
        { "kind 5 onto slot 1", 0, 0, 5, 4 },
        { "kind 5 onto slot 2", 1, 0, 5, 5 },
        { "kind 13 onto slot 3", 2, 0, 13, 13 },
        { "slot 3's own kind onto slot 3", 2, 7, 7, 0 },
        { "slot 2's own kind onto slot 2", 1, 1, 1, 0 },
        { "slot 1's own kind onto slot 1", 0, 6, 7, 6 },
        { "the empty cart onto slot 1", 0, 6, 0, 0 },
        { "the empty cart onto an empty slot 2", 1, 0, 0, 0 },
        { "no hash onto slot 2", 1, 4, std::nullopt, 0 },
        { "no hash onto slot 1", 0, 4, std::nullopt, 0 },
    };

    // Example: kind 5 onto slot 1 ends on choice 4, as slot 1 counts from k - 1. Slot 1's own
    // kind, 7 at choice 6, stays at 6, while slots 2 and 3 go to 0 when given their own kind.
    for (const auto& c : cases)
    {
        auto& select = *processor.selectParam (c.slot);
        setFromHost (select, (float) c.choiceBefore);

        const auto id = c.droppedIndex.has_value() ? std::optional<CartTypeId> (kindAt (*c.droppedIndex)) : std::nullopt;
        auto& panel = panels[(size_t) c.slot];
        // A fresh recorder per case: every drop, even one that leaves the choice as it was, must
        // be wrapped in a begin and an end gesture on the slot's parameter.
        EditorTest::HostRecorder recorder (processor);
        // Entering must turn the drag highlight on, and the drop must turn it off again.
        panel.itemDragEnter (dragOf (id));
        EXPECT_TRUE (panel.dragHighlight);
        panel.itemDropped (dragOf (id));

        EXPECT_EQ (select.getIndex(), c.choiceAfter) << c.name;
        EXPECT_FALSE (panel.dragHighlight) << c.name;

        const auto selectId = select.getParameterID().toStdString();
        ASSERT_GE (recorder.events.size(), 2u) << c.name;
        EXPECT_EQ (recorder.events.front(), "begin " + selectId) << c.name;
        EXPECT_EQ (recorder.events.back(), "end " + selectId) << c.name;
    }

    const auto unknown = dragOf (0x1234);
    setFromHost (*processor.selectParam (2), 3.0f);
    panels[2].itemDropped (unknown);
    EXPECT_EQ (processor.selectParam (2)->getIndex(), 0) << "a kind the registry does not know empties the slot";

    // Entering and leaving without a drop must also leave the highlight off.
    panels[1].itemDragEnter (unknown);
    panels[1].itemDragExit (unknown);
    EXPECT_FALSE (panels[1].dragHighlight);
}

TEST_F (CartPanels, MenuListsTheKindsOfTheSlotWithTheCurrentOneTicked)
{
    struct Entry { int id; juce::String text; bool ticked; };

    // Walks the menu's top level only and keeps each item's ID, text and tick.
    auto entriesOf = [] (const juce::PopupMenu& menu)
    {
        std::vector<Entry> entries;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            entries.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isTicked });

        return entries;
    };

    // Choice 12 is slot 1's thirteenth and last entry, so only the last entry may be ticked.
    setFromHost (*processor.selectParam (0), 12.0f);
    const auto slot1 = entriesOf (panels[0].createCartMenu());
    ASSERT_EQ (slot1.size(), 13u) << "every effect kind, no EMPTY, no placeholder";
    EXPECT_EQ (slot1.front().text, "ERECTILE DISTORTION");
    EXPECT_EQ (slot1.front().id, 2);
    EXPECT_EQ (slot1.back().text, "THE MONKEYS PAW");
    EXPECT_TRUE (slot1.back().ticked);

    for (size_t i = 0; i + 1 < slot1.size(); ++i)
        EXPECT_FALSE (slot1[i].ticked) << slot1[i].text;

    EditorTest::HostRecorder recorder (processor);
    // Choosing the ticked entry still sends a begin and an end gesture for c1. Choosing the first
    // entry, ID 2, sets choice 0.
    panels[0].cartMenuItemChosen (slot1.back().id);
    EXPECT_EQ (recorder.events, (Events { "begin c1", "end c1" })) << "the ticked entry writes the same choice";
    panels[0].cartMenuItemChosen (slot1.front().id);
    EXPECT_EQ (processor.selectParam (0)->getIndex(), 0);

    // Slot 3's menu has one more entry, EMPTY, which is first and ticked at choice 0. Its entry
    // index therefore equals its choice, so entry 4 gives choice 4.
    const auto slot3 = entriesOf (panels[2].createCartMenu());
    ASSERT_EQ (slot3.size(), 14u);
    EXPECT_EQ (slot3.front().text, "EMPTY");
    EXPECT_TRUE (slot3.front().ticked);
    panels[2].cartMenuItemChosen (slot3[4].id);
    EXPECT_EQ (processor.selectParam (2)->getIndex(), 4);
}

TEST_F (CartPanels, ShowsTheLoadedKindsPicturesAndMacroNames)
{
    auto& panel = panels[1];
    // A panel whose cart was never set shows LOADING... and has no mini picture.
    EXPECT_EQ (panel.nameLabels[0]->getText(), "LOADING...");
    EXPECT_FALSE (panel.miniLabel->getImage().isValid());

    const auto pitchCart = kindAt (11); // THE MIND KNIFE
    panel.setCart (pitchCart);

    const char* const names[] { "GRAVITY", "PARTICULATE", "ORBIT" };

    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (panel.nameLabels[i]->getText(), names[i]);

    const auto picture = panel.miniLabel->getImage();
    // juce::Image equality compares shared image data, and ImageCache hands back its cached image
    // for the same data. So this holds only if the panel's picture is that same cached image.
    const auto expected = getResource ("minilabel_cart2_themindknife.png");
    EXPECT_TRUE (picture == juce::ImageCache::getFromMemory (expected.data, expected.size));

    const std::vector<juce::Component*> cartControls { panel.knobA.get(), panel.knobB.get(), panel.knobC.get(),
                                                       panel.lowSlider.get(), panel.highSlider.get(), panel.lowLabel.get(),
                                                       panel.highLabel.get(), panel.nameLabels[0].get(),
                                                       panel.nameLabels[1].get(), panel.nameLabels[2].get() };

    for (auto* c : cartControls)
        EXPECT_TRUE (c->isVisible()) << c->getComponentID();

    // Kind 0 must hide every control listed above and bring in the empty cart's own pictures.
    panel.setCart (0);

    for (auto* c : cartControls)
        EXPECT_FALSE (c->isVisible()) << c->getComponentID();

    const auto emptyPicture = panel.miniLabel->getImage();
    EXPECT_TRUE (emptyPicture != picture) << "the empty cart has pictures of its own";
    panel.setCart (0x1234);
    EXPECT_TRUE (panel.miniLabel->getImage() == emptyPicture) << "an unknown kind loads no pictures";

    // Slot 1 has no empty-slot picture and no eject button, while slot 3 has the picture.
    EXPECT_FALSE (panels[0].backgroundNoCart->getImage().isValid()) << "slot 1 is never empty";
    EXPECT_TRUE (panels[2].backgroundNoCart->getImage().isValid());
    EXPECT_EQ (panels[0].ejectButton, nullptr);
}

TEST_F (CartPanels, CrossoverCaptionsFollowTheThumbs)
{
    auto& panel = panels[0];
    // Fixed bounds make caption positions computable: a caption starts at its slider's x plus the
    // thumb's x plus 4, e.g. 246 + thumb + 4 for the high one.
    panel.setBounds (0, 0, 324, 178);
    panel.lowSlider->setBounds (151, 48, 61, 20);
    panel.highSlider->setBounds (246, 48, 61, 20);
    panel.lowLabel->setBounds (0, 54, 50, 12);
    panel.highLabel->setBounds (0, 54, 46, 12);

    // As the editor does after every layout pass.
    panel.lowSlider->positionCallback();
    panel.highSlider->positionCallback();

    // Writes the value as the host would, syncs the slider to it and runs pending messages, so a
    // caption update posted asynchronously arrives before the checks.
    auto show = [&] (TextureSlider& slider, float value)
    {
        setFromHost (*slider.parameter, value);
        slider.syncFromParameter();
        UiTest::dispatchPendingMessages();
    };

    // Values of 1000 and above are expected in thousands with one decimal (1234 as 1.2k), and
    // values below as whole numbers (400 as 400).
    const std::pair<float, const char*> highCases[] { { 2000.0f, "2.0k" }, { 1234.0f, "1.2k" }, { 400.0f, "400" } };

    for (const auto& [value, text] : highCases)
    {
        show (*panel.highSlider, value);
        EXPECT_EQ (panel.highLabel->getText(), text);
        EXPECT_EQ (panel.highLabel->getX(), 246 + panel.highSlider->getThumbX() + 4) << value;
        EXPECT_EQ (panel.highLabel->getJustificationType(), juce::Justification::left) << value;
    }

    // Near the right end the caption moves to the left of the thumb.
    show (*panel.highSlider, 10001.0f);
    // At 10001 the caption is right-justified and moved left by its own 46-pixel width, so it ends
    // where it would otherwise start.
    EXPECT_EQ (panel.highLabel->getText(), "10.0k");
    EXPECT_EQ (panel.highLabel->getX(), 246 + panel.highSlider->getThumbX() + 4 - 46);
    EXPECT_EQ (panel.highLabel->getJustificationType(), juce::Justification::right);

    show (*panel.lowSlider, 151.4f);
    EXPECT_EQ (panel.lowLabel->getText(), "151");
    EXPECT_EQ (panel.lowLabel->getX(), 151 + panel.lowSlider->getThumbX() + 4);
    EXPECT_EQ (panel.lowLabel->getY(), 54);
}

TEST (CartPanel, SoloButtonStartsFromTheSoloParameter)
{
    WobblecrankAudioProcessor processor;
    LookAndFeel_Grelkmoor lookAndFeel;
    // A solo value of 2 turns on only the solo button of the panel for slot index 1. The panels
    // read it when they are built, with no change from the host afterwards.
    setFromHost (*processor.cartSoloParam, 2.0f);

    CartUI slot1 (0, &lookAndFeel, &processor), slot2 (1, &lookAndFeel, &processor);
    EXPECT_FALSE (slot1.soloButton->getToggleState());
    EXPECT_TRUE (slot2.soloButton->getToggleState());
    EXPECT_FALSE (slot2.soloOverlay.isVisible());
    EXPECT_FALSE (slot2.backgroundNoCart->isVisible());
}

// Between the two crossover tracks of a panel sits the "XOVER" caption of its picture: the
// value captions stay over their own tracks, whatever the frequency.
using CartPanelsInTheEditor = EditorTest::EditorFixture;

TEST_F (CartPanelsInTheEditor, CrossoverCaptionsStayOverTheirOwnTracks)
{
    // Where a caption's text is drawn: at its border on the side it is justified to.
    auto textSpan = [] (const juce::Label& label)
    {
        // The text's width is rounded up and laid against the inner edge, inside the border, on
        // the side the caption is justified to. Anything not right-justified is measured from the
        // left.
        const auto width = (int) std::ceil (label.getFont().getStringWidthFloat (label.getText()));
        const auto area = label.getBorderSize().subtractedFrom (label.getBounds());
        return label.getJustificationType().testFlags (juce::Justification::right)
                   ? juce::Range<int> (area.getRight() - width, area.getRight())
                   : juce::Range<int> (area.getX(), area.getX() + width);
    };

    for (int s = 0; s < 3; ++s)
    {
        auto& panel = *editor->cartPanels[(size_t) s];

        for (auto [slider, label] : { std::pair (panel.lowSlider.get(), panel.lowLabel.get()),
                                      std::pair (panel.highSlider.get(), panel.highLabel.get()) })
        {
            auto& parameter = *slider->parameter;
            const auto range = parameter.getNormalisableRange();
            const auto track = juce::Range<int> (slider->getX(), slider->getRight());
            const bool low = slider == panel.lowSlider.get();

            // Steps 0 to 100 sweep the parameter's whole normalisable range in hundredths. Each
            // value is set from the host, and the caption is placed again by hand.
            for (int step = 0; step <= 100; ++step)
            {
                const auto value = range.convertFrom0to1 ((float) step / 100.0f);
                setFromHost (parameter, value);
                slider->syncFromParameter();
                slider->positionCallback(); // what the slider's own (asynchronous) change notice calls
                const auto where = "slot " + std::to_string (s + 1) + (low ? " low " : " high ") + std::to_string (value);

                // At both ends of the range, the caption's left edge must lie inside its track and
                // its right edge must not pass the track's end.
                if (step == 0 || step == 100)
                {
                    EXPECT_TRUE (track.contains (label->getX())) << where;
                    EXPECT_LE (label->getRight(), track.getEnd()) << where;
                }

                // The low caption's text never reaches the caption between the tracks.
                if (low)
                {
                    // Both ends of the drawn text, not just the label's bounds, are checked
                    // against the track.
                    EXPECT_LE (textSpan (*label).getEnd(), track.getEnd()) << where;
                    EXPECT_GE (textSpan (*label).getStart(), track.getStart()) << where;
                }
            }
        }
    }
}
