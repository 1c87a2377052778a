#pragma once

#include "SkinStyle.h"

#include <vector>

// Pictures of the cart kinds: picker tiles, drag images, slot labels and titles,
// and the picker's slot and hover marks.
namespace Skin
{
    struct CartKind
    {
        const char* imageId;
        const char* displayName;
        juce::uint32 colour;
        int motif;
    };

    // The 13 effect carts and the placeholder, by image id.
    const std::vector<CartKind>& cartKinds();

    void paintCartImages (const ImageWriter& write);
    void paintPickerMarks (const ImageWriter& write);

    // Draws a cartridge into the area (used by the tiles, the drag images and the preview).
    void drawCartridge (juce::Graphics& g, juce::Rectangle<float> area, const CartKind& kind);
}
