#pragma once

#include "CartArt.h"

// The cart slot panels and everything drawn on or over them, and the routing buttons.
namespace Skin
{
    void paintSlotPanelImages (const ImageWriter& write);
    void paintRoutingImages (const ImageWriter& write);

    // Centres of the three macro knobs inside a slot panel.
    juce::Point<float> macroKnobCentre (int knob);
}
