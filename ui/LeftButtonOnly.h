#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

// A button that only the left mouse button presses. The right button (or a control-click
// on a Mac) asks for the window's menu; the library's buttons react to any button, so a
// right-click would also switch what the button controls.
template <typename ButtonType>
class LeftButtonOnly : public ButtonType
{
public:
    using ButtonType::ButtonType;

    void mouseDown (const juce::MouseEvent& event) override
    {
        leftPress = isLeftPress (event.mods);

        if (leftPress)
            ButtonType::mouseDown (event);
    }

    // The library's drag handling alone would put the button down, and the release then click it.
    void mouseDrag (const juce::MouseEvent& event) override
    {
        if (leftPress)
            ButtonType::mouseDrag (event);
    }

    void mouseUp (const juce::MouseEvent& event) override
    {
        if (std::exchange (leftPress, false))
        {
            ButtonType::mouseUp (event);
            return;
        }

        // A repaint during the other press may have shown the button down (the library asks
        // whether any mouse button is held): it comes back up without a click.
        if (this->isDown())
            this->setState (this->isMouseOver() ? juce::Button::buttonOver : juce::Button::buttonNormal);
    }

private:
    static bool isLeftPress (const juce::ModifierKeys& mods)
    {
        return mods.isLeftButtonDown() && ! mods.isRightButtonDown() && ! mods.isMiddleButtonDown() && ! mods.isPopupMenu();
    }

    bool leftPress = false;
};
