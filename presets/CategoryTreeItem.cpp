/*
 * Draws and drives one category row of a preset tree view. A click with any button but the right
 * one toggles the row open or shut, and a right-button press keeps it from being selected. Being
 * selected while shut with no mouse button down opens it and emits selectedByKeyboard. Every
 * change of openness is passed on through opennessChanged.
 */
#include "presets/CategoryTreeItem.h"

namespace
{
    // The buttons of the event being handled, however it reached the window.
    juce::ModifierKeys mouseButtons()
    {
        return juce::Desktop::getInstance().getMainMouseSource().getCurrentModifiers();
    }
}

CategoryTreeItem::CategoryTreeItem (std::string categoryName)
    : name (std::move (categoryName))
{
    setDrawsInLeftMargin (true);
}

CategoryTreeItem::~CategoryTreeItem() = default;

void CategoryTreeItem::itemOpennessChanged (bool)
{
    opennessChanged.emit();
}

bool CategoryTreeItem::canBeSelected() const
{
    // Read from the main mouse source, so a right-button press leaves the selection as it was
    // whichever path the event took.
    return ! mouseButtons().isRightButtonDown();
}

void CategoryTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    g.fillAll (juce::Colour (64, 64, 64));
    // Yellow text while open, teal while shut.
    g.setColour (isOpen() ? juce::Colour (255, 255, 0) : juce::Colour (77, 238, 207));
    g.drawText (juce::String::fromUTF8 (name.c_str()), 5, 1, width - 25, height - 3, juce::Justification::left, true);

    if (isSelected())
    {
        g.setColour (juce::Colour (160, 160, 160).withAlpha ((juce::uint8) 77));
        g.fillRect (-5, 0, width, height);
    }
}

void CategoryTreeItem::itemClicked (const juce::MouseEvent& e)
{
    // The right button neither opens nor shuts the row.
    if (! e.mods.isRightButtonDown())
        setOpen (! isOpen());
}

void CategoryTreeItem::itemSelectionChanged (bool isNowSelected)
{
    // Reached with the arrow keys: open it and step on to its first preset.
    if (isNowSelected && ! isOpen() && ! mouseButtons().isAnyMouseButtonDown())
    {
        setOpen (true);
        selectedByKeyboard.emit();
    }
}
