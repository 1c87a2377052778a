// What the open editor does: its 62 ms timer mirrors parameters into the window, its
// buttons write parameters inside change gestures, and its context menu and file drops
// reach the right receivers.

#include "EditorTestSupport.h"
#include "UiTestHelpers.h"

#include "engine/MessageThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

using EditorTest::EditorFixture;
using EditorTest::setFromHost;
using Events = std::vector<std::string>;

namespace
{
    using Settings = std::vector<std::pair<const char*, float>>;

    // Settings are applied in order through setFromHost. A later pair for the same id overrides an
    // earlier one.
    void applySettings (juce::AudioProcessor& processor, const Settings& settings)
    {
        for (const auto& [id, value] : settings)
            setFromHost (processor, id, value);
    }
}

// Each case lists only the children it checks. Visibility is read right after a single timer tick.
TEST_F (EditorFixture, TimerShowsAndHidesWhatTheParametersCall)
{
    struct Case
    {
        const char* name;
        Settings settings;
        std::vector<std::pair<const char*, bool>> shown;
    };

    // Band ids read as "Band" followed by a zero-based slot digit and then a band digit. A value
    // of 1 mutes the band and 2 bypasses it, as the "Band00" button cases further down confirm. So
    // "Band12" is slot 2 muted, "Band21" is slot 3 muted, and only slots 1 and 2 count toward the
    // muted-bands indicator.
    const Case cases[] {
        { "defaults: no feedback, slot 3 empty, nothing muted, low pass", {},
          { { "Time Disable Icon", true }, { "Drive Disable Icon", true }, { "Routing Disable No Feedback", true },
            { "Routing Disable Overlay 3", true }, { "Routing Disable No Muted Bands", true },
            { "Filter Label LPF", true }, { "Filter Label HPF", false },
            { "PreFilter Button", true }, { "PreFilter HPFon Button", false } } },
        { "feedback above its minimum", { { "Cart3Feedback", -23.9f } },
          { { "Time Disable Icon", false }, { "Drive Disable Icon", false }, { "Routing Disable No Feedback", false } } },
        { "slot 3 holds a cart", { { "c3", 5.0f } }, { { "Routing Disable Overlay 3", false } } },
        { "slot 3 on a placeholder choice", { { "c3", 20.0f } }, { { "Routing Disable Overlay 3", true } } },
        { "a band of slot 2 muted", { { "Band12", 1.0f } }, { { "Routing Disable No Muted Bands", false } } },
        { "a band of slot 1 muted", { { "Band00", 1.0f } }, { { "Routing Disable No Muted Bands", false } } },
        { "only slot 3 mutes a band", { { "Band21", 1.0f } }, { { "Routing Disable No Muted Bands", true } } },
        { "a band bypassed", { { "Band01", 2.0f } }, { { "Routing Disable No Muted Bands", true } } },
        { "high pass", { { "FilterType", 1.0f } },
          { { "Filter Label LPF", false }, { "Filter Label HPF", true },
            { "PreFilter Button", false }, { "PreFilter HPFon Button", true } } },
    };

    for (const auto& c : cases)
    {
        // Every case restarts from the defaults, so settings from an earlier case cannot leak into
        // a later one.
        processor.resetAllToDefault();
        applySettings (processor, c.settings);
        editor->timerCallback();

        for (const auto& [id, visible] : c.shown)
            EXPECT_EQ (child (id).isVisible(), visible) << c.name << ": " << id;
    }
}

