// The preset panel: layout of the list, openness and scroll across rescans, selection.

#include "PresetPanelTestSupport.h"
#include "support/LoadLevelStates.h"
#include "support/WaitFor.h"

using namespace PresetTestSupport;

namespace
{
    using Rows = std::vector<std::string>;

    // Differs from a default PluginState in mix, which the tests read back after a load to tell
    // which preset arrived. freq is set to the 20000 that the default preset text also carries.
    PluginState stateWithMix (float mix)
    {
        PluginState state;
        state.mix = mix;
        state.freq = 20000.0f;
        return state;
    }

    // Feeds mouse events to a component on the desktop through its peer, as the
    // windowing system would.
    class Mouse
    {
    public:
        // send dereferences getPeer(), so the component must stay on the desktop for as long as
        // the Mouse exists. The destructor takes it off again.
        explicit Mouse (juce::Component& c) : content (c)
        {
            content.addToDesktop (0);
            content.setVisible (true);
        }

        ~Mouse() { content.removeFromDesktop(); }

        // A press with the given button, then a release with no buttons at the same point, in the
        // component's own coordinates.
        void click (juce::Point<float> position, juce::ModifierKeys button)
        {
            send (position, button);
            send (position, {});
        }

    private:
        void send (juce::Point<float> position, juce::ModifierKeys buttons)
        {
            time += 1000;   // far apart: no double-clicks
            // The raw event goes through the peer, so hit-testing, selection and pop-up menus
            // follow the same path as real input.
            content.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                                 juce::MouseInputSource::defaultPressure,
                                                 juce::MouseInputSource::defaultOrientation, time);
        }

        juce::Component& content;
        juce::int64 time = juce::Time::currentTimeMillis();
    };

    // Closes any pop-up menu unanswered, from inside the menu's modal loop.
    struct MenuDismisser : private juce::Timer
    {
        MenuDismisser()  { startTimer (20); }
        ~MenuDismisser() override { stopTimer(); }

        // Counts only when a menu was actually open, so a test can check that one right click
        // opened exactly one menu.
        void timerCallback() override
        {
            if (juce::PopupMenu::dismissAllActiveMenus())
                ++menusDismissed;
        }

        int menusDismissed = 0;
    };

    // Presses keys on the first menu that opens, from inside its modal loop, notes whether
    // they closed it (an entry was chosen), then closes whatever is still open.
    struct MenuKeys : private juce::Timer
    {
        // Polling starts at construction, so the object must exist before the click that opens the
        // menu, whose modal loop then runs the timer.
        explicit MenuKeys (std::vector<juce::KeyPress> keysToPress) : keys (std::move (keysToPress)) { startTimer (20); }
        ~MenuKeys() override { stopTimer(); }

        void timerCallback() override
        {
            // Index 0 is the topmost modal component, which is the menu's window once one is open.
            // Ticks before that return and do nothing.
            auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);

            if (menu == nullptr)
                return;

            // Counted on each tick that finds a menu. Because the menu is dismissed at the end of
            // that tick, the same menu is not found again.
            ++menusOpened;

            for (const auto& key : keys)
                menu->keyPressed (key);

            // If the menu is still modal after the keys, no entry was chosen. The dismissal that
            // follows closes the menu either way, so the click that opened it can return.
            openAfterKeys = juce::ModalComponentManager::getInstance()->getModalComponent (0) != nullptr;
            juce::PopupMenu::dismissAllActiveMenus();
        }

        std::vector<juce::KeyPress> keys;
        int menusOpened = 0;
        bool openAfterKeys = false;
    };
}

