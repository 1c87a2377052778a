// The cart picker: its strip of tiles, the slot-usage marks, and the drag and help
// requests that the tiles send through the strip.

#include "engine/WobblecrankAudioProcessor.h"
#include "ui/CartSelect.h"
#include "ui/ResourceRegistry.h"
#include "UiTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    // Logs each signal of the strip as one string, so a test can compare the whole sequence, order
    // included, against an expected list.
    struct Receiver : public Signals::Trackable
    {
        void drag (std::size_t id) { log.push_back ("drag " + std::to_string (id)); }
        void hover (std::string key) { log.push_back ("hover " + key); }
        void ended() { log.push_back ("ended"); }

        std::vector<std::string> log;
    };

    class Picker : public ::testing::Test
    {
    protected:
        // The strip gets one tile per cached cart record whose typeId is not 0. The record with
        // typeId 0 gets no tile.
        Picker()
        {
            strip.setComponentID ("Cart Select");

            for (const auto& record : processor.getCartCaches())
                if (record->typeId != 0)
                    strip.addCart (record);

            // The height given here is replaced by updateSize. The test expects the strip to be
            // sized from its tiles: 14 + 135 × 13 for thirteen tiles.
            strip.setSize (273, 10);
            strip.updateSize();

            strip.dragRequested.connect (&receiver, &Receiver::drag);
            strip.hoverText.connect (&receiver, &Receiver::hover);
            strip.hoverEnded.connect (&receiver, &Receiver::ended);
        }

        // Finds a tile by its component ID, which the tests expect to be the kind's display name.
        // An unknown name throws, so the test fails with that name.
        SelectableCart& tile (const juce::String& name)
        {
            for (auto& t : strip.tiles)
                if (t->getComponentID() == name)
                    return *t;

            throw std::runtime_error ("no tile " + name.toStdString());
        }

        WobblecrankAudioProcessor processor;
        Receiver receiver;
        // In the tests these show up as a picture width of 237, a tile height of 121 and a step of
        // 14. Tile 0 starts at y 14 and tile 1 at 14 + 121 + 14 = 149.
        CartSelect strip { 237, 121, 14 };
    };
}

TEST_F (Picker, StripStacksOneTilePerEffectKindInRegistryOrder)
{
    ASSERT_EQ (strip.tiles.size(), 13u);
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 0, 273, 14 + 135 * 13));
    EXPECT_EQ (strip.tiles[0]->getBounds(), juce::Rectangle<int> (0, 14, 273, 121));
    EXPECT_EQ (strip.tiles[1]->getBounds(), juce::Rectangle<int> (0, 149, 273, 121));

    for (size_t i = 0; i < strip.tiles.size(); ++i)
    {
        // Tile i is compared with record i + 1. The test thereby expects the one record the
        // constructor skipped to be the first.
        const auto& record = *processor.getCartCaches()[i + 1];
        EXPECT_EQ (strip.tiles[i]->getComponentID(), juce::String (record.displayName));
        EXPECT_EQ (strip.tiles[i]->typeId, record.typeId);
        EXPECT_EQ (strip.tiles[i]->picture->getBounds(), juce::Rectangle<int> (25, 0, 237, 121));
    }
}

TEST_F (Picker, TilesMarkTheSlotsThatHoldTheirKind)
{
    const auto doomCannon = tile ("DOOM CANNON").typeId;
    const auto discharge = tile ("DISCHARGE").typeId;
    // Slot usage is a mask with one bit per slot: 1, 2 and 4. DOOM CANNON in slots 1 and 3 gives 1
    // + 4 = 5, and DISCHARGE in slot 2 gives 2.
    const CartTypeId slots[] { doomCannon, discharge, doomCannon };
    strip.setSlotUsage (slots, 3);

    // Each tile's timer callback is run so its overlays show the new mask.
    for (auto& t : strip.tiles)
        t->timerCallback();

    auto& marked = tile ("DOOM CANNON");
    EXPECT_EQ (marked.slotUsage, 5);
    EXPECT_TRUE (marked.selectionOverlay.isVisible());
    EXPECT_TRUE (marked.selectionOverlay.getImage() == getImageByResourceName ("c1_c3_listselection_png"));
    EXPECT_EQ (marked.selectionOverlay.getBounds(), juce::Rectangle<int> (0, 24, 262, 64));

    EXPECT_EQ (tile ("DISCHARGE").slotUsage, 2);
    EXPECT_TRUE (tile ("DISCHARGE").selectionOverlay.getImage() == getImageByResourceName ("c2_listselection_png"));

    auto& unused = tile ("LEVIATHAN");
    EXPECT_EQ (unused.slotUsage, 0);
    EXPECT_FALSE (unused.selectionOverlay.isVisible());
    EXPECT_FALSE (unused.hoverOverlay.isVisible());

    // Every mask has its own picture.
    const char* const pictures[] { "c1_listselection_png", "c2_listselection_png", "c1_c2_listselection_png",
                                   "c3_listselection_png", "c1_c3_listselection_png", "c2_c3_listselection_png",
                                   "c1_c2_c3_listselection_png" };

    for (int usage = 1; usage <= 7; ++usage)
    {
        // Writing the mask directly and running the timer callback must pick picture usage - 1
        // from the list. For example, usage 3 is c1_c2.
        unused.slotUsage = usage;
        unused.timerCallback();
        EXPECT_TRUE (unused.selectionOverlay.getImage() == getImageByResourceName (pictures[usage - 1])) << usage;
    }
}

TEST_F (Picker, OnlyALeftPressOnThePictureAsksForADrag)
{
    UiTest::MouseWindow window (strip);
    auto& hunt = tile ("TO HUNT A MAN");
    const auto onPicture = strip.getLocalPoint (hunt.picture.get(), juce::Point<int> (100, 60)).toFloat();
    const auto besidePicture = strip.getLocalPoint (&hunt, juce::Point<int> (10, 60)).toFloat();

    window.rightClick (onPicture);
    window.click (besidePicture);
    // Counts log entries that start with drag. Neither a right-click on the picture nor a left
    // click beside it may ask for one.
    EXPECT_EQ (std::count_if (receiver.log.begin(), receiver.log.end(), [] (auto& e) { return e.rfind ("drag", 0) == 0; }), 0);

    // The release at (5, 5), outside the tile, comes before the log is cleared, so the checks
    // after it see only what later steps log.
    window.release ({ 5.0f, 5.0f });
    receiver.log.clear();
    window.release (onPicture);
    // A release over the picture reports hover only. The key joins the strip's ID and the tile's
    // ID with a dash.
    EXPECT_EQ (receiver.log, (std::vector<std::string> { "hover Cart Select-TO HUNT A MAN" }));

    window.press (onPicture);
    window.release (onPicture);
    // A left press on the picture asks for a drag of the tile's typeId. Releasing at (5, 5)
    // afterwards logs ended.
    window.release ({ 5.0f, 5.0f });

    EXPECT_EQ (receiver.log, (std::vector<std::string> { "hover Cart Select-TO HUNT A MAN",
                                                         "drag " + std::to_string (hunt.typeId), "ended" }));
}