TEST_F (EditorFixture, TimerMirrorsRoutingFilterAndInvertIntoTheButtons)
{
    // The cast is to a reference, so a child that is not a Button throws std::bad_cast and fails
    // the test instead of reading garbage.
    auto toggled = [this] (const char* id) { return dynamic_cast<juce::Button&> (child (id)).getToggleState(); };

    EXPECT_TRUE (toggled ("Signal Flow AthenB")) << "the constructor mirrors the routing at once";
    EXPECT_TRUE (toggled ("Signal Flow Series"));

    // SigFlow 1 is Mid/Side, SigFlow2 2 is the muted-bands routing, and FilterType 1 is high pass.
    // PreFilter and SigFlowInvert are switched on.
    applySettings (processor, { { "SigFlow", 1.0f }, { "SigFlow2", 2.0f }, { "PreFilter", 1.0f },
                        { "FilterType", 1.0f }, { "SigFlowInvert", 1.0f } });
    editor->timerCallback();

    const std::pair<const char*, bool> expected[] {
        { "Signal Flow AandB", false }, { "Signal Flow AthenB", false }, { "Signal Flow MidSide", true },
        { "Signal Flow LeftRight", false }, { "Signal Flow Parallel", false }, { "Signal Flow Series", false },
        { "Signal Flow Feedback", false }, { "Signal Flow Muted Bands", true }, { "PreFilter Button", true },
        { "PreFilter HPFon Button", true }, { "LPF Button", false }, { "HPF Button", true }, { "Signal Flow Invert", true },
    };

    for (const auto& [id, on] : expected)
        EXPECT_EQ (toggled (id), on) << id;

    auto normalImage = [this] (const char* id) { return dynamic_cast<juce::ImageButton&> (child (id)).getNormalImage(); };
    // With the invert on, the A-then-B button shows the B-then-A picture, and the Mid/Side and L/R
    // buttons switch to their inverted pictures.
    EXPECT_TRUE (EditorTest::samePicture (normalImage ("Signal Flow AthenB"), "routing_BthenA_off_png"));
    EXPECT_TRUE (EditorTest::samePicture (normalImage ("Signal Flow MidSide"), "routing_MidSide_inv_off_png"));
    EXPECT_TRUE (EditorTest::samePicture (normalImage ("Signal Flow LeftRight"), "routing_LR_inv_off_png"));

    // A new editor of an inverted processor shows the inverted pictures from its first tick.
    closeEditor();
    openEditor();
    // Toggles are mirrored by the constructor, but the pictures are not. A new editor still shows
    // the plain A-then-B picture until its first tick swaps it.
    EXPECT_TRUE (EditorTest::samePicture (normalImage ("Signal Flow AthenB"), "routing_AthenB_off_png"));
    editor->timerCallback();
    EXPECT_TRUE (EditorTest::samePicture (normalImage ("Signal Flow AthenB"), "routing_BthenA_off_png"));

    setFromHost (processor, "SigFlowInvert", 0.0f);
    editor->timerCallback();
    EXPECT_TRUE (EditorTest::samePicture (normalImage ("Signal Flow LeftRight"), "routing_LR_off_png"));
}

// A wrapper ran JUCE's loop on a thread of its own for a while (a host's idle call),
// where our code learnt that thread, and has given the loop back. The editor's timer
// learns this thread again: a cart chosen in the editor is then made here at once,
// ready for the next block, not left to the worker.
TEST_F (EditorFixture, TimerLearnsTheMessageThreadAgainOnceJucesLoopComesBack)
{
    // The processor is prepared at 48 kHz with 64-sample blocks before a cart is chosen for it.
    processor.prepareToPlay (48000.0, 64);
    auto* messageManager = juce::MessageManager::getInstance();

    // Another thread briefly makes itself JUCE's message thread and has MessageThread note it. The
    // thread is then joined, and this thread takes the role back.
    std::thread elsewhere ([messageManager]
    {
        messageManager->setCurrentThreadAsMessageThread();
        MessageThread::noteIfCurrent();
    });
    elsewhere.join();
    messageManager->setCurrentThreadAsMessageThread();

    // This tick on the reclaimed thread is what lets MessageThread learn this thread again.
    // Without it, the choice below would be judged against the joined thread.
    editor->timerCallback();

    const auto here = std::this_thread::get_id();
    std::atomic<bool> madeHere { false };
    // The observer may run on a worker thread, so the flag is atomic. It is set only for slot
    // index 2, made on this thread.
    processor.setCartsBeingMadeObserver ([&] (int slot, CartTypeId)
    {
        if (slot == 2 && std::this_thread::get_id() == here)
            madeHere = true;
    });

    // selectParam(2) is the third slot's choice. It gets the index of the last cart cache's type,
    // written inside a change gesture.
    auto& select = *processor.selectParam (2);
    select.beginChangeGesture();
    select = (int) processor.getCartIndexByType().at (processor.getCartCaches().back()->typeId);
    select.endChangeGesture();
    // The observer is removed before its captured locals go out of scope.
    processor.setCartsBeingMadeObserver (nullptr);

    EXPECT_TRUE (madeHere.load()) << "the choice was left to the worker";
}

