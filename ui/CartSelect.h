#pragma once

#include "engine/CartCache.h"
#include "ui/SelectableCart.h"
#include "util/Signals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The cart picker: a vertical strip of tiles, one per loadable cart kind, shown in the
// editor's viewport. It draws nothing itself and forwards its tiles' requests.
class CartSelect : public juce::Component,
                   public Signals::Trackable
{
public:
    // Tiles are as wide as the strip; tileWidth is not used.
    CartSelect (int tileWidth, int tileHeight, int tileSpacing);
    ~CartSelect() override;

    // Adds a tile for the record; the caller lays the strip out with updateSize().
    void addCart (std::shared_ptr<CartCache> record);
    void updateSize();

    // Marks on every tile which of the count slots hold its kind (bit k for ids[k]).
    void setSlotUsage (const CartTypeId* ids, unsigned int count);

    // A tile asks for a drag of its kind.
    Signals::Signal<void (std::size_t)> dragRequested;
    // "<strip ID>-<tile ID>": the help key of the tile under the pointer.
    Signals::Signal<void (std::string)> hoverText;
    Signals::Signal<void()> hoverEnded;

    int tileHeight;
    int tileSpacing;
    std::vector<std::shared_ptr<SelectableCart>> tiles;

private:
    void forwardDragRequest (std::size_t typeId, unsigned int slotUsage);
    void forwardHoverText (std::string tileId);
    void forwardHoverEnded();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CartSelect)
};