// Adds a fixed set of presets and a way to find where a row lies on screen. Its tests click
// through a Mouse made on the manager, in the manager coordinates that centreOf returns.
class PresetPanelView : public PresetPanel
{
protected:
    // User: Bass (2 presets), Lead (1), Pads (1), then "a" at the top level.
    // Factory: a category Extra (1) besides the 41 installed presets.
    void makeTrees()
    {
        manager.refresh();   // installs the factory presets first
        // Removing the installed default leaves only the presets written below in the user tree.
        // The second refresh does not put it back, because the user tree then has presets.
        home.user().getChildFile ("$$-default-$$.gmipreset").deleteFile();
        // Mix values number the presets (Bass 11 and 12, Lead 21, Pads 31, the top-level a 41,
        // Extra's e1 51), so a loaded mix tells which preset loaded.
        writePreset (home.user().getChildFile ("Bass/b1.gmipreset"), stateWithMix (11.0f));
        writePreset (home.user().getChildFile ("Bass/b2.gmipreset"), stateWithMix (12.0f));
        writePreset (home.user().getChildFile ("Lead/l1.gmipreset"), stateWithMix (21.0f));
        writePreset (home.user().getChildFile ("Pads/p1.gmipreset"), stateWithMix (31.0f));
        writePreset (home.user().getChildFile ("a.gmipreset"), stateWithMix (41.0f));
        writePreset (home.factory().getChildFile ("Extra/e1.gmipreset"), stateWithMix (51.0f));
        manager.refresh();
    }

    // Returns the middle of the named row in the manager's coordinates. It looks for a preset with
    // that name first, then a category, and dispatches messages until one exists.
    juce::Point<float> centreOf (PresetTreeView& view, const std::string& name)
    {
        // Trees place their rows and make the rows' components asynchronously.
        WaitFor::everyPostedMessageDelivered();
        juce::TreeViewItem* item = nullptr;

        WaitFor::dispatchingUntil ([&]
        {
            item = findItem<PresetTreeItem> (view, name);

            if (item == nullptr)
                item = findItem<CategoryTreeItem> (view, name);

            return item != nullptr;
        });

        // (an open category's position spans its presets too)
        const auto area = item != nullptr ? item->getItemPosition (true).withHeight (item->getItemHeight()) : juce::Rectangle<int>();
        // getItemPosition(true) is relative to the tree component, so the point is mapped from the
        // tree into the manager. If no item is found, the result is the centre of an empty
        // rectangle at the origin.
        return manager.getLocalPoint (&view.getTree(), area.getCentre()).toFloat();
    }
};

TEST_F (PresetPanelView, ListStacksTitlesAndTreesAtTheirFullHeights)
{
    makeTrees();
    auto& list = manager.getList();

    // In a row listing, "-" marks a closed category and "+" an open one; presets appear by name
    // alone.
    EXPECT_EQ (rowsOf (userTree()), (Rows { "-Bass", "-Lead", "-Pads", "a" }));
    EXPECT_EQ (list.getWidth(), manager.getWidth());
    EXPECT_EQ (list.userTitle.getBounds(), juce::Rectangle<int> (0, 0, 262, 34));
    // Rows are 23 pixels high. The tree starts 5 pixels below the 34-pixel title and 5 in from the
    // left, and four closed rows give 4 * 23 = 92.
    EXPECT_EQ (userTree().getBounds(), juce::Rectangle<int> (5, 39, list.getWidth(), 4 * 23));
    EXPECT_EQ (list.factoryTitle.getBounds(), juce::Rectangle<int> (0, 39 + 92, 262, 34));
    // The factory title ends at 131 + 34 = 165, and the 5-pixel gap puts the tree at 170. Its 42
    // rows are the 41 installed presets plus the Extra category.
    EXPECT_EQ (factoryTree().getBounds(), juce::Rectangle<int> (5, 131 + 34 + 5, list.getWidth(), 42 * 23));
    // The list ends 10 pixels below the factory tree: 170 + 966 + 10 = 1146.
    EXPECT_EQ (list.getHeight(), 170 + 42 * 23 + 10);

    // Opening a category grows the list by a row per preset and keeps the scroll position.
    manager.getViewport().setViewPosition (0, 150);
    // Opening Bass adds b1 and b2, so the user tree goes from 4 rows to 6. Everything below it
    // moves down 2 * 23 = 46.
    findItem<CategoryTreeItem> (userTree(), "Bass")->setOpen (true);

    EXPECT_EQ (userTree().getHeight(), 6 * 23);
    EXPECT_EQ (list.factoryTitle.getY(), 39 + 6 * 23);
    EXPECT_EQ (list.getHeight(), 170 + 46 + 42 * 23 + 10);
    EXPECT_EQ (manager.getViewport().getViewPositionY(), 150);
}