// Each case gives SigFlow, SigFlow2, the solo before, and the solo after. A solo of 3 is lifted to
// 0 under Mid/Side with In Feedback, under L/R with Serial, and under Parallel with SigFlow2 2. It
// is kept under Serial with In Feedback and under Mid/Side with Parallel. Solos of slots 1 and 2
// are never touched in these cases.
TEST_F (EditorFixture, SoloOfSlotThreeIsLiftedWhereItWouldBeSilent)
{
    struct Case { float sigFlow, sigFlow2, soloBefore; int soloAfter; };

    // SigFlow: 0 Serial, 1 Mid/Side, 2 L/R, 3 Parallel; SigFlow2: 0 Serial, 1 In Feedback, 3 Parallel.
    const Case cases[] {
        { 1, 1, 3, 0 }, { 2, 0, 3, 0 }, { 3, 2, 3, 0 },
        { 0, 1, 3, 3 }, { 1, 3, 3, 3 }, { 1, 1, 2, 2 }, { 1, 1, 1, 1 },
    };

    for (const auto& c : cases)
    {
        // Cases run without a reset between them, but each sets all three parameters. The first
        // tick does the lift. The recorder is attached only for the second tick, which must send
        // nothing, so a lift happens once and does not repeat.
        applySettings (processor, { { "SigFlow", c.sigFlow }, { "SigFlow2", c.sigFlow2 }, { "Cart Solo", c.soloBefore } });
        editor->timerCallback();

        EditorTest::HostRecorder recorder (processor);
        editor->timerCallback();
        EXPECT_EQ (processor.cartSoloParam->get(), c.soloAfter) << c.sigFlow << " " << c.sigFlow2 << " " << c.soloBefore;
        EXPECT_TRUE (recorder.events.empty()) << "the first tick already lifted it";
    }

    // Here the recorder is attached before the lifting tick. The lift reaches the host as one full
    // gesture setting Cart Solo to 0.
    applySettings (processor, { { "SigFlow", 1.0f }, { "SigFlow2", 1.0f }, { "Cart Solo", 3.0f } });
    EditorTest::HostRecorder recorder (processor);
    editor->timerCallback();
    EXPECT_EQ (recorder.events, (Events { "begin Cart Solo", "Cart Solo = 0.00", "end Cart Solo" }));
}

TEST_F (EditorFixture, SoloOverlaysCoverEveryOtherSlot)
{
    // solo names the slot that stays uncovered, and 0 covers none. The picture is checked on every
    // overlay, even hidden ones. In these cases the mid/side picture appears only where SigFlow is
    // 1, SigFlow2 is 0 and slot 1 or 2 is soloed.
    struct Case { float sigFlow, sigFlow2, solo; bool covered[3]; const char* picture; };

    const Case cases[] {
        { 1, 0, 2, { true, false, true }, "cart_solo_overlay_midside_png" },
        { 0, 0, 2, { true, false, true }, "cart_solo_overlay_png" },
        { 1, 3, 3, { true, true, false }, "cart_solo_overlay_png" },
        { 1, 0, 1, { false, true, true }, "cart_solo_overlay_midside_png" },
        { 1, 0, 0, { false, false, false }, "cart_solo_overlay_png" },
    };

    for (const auto& c : cases)
    {
        applySettings (processor, { { "SigFlow", c.sigFlow }, { "SigFlow2", c.sigFlow2 }, { "Cart Solo", c.solo } });
        editor->timerCallback();

        for (int s = 0; s < 3; ++s)
        {
            // Overlay paths are "CartN/Cart Solo Overlay", with N counted from 1.
            auto& overlay = dynamic_cast<juce::ImageComponent&> (child ("Cart" + juce::String (s + 1) + "/Cart Solo Overlay"));
            EXPECT_EQ (overlay.isVisible(), c.covered[s]) << "solo " << c.solo << " slot " << s + 1;
            EXPECT_TRUE (EditorTest::samePicture (overlay.getImage(), c.picture)) << "solo " << c.solo << " slot " << s + 1;
        }
    }
}

TEST_F (EditorFixture, RestrictedSoloButtonOfSlotThreeShowsDisabledAndIgnoresClicks)
{
    // Slot 3 holds a cart under Mid/Side with Serial, the routing in which its solo is restricted.
    applySettings (processor, { { "c3", 3.0f }, { "SigFlow", 1.0f }, { "SigFlow2", 0.0f } });
    editor->timerCallback();

    auto& solo = dynamic_cast<GrelkImageButton&> (child ("Cart3/Cart Solo"));
    EXPECT_TRUE (EditorTest::samePicture (solo.getNormalImage(), "cart_solo_disabled_png"));
    EXPECT_TRUE (EditorTest::samePicture (solo.getDownImage(), "cart_solo_disabled_png"));

    {
        // The recorder and the mouse window are scoped, so they are gone before the routing
        // changes. The click on the greyed button reaches the host with nothing.
        EditorTest::HostRecorder recorder (processor);
        UiTest::MouseWindow window (*editor);
        window.click (EditorTest::clickPoint (*editor, solo));
        EXPECT_TRUE (recorder.events.empty());
    }

    // Back on Serial, the button regains its off and on pictures, and a click solos slot 3 through
    // a full gesture.
    setFromHost (processor, "SigFlow", 0.0f);
    editor->timerCallback();
    EXPECT_TRUE (EditorTest::samePicture (solo.getNormalImage(), "cart_solo_off_png"));
    EXPECT_TRUE (EditorTest::samePicture (solo.getDownImage(), "cart_solo_on_png"));

    EditorTest::HostRecorder recorder (processor);
    UiTest::MouseWindow window (*editor);
    window.click (EditorTest::clickPoint (*editor, solo));
    EXPECT_EQ (recorder.events, (Events { "begin Cart Solo", "Cart Solo = 3.00", "end Cart Solo" }));
}

