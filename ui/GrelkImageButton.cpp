/*
 * Skinned toggle button. The named constructor loads its pictures, registers the listener, makes
 * clicks toggle it and sets the component ID. The bare constructor leaves pictures for a later
 * loadImages. hitTest first honours setInterceptsMouseClicks, then tests either the hit box in
 * parent coordinates or the button's own bounds.
 */
#include "ui/GrelkImageButton.h"

#include "ui/ResourceRegistry.h"

GrelkImageButton::GrelkImageButton (const std::string& name, const std::string& imageBase,
                                    juce::Button::Listener* listener, bool swapImages)
    : LeftButtonOnly<juce::ImageButton> (juce::String (name))
{
    // resizeToImage is true, so the button takes the size of its picture.
    loadImages (imageBase, swapImages, true);
    setWantsKeyboardFocus (false);

    if (listener != nullptr)
        addListener (listener);

    setClickingTogglesState (true);
    // The ID equals the name, so lookups by component ID, such as the help panel's, find the
    // button by that name.
    setComponentID (juce::String (name));
}

GrelkImageButton::GrelkImageButton (const juce::String& name)
    : LeftButtonOnly<juce::ImageButton> (name)
{
}

GrelkImageButton::~GrelkImageButton() = default;

void GrelkImageButton::loadImages (std::string imageBase, bool swapImages, bool resizeToImage)
{
    auto on = getImageByResourceName (imageBase + "_on_png");
    auto off = getImageByResourceName (imageBase + "_off_png");

    if (swapImages)
        std::swap (on, off);

    const auto noTint = juce::Colours::transparentWhite;
    // The "on" picture is used both at rest and under hover, and the "off" picture while down or
    // toggled on. No picture is rescaled when the button is resized later.
    setImages (resizeToImage, false, true,
               on, 1.0f, noTint,
               on, 1.0f, noTint,
               off, 1.0f, noTint,
               0.0f);
}

void GrelkImageButton::setHitbox (int x, int y, int width, int height)
{
    hitbox = { x, y, width, height };
}

bool GrelkImageButton::hitTest (int x, int y)
{
    // Overriding the hit test would otherwise bypass setInterceptsMouseClicks.
    bool takesClicks = true, childrenTakeClicks = true;
    getInterceptsMouseClicks (takesClicks, childrenTakeClicks);

    if (! takesClicks)
        return false;

    if (hitbox.getWidth() >= 1)
    {
        // In the parent's coordinates; 64-bit so that no skin value can overflow.
        const auto px = (juce::int64) x + getX();
        const auto py = (juce::int64) y + getY();

        // Example: hit box (100, 50, 20, 10), button at x = 90, click at local x = 15 gives px =
        // 105, which lies inside [100, 120).
        return hitbox.getX() <= px && px < (juce::int64) hitbox.getX() + hitbox.getWidth()
            && hitbox.getY() <= py && py < (juce::int64) hitbox.getY() + hitbox.getHeight();
    }

    // Without a hit box, any point inside the button's own size counts.
    return 0 <= x && x < getWidth() && 0 <= y && y < getHeight();
}
