#pragma once

#include "ui/LeftButtonOnly.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

// Skinned toggle button: its pictures come from the embedded images by a base name, and
// it reacts only on the part of its hit box (in the parent's coordinates) that lies
// within its own bounds. Only the left mouse button presses it.
class GrelkImageButton : public LeftButtonOnly<juce::ImageButton>
{
public:
    GrelkImageButton (const std::string& name, const std::string& imageBase,
                      juce::Button::Listener* listener, bool swapImages);
    explicit GrelkImageButton (const juce::String& name);
    ~GrelkImageButton() override;

    // imageBase + "_on_png" and imageBase + "_off_png"; with swapImages the "_off"
    // picture shows at rest and the "_on" picture while pressed or toggled on.
    void loadImages (std::string imageBase, bool swapImages, bool resizeToImage);

    void setHitbox (int x, int y, int width, int height);
    bool hitTest (int x, int y) override;

    // A width below 1 means no hit box: the whole bounds react.
    juce::Rectangle<int> hitbox;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrelkImageButton)
};