TEST_F (EditorFixture, SlotPanelsFollowTheirCartBandsAndMacros)
{
    // Slot 2 is empty. Its band 1 is bypassed (2) and its band 2 is muted (1); these settings are
    // held for the toggle checks after the cart arrives.
    applySettings (processor, { { "c2", 0.0f }, { "Band11", 2.0f }, { "Band12", 1.0f } });
    editor->timerCallback();

    const char* const cartControls[] { "xo_cart_bypass_b0", "xo_cart_mute_b2", "Background", "Mini Label", "Mini Title",
                                       "ParamA Max Label", "ParamC Max Label", "Cart Eject", "Cart Solo" };

    for (auto* id : cartControls)
        EXPECT_FALSE (child (juce::String ("Cart2/") + id).isVisible()) << id;

    EXPECT_TRUE (child ("Cart2/Background No Cart").isVisible());

    // Once a cart is chosen, every control hidden above shows and the empty background hides. The
    // macro labels format 100, 99.99 and 0 through the same rule as macroValueText.
    applySettings (processor, { { "c2", 4.0f }, { "A2", 100.0f }, { "B2", 99.99f }, { "C2", 0.0f } });
    editor->timerCallback();

    for (auto* id : cartControls)
        EXPECT_TRUE (child (juce::String ("Cart2/") + id).isVisible()) << id;

    EXPECT_FALSE (child ("Cart2/Background No Cart").isVisible());

    auto text = [this] (const char* id) { return dynamic_cast<juce::Label&> (child (juce::String ("Cart2/") + id)).getText(); };
    EXPECT_EQ (text ("ParamA Max Label"), "100");
    EXPECT_EQ (text ("ParamB Max Label"), "100.0");
    EXPECT_EQ (text ("ParamC Max Label"), "0.0");
    EXPECT_EQ (text ("ParamA Name"), "THREAT") << "the macro names of DOOM CANNON";

    auto on = [this] (const char* id) { return dynamic_cast<juce::Button&> (child (juce::String ("Cart2/") + id)).getToggleState(); };
    // Band 1 shows bypass and band 2 shows mute, matching the settings applied before the cart was
    // chosen. Band 0 shows neither.
    EXPECT_TRUE (on ("xo_cart_bypass_b1"));
    EXPECT_FALSE (on ("xo_cart_mute_b1"));
    EXPECT_TRUE (on ("xo_cart_mute_b2"));
    EXPECT_FALSE (on ("xo_cart_bypass_b2"));
    EXPECT_FALSE (on ("xo_cart_bypass_b0"));
}

TEST_F (EditorFixture, PickerMarksFollowTheSlotsFromTheFirstTick)
{
    applySettings (processor, { { "c1", 3.0f }, { "c3", 4.0f } }); // DOOM CANNON in slots 1 and 3
    editor->timerCallback();

    // Expects 5 on the one tile used by the two slots and 0 on every other tile, right after the
    // first tick.
    for (const auto& tile : editor->cartSelect->tiles)
        EXPECT_EQ (tile->slotUsage, tile->getComponentID() == "DOOM CANNON" ? 5 : 0) << tile->getComponentID();
}

TEST (MacroValueText, OneDecimalExceptAtExactlyOneHundred)
{
    // Only exactly 100 drops the decimal. 99.99 and 99.96 round up to "100.0" with one decimal
    // kept, and 12.34 rounds to "12.3".
    const std::pair<float, const char*> cases[] {
        { 100.0f, "100" }, { 99.99f, "100.0" }, { 99.96f, "100.0" }, { 0.0f, "0.0" },
        { 5.0f, "5.0" }, { 50.0f, "50.0" }, { 12.34f, "12.3" },
    };

    for (const auto& [value, text] : cases)
        EXPECT_EQ (macroValueText (value), text) << value;
}

