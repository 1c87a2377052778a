/*
 * Builds one picker tile: a picture button for the kind, plus a hover overlay and a slot-usage
 * overlay, both placed 24 pixels down. Presses on the picture reach the tile through a mouse
 * listener and emit dragRequested with the kind and its slot mask. Entering and leaving the tile
 * emit the hover signals. A timer every 62 ms reads the pointer and slotUsage, which the owner
 * sets, and shows or hides the two overlays to match.
 */
#include "ui/SelectableCart.h"

#include "BinaryData.h"

#include <array>

namespace
{
    juce::Image decode (const char* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    }

    // Indexed by the slot-usage mask; decoded once for every tile of the program.
    const juce::Image& slotUsageImage (int usage)
    {
        // Decoded on the first call. Entry 0 is a null image because a zero mask shows no overlay.
        // Example: slots 1 and 3 give mask 5, which selects the c1_c3 image.
        static const std::array<juce::Image, 8> images {
            juce::Image(),
            decode (BinaryData::c1_listselection_png, BinaryData::c1_listselection_pngSize),
            decode (BinaryData::c2_listselection_png, BinaryData::c2_listselection_pngSize),
            decode (BinaryData::c1_c2_listselection_png, BinaryData::c1_c2_listselection_pngSize),
            decode (BinaryData::c3_listselection_png, BinaryData::c3_listselection_pngSize),
            decode (BinaryData::c1_c3_listselection_png, BinaryData::c1_c3_listselection_pngSize),
            decode (BinaryData::c2_c3_listselection_png, BinaryData::c2_c3_listselection_pngSize),
            decode (BinaryData::c1_c2_c3_listselection_png, BinaryData::c1_c2_c3_listselection_pngSize),
        };

        // Masking with 7 keeps any value inside the eight entries.
        return images[(size_t) (usage & 7)];
    }

    constexpr int overlayTop = 24;
    constexpr int pictureLeft = 25;
}

SelectableCart::SelectableCart (int, int, std::shared_ptr<CartCache> record)
    : typeId (record->typeId)
{
    const auto hoverImage = decode (BinaryData::cartlist_hover_png, BinaryData::cartlist_hover_pngSize);
    hoverOverlay.setImage (hoverImage);
    hoverOverlay.setBounds (hoverImage.getBounds().withY (overlayTop));

    const auto selectionImage = decode (BinaryData::c1_listselection_png, BinaryData::c1_listselection_pngSize);
    selectionOverlay.setImage (selectionImage);
    selectionOverlay.setBounds (selectionImage.getBounds().withY (overlayTop));
    // Starts hidden with the slot-1 picture; the timer replaces the picture once the mask is
    // nonzero.
    selectionOverlay.setVisible (false);

    addChildComponent (hoverOverlay);
    addChildComponent (selectionOverlay);

    const auto noTint = juce::Colours::transparentWhite;
    picture = std::make_shared<juce::ImageButton> (juce::String());
    // The same untinted picture is used for normal, over and down, so pressing it changes nothing
    // visible.
    picture->setImages (false, true, true,
                        record->image, 1.0f, noTint,
                        record->image, 1.0f, noTint,
                        record->image, 1.0f, noTint,
                        0.0f);
    picture->setBounds (pictureLeft, 0, record->image.getWidth(), record->image.getHeight());
    picture->addListener (this);
    // With true, the tile also hears the picture's own mouse events; this is how mouseDown sees
    // presses whose eventComponent is the picture.
    picture->addMouseListener (this, true);
    addAndMakeVisible (*picture);

    startTimer (62);
}

SelectableCart::~SelectableCart()
{
    stopTimer();
    picture->removeMouseListener (this);
}

void SelectableCart::mouseEnter (const juce::MouseEvent&)
{
    hoverText.emit (getComponentID().toStdString());
}

void SelectableCart::mouseExit (const juce::MouseEvent&)
{
    hoverEnded.emit();
}

void SelectableCart::mouseDown (const juce::MouseEvent& event)
{
    // Only left presses on the picture itself start a drag, not presses on the overlays or the
    // tile's margin.
    if (event.mods.isLeftButtonDown() && event.eventComponent == picture.get())
        dragRequested.emit ((std::size_t) typeId, (unsigned int) slotUsage);
}

void SelectableCart::timerCallback()
{
    const bool over = isMouseOver (true);

    if (over && ! hovered)
        hovered = true;
    else if (! over && hovered)
        hovered = false;

    hoverOverlay.setVisible (hovered);

    // A zero mask keeps the last image, and the line below hides it.
    if (slotUsage != 0)
        selectionOverlay.setImage (slotUsageImage (slotUsage));

    selectionOverlay.setVisible (slotUsage > 0);
}