TEST_F (PresetPanelView, OpennessAndScrollSurviveARescanSelectionDoesNot)
{
    makeTrees();
    findItem<CategoryTreeItem> (userTree(), "Bass")->setOpen (true);
    findItem<CategoryTreeItem> (userTree(), "Pads")->setOpen (true);
    findItem<CategoryTreeItem> (factoryTree(), "Extra")->setOpen (true);
    findItem<PresetTreeItem> (userTree(), "b2")->setSelected (true, true);
    manager.getViewport().setViewPosition (0, 200);

    writePreset (home.user().getChildFile ("Lead/l2.gmipreset"), stateWithMix (22.0f));
    // Adding l2 under Lead makes the rescan rebuild the trees. Lead was closed before and stays
    // closed.
    manager.refresh();

    // Seven rows: Bass open with two presets, Lead closed, Pads open with one, and a. The
    // selection on b2 is gone even though b2 still exists.
    EXPECT_EQ (rowsOf (userTree()), (Rows { "+Bass", "b1", "b2", "-Lead", "+Pads", "p1", "a" }));
    EXPECT_EQ (rowsOf (factoryTree())[0], "+Extra");
    EXPECT_EQ (manager.getViewport().getViewPositionY(), 200);
    EXPECT_EQ (userTree().getTree().getNumSelectedItems(), 0);
    EXPECT_EQ (userTree().getHeight(), 7 * 23);
}