TEST_F (EditorFixture, EveryButtonWritesItsParameterInsideAGesture)
{
    // Slots 2 and 3 get carts, so their solo, band and eject buttons are live for the clicks
    // below.
    applySettings (processor, { { "c2", 2.0f }, { "c3", 5.0f } });
    editor->timerCallback();

    struct Case { const char* path; Events events; };

    // Cases run in order on one editor and build on each other. The second Mid/Side click finds
    // SigFlow already 1. The two slot-2 solo clicks go to 2 and back to 0. The first bypass click
    // on band 0 replaces its mute, and the second clears it.
    const Case cases[] {
        { "PreFilter Button", { "begin PreFilter", "PreFilter = 1.00", "end PreFilter" } },
        // The radio group switches the other button first, which writes too.
        { "HPF Button", { "begin FilterType", "FilterType = 1.00", "end FilterType", "begin FilterType", "end FilterType" } },
        { "LPF Button", { "begin FilterType", "end FilterType", "begin FilterType", "FilterType = 0.00", "end FilterType" } },
        { "Signal Flow Invert", { "begin SigFlowInvert", "SigFlowInvert = 1.00", "end SigFlowInvert" } },
        { "Signal Flow MidSide", { "begin SigFlow", "SigFlow = 1.00", "end SigFlow" } },
        { "Signal Flow MidSide", { "begin SigFlow", "end SigFlow" } }, // already there: nothing sent
        { "Signal Flow AandB", { "begin SigFlow", "SigFlow = 3.00", "end SigFlow" } },
        { "Signal Flow Feedback", { "begin SigFlow2", "SigFlow2 = 1.00", "end SigFlow2" } },
        { "Signal Flow Muted Bands", { "begin SigFlow2", "SigFlow2 = 2.00", "end SigFlow2" } },
        { "Cart2/Cart Solo", { "begin Cart Solo", "Cart Solo = 2.00", "end Cart Solo" } },
        { "Cart2/Cart Solo", { "begin Cart Solo", "Cart Solo = 0.00", "end Cart Solo" } },
        { "Cart1/xo_cart_mute_b0", { "begin Band00", "Band00 = 1.00", "end Band00" } },
        { "Cart1/xo_cart_bypass_b0", { "begin Band00", "Band00 = 2.00", "end Band00" } },
        { "Cart1/xo_cart_bypass_b0", { "begin Band00", "Band00 = 0.00", "end Band00" } },
        { "Cart3/Cart Eject", { "begin c3", "c3 = 0.00", "end c3" } },
    };

    UiTest::MouseWindow window (*editor);

    for (const auto& c : cases)
    {
        // A fresh recorder for each click keeps every case's events its own.
        EditorTest::HostRecorder recorder (processor);
        window.click (EditorTest::clickPoint (*editor, child (c.path)));
        EXPECT_EQ (recorder.events, c.events) << c.path;
    }

    // Toggles follow a click at once, with no timer tick in between.
    EXPECT_TRUE (dynamic_cast<juce::Button&> (child ("Signal Flow AandB")).getToggleState()) << "a click mirrors at once";
    EXPECT_FALSE (dynamic_cast<juce::Button&> (child ("Signal Flow MidSide")).getToggleState());
    EXPECT_FALSE (dynamic_cast<juce::Button&> (child ("Cart1/xo_cart_mute_b0")).getToggleState())
        << "bypass switched mute off";

    // Slot 3 is now empty: after the next tick its routing buttons take no clicks.
    editor->timerCallback();
    EditorTest::HostRecorder recorder (processor);
    // The eject left slot 3 empty. After the tick, a click on the Series routing button reaches
    // the host with nothing.
    window.click (EditorTest::clickPoint (*editor, child ("Signal Flow Series")));
    EXPECT_TRUE (recorder.events.empty());
}

// The preset button only shows and hides a panel. It is not a parameter, so two clicks send the
// host nothing.
TEST_F (EditorFixture, PresetButtonShowsAndHidesThePresetPanel)
{
    auto& button = dynamic_cast<juce::Button&> (child ("Preset Button"));
    EditorTest::HostRecorder recorder (processor);
    UiTest::MouseWindow window (*editor);

    window.click (EditorTest::clickPoint (*editor, button));
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (child ("Preset Manager").isVisible());
    window.click (EditorTest::clickPoint (*editor, button));
    EXPECT_FALSE (button.getToggleState());
    EXPECT_FALSE (child ("Preset Manager").isVisible());
    EXPECT_TRUE (recorder.events.empty());
}

