/*
 * Holds one SelectableCart tile per cart record, stacks the tiles vertically, and relays each
 * tile's drag and hover signals through its own signals, putting its component ID in front of
 * hover keys. After addCart, updateSize must run to size the strip and place the tiles.
 * setSlotUsage refreshes each tile's slot bit mask.
 */
#include "ui/CartSelect.h"

CartSelect::CartSelect (int, int tileHeightToUse, int tileSpacingToUse)
    : tileHeight (tileHeightToUse),
      tileSpacing (tileSpacingToUse)
{
    setWantsKeyboardFocus (true);
}

CartSelect::~CartSelect() = default;

void CartSelect::addCart (std::shared_ptr<CartCache> record)
{
    auto tile = std::make_shared<SelectableCart> (0, tileHeight, record);
    tile->dragRequested.connect (this, &CartSelect::forwardDragRequest);
    tile->hoverText.connect (this, &CartSelect::forwardHoverText);
    tile->hoverEnded.connect (this, &CartSelect::forwardHoverEnded);
    tile->setComponentID (juce::String (record->displayName));
    addAndMakeVisible (*tile);
    tiles.push_back (std::move (tile));
}

void CartSelect::updateSize()
{
    const auto pitch = tileHeight + tileSpacing;
    // The height is one spacing above the first tile plus one pitch per tile: three 40-pixel tiles
    // with spacing 4 give 4 + 44·3 = 136.
    setBounds (0, 0, getWidth(), tileSpacing + pitch * (int) tiles.size());

    for (size_t j = 0; j < tiles.size(); ++j)
        tiles[j]->setBounds (0, tileSpacing + (int) j * pitch, getWidth(), tileHeight);
}

void CartSelect::setSlotUsage (const CartTypeId* ids, unsigned int count)
{
    for (auto& tile : tiles)
    {
        unsigned int bits = 0, mask = 1;

        for (unsigned int k = 0; k < count; ++k)
        {
            if (ids[k] == tile->typeId)
                bits |= mask;

            // The mask rotates left, so ids[32] lands on bit 0 again.
            mask = (mask << 1) | (mask >> 31);
        }

        tile->slotUsage = (int) bits;
        tile->repaint();
    }
}

void CartSelect::forwardDragRequest (std::size_t typeId, unsigned int)
{
    dragRequested.emit (typeId);
}

void CartSelect::forwardHoverText (std::string tileId)
{
    hoverText.emit (getComponentID().toStdString() + "-" + tileId);
}

void CartSelect::forwardHoverEnded()
{
    hoverEnded.emit();
}