TEST_F (PresetPanelView, ClickingPresetsLoadsEachOnceAndKeepsOneSelection)
{
    makeTrees();
    findItem<CategoryTreeItem> (userTree(), "Bass")->setOpen (true);

    // Records each path presetChosen sends, so a repeated or missing load shows up in the list.
    PathSpy chosen;
    manager.getList().presetChosen.connect (&chosen, &PathSpy::record);

    Mouse mouse (manager);
    const auto b1 = pathOf (home.user().getChildFile ("Bass/b1.gmipreset"));
    const auto e1 = pathOf (home.factory().getChildFile ("Extra/e1.gmipreset"));
    findItem<CategoryTreeItem> (factoryTree(), "Extra")->setOpen (true);

    mouse.click (centreOf (userTree(), "b1"), juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (chosen.paths, (std::vector<std::string> { b1 }));
    EXPECT_EQ (processorState().mix, 11.0f);

    mouse.click (centreOf (factoryTree(), "e1"), juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (chosen.paths, (std::vector<std::string> { b1, e1 }));
    EXPECT_EQ (processorState().mix, 51.0f);
    // Choosing e1 in the factory tree cleared the user tree's selection, leaving one selected row
    // across both trees.
    EXPECT_EQ (userTree().getTree().getNumSelectedItems(), 0);
    EXPECT_EQ (factoryTree().getTree().getNumSelectedItems(), 1);

    // A right click neither selects nor loads (its menu is dismissed unanswered).
    const auto b2 = centreOf (userTree(), "b2");
    // Created before the right click because it closes the menu from inside the click's handling.
    // One dismissal shows that exactly one menu opened.
    MenuDismisser dismisser;
    mouse.click (b2, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (dismisser.menusDismissed, 1);
    EXPECT_EQ (chosen.paths.size(), 2u);
    EXPECT_FALSE (findItem<PresetTreeItem> (userTree(), "b2")->isSelected());
    EXPECT_EQ (processorState().mix, 51.0f);

    // A click on a category toggles it.
    mouse.click (centreOf (userTree(), "Lead"), juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (findItem<CategoryTreeItem> (userTree(), "Lead")->isOpen());
    mouse.click (centreOf (userTree(), "Lead"), juce::ModifierKeys::leftButtonModifier);
    EXPECT_FALSE (findItem<CategoryTreeItem> (userTree(), "Lead")->isOpen());
    EXPECT_EQ (chosen.paths.size(), 2u);
}

TEST_F (PresetPanelView, UpdateToCurrentIsOfferedOnUserPresetsAndGreyedOnFactoryPresets)
{
    makeTrees();
    findItem<CategoryTreeItem> (userTree(), "Bass")->setOpen (true);
    findItem<CategoryTreeItem> (factoryTree(), "Extra")->setOpen (true);
    processor.mixParam->setValueNotifyingHost (0.77f);   // a state that no preset holds

    PathSpy userRequests, factoryRequests;
    userTree().updateRequested.connect (&userRequests, &PathSpy::record);
    factoryTree().updateRequested.connect (&factoryRequests, &PathSpy::record);
    Mouse mouse (manager);

    // One user preset and one factory preset. The entry must be enabled and take effect on the
    // first, and be greyed and out of reach on the second.
    const struct
    {
        bool factory;
        const char* name;
        juce::File file;
    } cases[] {
        { false, "b1", home.user().getChildFile ("Bass/b1.gmipreset") },
        { true, "e1", home.factory().getChildFile ("Extra/e1.gmipreset") },
    };

    for (const auto& c : cases)
    {
        auto& view = c.factory ? factoryTree() : userTree();
        // Builds the preset's menu without showing it, to check its first entry and whether that
        // entry is enabled.
        const auto menu = findItem<PresetTreeItem> (view, c.name)->createMenu();
        juce::PopupMenu::MenuItemIterator entries (menu);
        ASSERT_TRUE (entries.next());
        EXPECT_EQ (entries.getItem().text, "Update To Current");
        EXPECT_EQ (entries.getItem().isEnabled, ! c.factory) << c.name;

        // The keyboard reaches only entries that can be chosen: down, then return.
        const auto before = fileContent (c.file);
        // Made before the right click so its timer is running inside the menu's modal loop.
        MenuKeys keys ({ juce::KeyPress (juce::KeyPress::downKey), juce::KeyPress (juce::KeyPress::returnKey) });
        mouse.click (centreOf (view, c.name), juce::ModifierKeys::rightButtonModifier);

        EXPECT_EQ (keys.menusOpened, 1) << c.name;
        EXPECT_EQ (keys.openAfterKeys, c.factory) << c.name << ": nothing to choose on a factory preset";
        EXPECT_EQ (fileContent (c.file) != before, ! c.factory) << c.name;
    }

    // Only b1's update reached a tree's signal, and only once. The factory tree sent none, and no
    // failure was reported while writing.
    EXPECT_EQ (userRequests.paths, (std::vector<std::string> { pathOf (cases[0].file) }));
    EXPECT_TRUE (factoryRequests.paths.empty());
    EXPECT_TRUE (manager.failures.empty());
}

TEST_F (PresetPanelView, ArrowKeysOpenCategoriesAndLoadTheirFirstPreset)
{
    writePreset (home.user().getChildFile ("Bass/b1.gmipreset"), stateWithMix (11.0f));
    writePreset (home.user().getChildFile ("Bass/b2.gmipreset"), stateWithMix (12.0f));
    // An empty folder still lists as a category. Because the user presets lie only in sub-folders,
    // no default is added, so the rows hold no default preset.
    home.user().getChildFile ("Empty").createDirectory();
    writePreset (home.user().getChildFile ("Lead/l1.gmipreset"), stateWithMix (21.0f));
    manager.refresh();

    PathSpy chosen;
    manager.getList().presetChosen.connect (&chosen, &PathSpy::record);
    auto& tree = userTree().getTree();

    // Selecting a closed category opens it and moves the selection, and with it a load, on to its
    // first preset, b1.
    findItem<CategoryTreeItem> (userTree(), "Bass")->setSelected (true, true);   // as the keyboard does
    EXPECT_EQ (rowsOf (userTree()), (Rows { "+Bass", "b1", "b2", "-Empty", "-Lead" }));
    EXPECT_TRUE (findItem<PresetTreeItem> (userTree(), "b1")->isSelected());

    tree.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_TRUE (findItem<PresetTreeItem> (userTree(), "b2")->isSelected());

    // An empty category opens and the selection moves on to the next row: here another
    // closed category, which opens in turn.
    tree.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (rowsOf (userTree()), (Rows { "+Bass", "b1", "b2", "+Empty", "+Lead", "l1" }));
    EXPECT_TRUE (findItem<PresetTreeItem> (userTree(), "l1")->isSelected());

    const auto path = [this] (const char* relative) { return pathOf (home.user().getChildFile (relative)); };
    // Each preset the selection landed on loaded once: b1, b2 and l1, never the categories passed
    // through. l1's mix of 21 is the last state applied.
    EXPECT_EQ (chosen.paths, (std::vector<std::string> { path ("Bass/b1.gmipreset"), path ("Bass/b2.gmipreset"), path ("Lead/l1.gmipreset") }));
    EXPECT_EQ (processorState().mix, 21.0f);
    // Six rows: Bass, b1, b2, Empty, Lead and l1.
    EXPECT_EQ (userTree().getHeight(), 6 * 23);
}

TEST_F (PresetPanelView, ShowingThePanelRescans)
{
    manager.setVisible (false);
    // A hidden panel holds no scanned presets.
    EXPECT_TRUE (manager.getPresetCache().empty());

    manager.setVisible (true);
    // Becoming visible scans: the 41 factory presets and the user default give 42 entries.
    EXPECT_EQ (manager.getPresetCache().size(), 42u);

    // Closing the window only hides the panel.
    manager.userTriedToCloseWindow();
    EXPECT_FALSE (manager.isVisible());
}

TEST_F (PresetPanelView, PaintsRowsInTheirColours)
{
    makeTrees();
    findItem<CategoryTreeItem> (userTree(), "Bass")->setOpen (true);
    findItem<PresetTreeItem> (userTree(), "b2")->setSelected (true, true);
    // Waits for the trees' asynchronous layout so the snapshot shows the rows in place.
    WaitFor::everyPostedMessageDelivered();

    const auto snapshot = manager.createComponentSnapshot (manager.getLocalBounds(), true, 1.0f);
    // Reads the pixel at x in the tree's coordinates, one pixel below the top of the named row,
    // mapped into the manager's coordinates where the snapshot was taken.
    const auto rowColourAt = [&] (const std::string& name, int x)
    {
        auto* item = findItem<PresetTreeItem> (userTree(), name);
        const auto row = item->getItemPosition (true).withHeight (item->getItemHeight());
        const auto at = manager.getLocalPoint (&userTree().getTree(), juce::Point<int> (x, row.getY() + 1));
        return snapshot.getPixelAt (at.x, at.y);
    };

    // An unselected row is the panel's grey; the selected one carries the selection
    // picture from the tree's left edge on.
    EXPECT_EQ (rowColourAt ("b1", 2).getARGB(), juce::Colour (64, 64, 64).getARGB());
    EXPECT_NE (rowColourAt ("b2", 2).getARGB(), juce::Colour (64, 64, 64).getARGB());
}

// A preset chosen in the panel while audio plays (a click between two blocks) lands as
// a whole: in the 300 ms after it the output stays within 1 dB of the louder of the
// two states' steady peaks.
TEST_F (PresetPanelView, ChoosingAPresetWhileAudioPlaysStaysWithinADecibelOfTheLouderState)
{
    using namespace LoadLevel;

    // The processor's state before any preset loads; this is what plays up to the click.
    const auto plain = stateOf (processor);
    manager.refresh();
    writePreset (home.user().getChildFile ("Levels/loud.gmipreset"), LoadLevel::loudBehindLowGains());
    // The first refresh installs the factory presets. The preset written after it needs a second
    // scan before its Levels category appears.
    manager.refresh();
    findItem<CategoryTreeItem> (userTree(), "Levels")->setOpen (true);

    Mouse mouse (manager);
    const auto loudRow = centreOf (userTree(), "loud");

    Sine sine;
    playSteadily (processor, sine, plain);

    mouse.click (loudRow, juce::ModifierKeys::leftButtonModifier);
    // A mix of 25 shows the loud preset was applied by the click, before audio resumes.
    ASSERT_EQ (processorState().mix, 25.0f);
    const float peak = sine.play (processor, afterChangeSeconds);
    processor.releaseResources();

    // Gives aboveTheLouder fresh processors to measure each state's steady peak on, apart from the
    // processor under test.
    auto make = [] { return std::make_unique<WobblecrankAudioProcessor>(); };
    EXPECT_LE (aboveTheLouder (peak, make, plain, blockOf (loudBehindLowGains())), allowedDecibels)
        << "after the click " << decibels (peak) << " dBFS";
}