//==============================================================================
namespace
{
    // Runs inside the modal loop of the menu that a right click opens: notes whether a
    // menu is open and presses the keys on it (none: dismiss it).
    struct MenuDriver
    {
        // The callback is posted when the driver is built. It runs only when the message loop next
        // dispatches, which in these tests is inside the modal loop of the menu the right click
        // opens. The lambda holds this, so the driver must outlive that dispatch.
        explicit MenuDriver (std::vector<juce::KeyPress> keysToPress) : keys (std::move (keysToPress))
        {
            juce::MessageManager::callAsync ([this]
            {
                // Index 0 is the topmost modal component, which is the open menu if there is one.
                auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);
                menuWasOpen = menu != nullptr;

                if (menu == nullptr)
                    return;

                // With no keys given, the menu is dismissed, so its modal loop ends and the right
                // click returns.
                if (keys.empty())
                    juce::PopupMenu::dismissAllActiveMenus();

                // Keys go straight to the menu's keyPressed, in the given order.
                for (const auto& key : keys)
                    menu->keyPressed (key);
            });
        }

        std::vector<juce::KeyPress> keys;
        bool menuWasOpen = false;
    };

    struct MenuEntry { int id; std::string text; bool enabled; };

    std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuEntry> entries;

        // The iterator searches recursively, so a submenu's items follow its own entry in the
        // list. Separators come out as "-".
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();
            entries.push_back ({ item.itemID, item.isSeparator ? "-" : item.text.toStdString(), item.isEnabled });
        }

        return entries;
    }
}

TEST_F (EditorFixture, ContextMenuOffersResetRandomiseHelpAndLinks)
{
    // Fourteen entries are expected. Id 0 marks both the separators and the submenu entry whose
    // items follow it. Entries 3, 4 and 5 are disabled, and Help sits at position 7.
    const auto entries = entriesOf (editor->createContextMenu());
    const std::vector<std::tuple<int, std::string, bool>> expected {
        { 1, "Reset All to Default", true }, { 2, "Fuck Me Up", true }, { 3, "Disable Pants Pooping", false },
        { 0, "-", true }, { 4, "Improve DSP Quality", false }, { 5, "Electrocute Dev", false }, { 0, "-", true },
        { 6, "Help", true }, { 0, "-", true }, { 0, "Software We Use", true },
        { 9, "Font 'Hack' from Source Foundry", true }, { 10, "JUCE", true }, { 11, "Intel IPP", true },
        { 12, "VST by Steinberg", true },
    };

    ASSERT_EQ (entries.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (entries[i].id, std::get<0> (expected[i])) << i;
        EXPECT_EQ (entries[i].text, std::get<1> (expected[i])) << i;
        EXPECT_EQ (entries[i].enabled, std::get<2> (expected[i])) << i;
    }

    setFromHost (processor, "Mix", 20.0f);
    // Choosing the reset entry returns Mix from 20 to its default of 100. Id 0, a dismissed menu,
    // changes nothing.
    editor->contextMenuItemChosen (1);
    EXPECT_EQ (processor.mixParam->get(), 100.0f);

    editor->contextMenuItemChosen (0);
    EXPECT_EQ (processor.mixParam->get(), 100.0f);
}

TEST_F (EditorFixture, RightClickOnANestedChildOpensTheMenuAndHelpTogglesTheHelp)
{
    {
        // The window and the driver are scoped, so the menu has closed before the help checks. The
        // click lands on a nested child, which must still reach the editor's menu.
        UiTest::MouseWindow window (*editor);

        // Down skips the three greyed items: Reset, Fuck Me Up, Help.
        MenuDriver driver ({ juce::KeyPress (juce::KeyPress::downKey), juce::KeyPress (juce::KeyPress::downKey),
                             juce::KeyPress (juce::KeyPress::downKey), juce::KeyPress (juce::KeyPress::returnKey) });
        window.rightClick (EditorTest::clickPoint (*editor, child ("Cart1/Mini Title")));
        EXPECT_TRUE (driver.menuWasOpen);
    }

    // The help state lives in the processor's instance storage. That is why a reopened editor
    // starts with the help shown and the Help entry reads "Close Help".
    EXPECT_TRUE (processor.getInstanceStorage()->helpShown);
    EXPECT_TRUE (editor->boringArea->isHelpShown());
    EXPECT_TRUE (child ("Help Panel").isVisible());

    const auto entries = entriesOf (editor->createContextMenu());
    EXPECT_EQ (entries[7].text, "Close Help");

    // A reopened editor starts with the help shown.
    closeEditor();
    openEditor();
    EXPECT_TRUE (editor->boringArea->isHelpShown());

    // Choosing 6, the Help entry's id, again toggles the help off, both in storage and in the
    // editor.
    editor->contextMenuItemChosen (6);
    EXPECT_FALSE (processor.getInstanceStorage()->helpShown);
    EXPECT_FALSE (editor->boringArea->isHelpShown());
}

