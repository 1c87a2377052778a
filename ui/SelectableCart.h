#pragma once

#include "engine/CartCache.h"
#include "util/Signals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>
#include <string>

// One tile of the cart picker: the kind's picture, a hover highlight, and a mark of the
// slots that hold the kind. Pressing the picture asks for a drag of the kind.
class SelectableCart : public juce::Component,
                       public juce::Button::Listener,
                       public juce::Timer
{
public:
    // The tile is as wide as its strip; the two sizes are not used.
    SelectableCart (int tileWidth, int tileHeight, std::shared_ptr<CartCache> record);
    ~SelectableCart() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback() override;
    void buttonClicked (juce::Button*) override {}

    // (type id, slot usage)
    Signals::Signal<void (std::size_t, unsigned int)> dragRequested;
    // The tile's component ID.
    Signals::Signal<void (std::string)> hoverText;
    Signals::Signal<void()> hoverEnded;

    CartTypeId typeId = 0;
    std::shared_ptr<juce::ImageButton> picture;

    // Bit k set when slot k + 1 holds this kind.
    int slotUsage = 0;
    bool hovered = false;
    juce::ImageComponent selectionOverlay;
    juce::ImageComponent hoverOverlay;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectableCart)
};
