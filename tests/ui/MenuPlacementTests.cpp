// Where the menus that a click opens lie: beside the pointer wherever it is on the screen,
// even where the screen's edges push a menu back, so that no press that could make a
// double-click with the opening one (within 8 pixels) lands on a menu.

#include "EditorTestSupport.h"

#include "presets/PresetTreeItem.h"
#include "ui/MenuPlacement.h"

#include <gtest/gtest.h>

using EditorTest::EditorFixture;

namespace
{
    // The screen area of the menu shown for that pointer position.
    juce::Rectangle<int> menuArea (juce::PopupMenu menu, juce::Point<int> pointer)
    {
        menu.showMenuAsync (menuBesidePointer (pointer));
        auto* window = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        const auto area = window != nullptr ? window->getScreenBounds() : juce::Rectangle<int>();
        juce::PopupMenu::dismissAllActiveMenus();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return area;
    }

    // Corners, edges, the middle and both sides of the middle line of the main display.
    std::vector<juce::Point<int>> pointerPositions()
    {
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        std::vector<juce::Point<int>> positions;

        for (const int x : { screen.getX(), screen.getX() + 5, screen.getCentreX() - 1, screen.getCentreX(),
                             screen.getCentreX() + 1, screen.getRight() - 6, screen.getRight() - 1 })
            for (const int y : { screen.getY(), screen.getY() + 5, screen.getCentreY(), screen.getBottom() - 6, screen.getBottom() - 1 })
                positions.push_back ({ x, y });

        return positions;
    }
}

TEST_F (EditorFixture, MenusOpenBesideThePointerAnywhereOnTheScreen)
{
    PresetTreeItem preset ("Mine", "/nowhere/Mine.gmipreset", true);

    const std::vector<std::pair<const char*, juce::PopupMenu>> menus {
        { "editor", editor->createContextMenu() },
        { "cart", editor->cartPanels[1]->createCartMenu() },   // the tallest
        { "preset", preset.createMenu() },
    };

    for (const auto& [name, menu] : menus)
    {
        for (const auto pointer : pointerPositions())
        {
            const auto area = menuArea (menu, pointer);
            const juce::Rectangle<int> doubleClickReach (pointer.x - 7, pointer.y - 7, 15, 15);

            ASSERT_FALSE (area.isEmpty()) << name;
            EXPECT_FALSE (area.intersects (doubleClickReach)) << name << " menu at " << area.toString() << " for the pointer at " << pointer.toString();
            // Next to the pointer: level with it (the library keeps a menu 6 pixels off the
            // bottom edge), no farther to the side than needed.
            EXPECT_TRUE (area.getY() <= pointer.y + 2 && pointer.y <= area.getBottom() + 6)
                << name << " menu at " << area.toString() << " for the pointer at " << pointer.toString();
            EXPECT_LE (std::min (std::abs (area.getX() - pointer.x), std::abs (area.getRight() - pointer.x)), 8)
                << name << " menu at " << area.toString() << " for the pointer at " << pointer.toString();
        }
    }
}