TEST_F (EditorFixture, RightClickInATreeViewOpensNoMenu)
{
    // The tree sits at (0, 40) and is 200 by 200, so the click at (100, 140) lands inside it.
    juce::TreeView tree;
    tree.setBounds (0, 40, 200, 200);
    editor->addAndMakeVisible (tree);
    UiTest::MouseWindow window (*editor);

    MenuDriver driver ({});
    window.rightClick ({ 100.0f, 140.0f });
    // Runs the driver's posted callback. If the right click opened no modal menu, it finds none.
    UiTest::dispatchPendingMessages();
    EXPECT_FALSE (driver.menuWasOpen);

    // The tree is a local, so it is removed before it is destroyed, keeping the editor from
    // holding a pointer to a dead child.
    editor->removeChildComponent (&tree);
}

//==============================================================================
namespace
{
    // The name may hold a subpath such as "Bundle/inside.gmipreset". getChildFile follows it, and
    // the parent folder is created before writing.
    juce::File writeTemporary (const juce::String& name, const juce::String& text)
    {
        auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("wobblecrank-editor-tests")
                        .getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    // Decodes the resource as UTF-8 using its exact size, giving a juce::String to run replace on.
    juce::String embeddedText (const std::string& fileName)
    {
        const auto resource = getResource (fileName);
        return juce::String::fromUTF8 (resource.data, resource.size);
    }
}

TEST_F (EditorFixture, PresetDropOverlayShowsForPresetFilesAndFolders)
{
    auto& overlay = child ("Drag Preset");
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);

    // The extension is matched case-insensitively. A folder also shows the overlay, while a JSON
    // file and an empty path do not.
    const std::pair<juce::String, bool> cases[] {
        { folder.getChildFile ("mine.gmipreset").getFullPathName(), true },
        { folder.getChildFile ("MINE.GmiPreset").getFullPathName(), true },
        { folder.getFullPathName(), true },
        { folder.getChildFile ("layout.json").getFullPathName(), false },
        { {}, false },
    };

    for (const auto& [path, shows] : cases)
    {
        const juce::StringArray files { path };
        // Interest is claimed for every single-entry list, even the empty path. Only an empty list
        // is refused. The overlay alone tells preset drops apart.
        EXPECT_TRUE (editor->isInterestedInFileDrag (files));
        editor->fileDragEnter (files, 0, 0);
        EXPECT_EQ (overlay.isVisible(), shows) << path;
        editor->fileDragExit (files);
        EXPECT_FALSE (overlay.isVisible());
    }

    EXPECT_FALSE (editor->isInterestedInFileDrag ({}));

