#pragma once

#include "carts/HardCart.h"

#include <juce_graphics/juce_graphics.h>

#include <string>

// The registry's record of one cart kind: what the picker and drags show.
struct CartCache
{
    juce::Image image;
    juce::Image dragImage;
    std::string displayName;
    CartTypeId typeId = 0;
};
