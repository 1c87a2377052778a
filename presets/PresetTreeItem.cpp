#include "presets/PresetTreeItem.h"

#include "ui/MenuPlacement.h"

#include "BinaryData.h"

namespace
{
    // The buttons of the event being handled, however it reached the window.
    juce::ModifierKeys mouseButtons()
    {
        return juce::Desktop::getInstance().getMainMouseSource().getCurrentModifiers();
    }

    // Made on first use: fonts cannot be built while the library is being loaded, before
    // the windowing system is up.
    const juce::Font& hackRegularFont()
    {
        static const juce::Font font (juce::Typeface::createSystemTypefaceFor (BinaryData::HackRegular_ttf,
                                                                               (size_t) BinaryData::HackRegular_ttfSize));
        return font;
    }
}

PresetTreeItem::PresetTreeItem (std::string itemName, std::string itemPath, bool canBeUpdated)
    : name (std::move (itemName)),
      path (std::move (itemPath)),
      updatable (canBeUpdated),
      selectionImage (juce::ImageCache::getFromMemory (BinaryData::preset_selection_png, BinaryData::preset_selection_pngSize))
{
    setDrawsInLeftMargin (true);
}

PresetTreeItem::~PresetTreeItem() = default;

bool PresetTreeItem::canBeSelected() const
{
    // A right click must neither select nor load.
    return ! mouseButtons().isRightButtonDown();
}

void PresetTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    g.fillAll (juce::Colour (64, 64, 64));

    if (isSelected())
    {
        // The highlight starts at the tree's left edge, whatever the item's indent.
        g.drawImageAt (selectionImage, -getItemPosition (true).getX(), 0);
    }

    g.setColour (isSelected() ? juce::Colours::black : juce::Colour (77, 238, 207));
    g.setFont (hackRegularFont());
    g.drawText (juce::String::fromUTF8 (name.c_str()), 5, 1, width - 25, height - 3, juce::Justification::left, true);
}

juce::PopupMenu PresetTreeItem::createMenu() const
{
    // Shown greyed where nothing would happen, so that nobody takes it for done.
    juce::PopupMenu menu;
    menu.addItem (1, "Update To Current", updatable);
    menu.addSeparator();
    return menu;
}

void PresetTreeItem::showMenu (juce::Point<int> screenPosition)
{
    const std::weak_ptr<const bool> alive = lifetime;
    const int result = createMenu().showMenu (menuBesidePointer (screenPosition));

    if (result == 1 && ! alive.expired())
        updateRequested.emit (path);
}

void PresetTreeItem::itemSelectionChanged (bool isNowSelected)
{
    if (isNowSelected)
        presetChosen.emit (path);
}