    editor->fileDragEnter ({ folder.getFullPathName() }, 0, 0);
    // The drop hides the overlay even when the dropped path does not exist.
    editor->filesDropped ({ folder.getChildFile ("no-such-file.txt").getFullPathName() }, 0, 0);
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (EditorFixture, DroppedDocumentsReachTheirReceivers)
{
    auto& storage = *processor.getInstanceStorage();
    const auto help = writeTemporary ("help.json", embeddedText ("help.json").replace ("MASTER - MIX", "THE MIX"));
    const auto layoutDocument = embeddedText ("layout.json").replace ("\"UI WIDTH\": 730", "\"UI WIDTH\": 800");
    ASSERT_TRUE (layoutDocument.contains ("\"UI WIDTH\": 800"));
    const auto layout = writeTemporary ("wider.json", layoutDocument);
    const auto neither = writeTemporary ("notes.txt", "{ \"FileType\": \"NOTES\" }");

    // The layout declines a HELP document, which the help panel then takes.
    editor->filesDropped ({ help.getFullPathName() }, 10, 10);
    EXPECT_EQ (storage.layoutFile, nullptr);
    ASSERT_NE (storage.helpFile, nullptr);
    EXPECT_EQ (storage.helpFile->path.string(), help.getFullPathName().toStdString());
    EXPECT_EQ (editor->helpPanel->entries.at ("sliderMix").title, "THE MIX");

    editor->filesDropped ({ layout.getFullPathName() }, 10, 10);
    ASSERT_NE (storage.layoutFile, nullptr);
    EXPECT_EQ (storage.layoutFile->path.string(), layout.getFullPathName().toStdString());
    // Width and height follow the dropped layout once it is parsed, and the help file kept earlier
    // stays in place.
    EXPECT_EQ (editor->getWidth(), 800) << "the layout's size, at the layout pass that follows the parse";
    EXPECT_EQ (editor->getHeight(), 757);
    EXPECT_EQ (storage.helpFile->path.string(), help.getFullPathName().toStdString());

    // A document neither receiver takes leaves both kept files as they were.
    editor->filesDropped ({ neither.getFullPathName() }, 10, 10);
    EXPECT_EQ (storage.layoutFile->path.string(), layout.getFullPathName().toStdString());
    EXPECT_EQ (storage.helpFile->path.string(), help.getFullPathName().toStdString());

    // Preset files and folders go to the preset import first; its LAYOUT-looking content
    // does not make the layout take the preset too.
    const auto user = PresetManager::getPresetsFolder().getChildFile ("User");
    const auto preset = writeTemporary ("Dropped.GMIPRESET", "{\"FileType\":\"PRESET\",\"Plugin\":\"Wobblecrank\",\"Data\":{}}");
    const auto folder = writeTemporary ("Bundle/inside.gmipreset", "{\"FileType\":\"PRESET\"}").getParentDirectory();
    // Compares the raw pointer, so even a reload of the same path would count as the layout taking
    // the preset.
    const auto layoutBefore = storage.layoutFile.get();

    editor->filesDropped ({ preset.getFullPathName() }, 10, 10);
    EXPECT_TRUE (user.getChildFile ("Imported/Dropped.GMIPRESET").existsAsFile());
    editor->filesDropped ({ folder.getFullPathName() }, 10, 10);
    EXPECT_TRUE (user.getChildFile ("Bundle/inside.gmipreset").existsAsFile());
    EXPECT_EQ (storage.layoutFile.get(), layoutBefore);
    EXPECT_EQ (storage.helpFile->path.string(), help.getFullPathName().toStdString());

    // The run's other editors share the User folder: its bundle without a plug-in name
    // would be told as not listed wherever one shows the list.
    user.getChildFile ("Bundle").deleteRecursively();
    user.getChildFile ("Imported/Dropped.GMIPRESET").deleteFile();
    help.getParentDirectory().deleteRecursively();
}

TEST_F (EditorFixture, HelpPanelGetsTheLayoutsRegionsAndThePickersHoverKeys)
{
    // "Cart Solo" of "Cart2" hovers at (7, 31, 28, 36) inside the panel at (301, 233).
    EXPECT_EQ (editor->helpPanel->hoverRegions.at ("Cart2-Cart Solo"), juce::Rectangle<int> (308, 264, 28, 36));
    EXPECT_EQ (editor->helpPanel->hoverRegions.at ("sliderMix"), juce::Rectangle<int> (633, 0, 97, 88));

    auto& tile = *editor->cartSelect->tiles.back();
    // A hover on a picker tile forces the help key to "Cart Select-" followed by the tile's id.
    // Ending the hover clears it to empty.
    tile.hoverText.emit (tile.getComponentID().toStdString());
    EXPECT_EQ (editor->helpPanel->forcedKey, "Cart Select-THE MONKEYS PAW");
    tile.hoverEnded.emit();
    EXPECT_EQ (editor->helpPanel->forcedKey, "");
}

//==============================================================================
TEST_F (EditorFixture, DraggingATileIntoASlotLoadsItsCart)
{
    UiTest::MouseWindow window (*editor);
    auto& tile = *editor->cartSelect->tiles[1];
    ASSERT_EQ (tile.getComponentID(), "DISCHARGE");

    // Pressing on the centre of the tile's picture starts the drag at once, before any move. The
    // drag description carries the tile's type as its "hash".
    const auto start = editor->getLocalPoint (tile.picture.get(), tile.picture->getLocalBounds().getCentre()).toFloat();
    window.press (start);
    ASSERT_TRUE (editor->isDragAndDropActive());
    EXPECT_EQ ((juce::int64) editor->getCurrentDragDescription().getProperty ("hash", 0), (juce::int64) tile.typeId);

    // A second request while dragging changes nothing.
    editor->startCartDrag (editor->cartSelect->tiles[5]->typeId);
    EXPECT_EQ ((juce::int64) editor->getCurrentDragDescription().getProperty ("hash", 0), (juce::int64) tile.typeId);

    const auto target = editor->getLocalPoint (&child ("Cart2"), juce::Point<int> (60, 100)).toFloat();
    // Two moves are made, a small one first and then one into slot 2's panel, whose highlight
    // shows while the pointer is over it.
    window.drag (start + juce::Point<float> (20.0f, 0.0f));
    window.drag (target);
    EXPECT_TRUE (editor->cartPanels[1]->dragHighlight);
    window.release (target);

    // Releasing sets the choice parameter of slot 2 (index 1) to 2 and clears the highlight.
    EXPECT_EQ (processor.selectParam (1)->getIndex(), 2);
    EXPECT_FALSE (editor->cartPanels[1]->dragHighlight);
}
