#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A button that only the left mouse button presses. The right button (or a control-click
// on a Mac) asks for the window's menu; the library's buttons react to any button, so a
// right-click would also switch what the button controls.
//
// The library puts a button down wherever it asks whether a mouse button is held over it:
// on the press and on every drag, and when the button takes the keyboard focus (which a
// press of any mouse button gives it), is shown or enabled. Any of these during a press of
// another button would draw it pressed and make the release a click. So the button never
// goes down while another button's press holds it: it stays up, and nothing is clicked.
template <typename ButtonType>
class LeftButtonOnly : public ButtonType
{
public:
    using ButtonType::ButtonType;

protected:
    void buttonStateChanged() override
    {
        ButtonType::buttonStateChanged();

        if (this->isDown() && heldByAnotherButton())
            this->setState (this->isMouseOver() ? juce::Button::buttonOver : juce::Button::buttonNormal);
    }

private:
    static bool isLeftPress (const juce::ModifierKeys& mods)
    {
        return mods.isLeftButtonDown() && ! mods.isRightButtonDown() && ! mods.isMiddleButtonDown() && ! mods.isPopupMenu();
    }

    bool heldByAnotherButton() const
    {
        for (const auto& source : juce::Desktop::getInstance().getMouseSources())
            if (source.isDragging() && source.getComponentUnderMouse() == this && ! isLeftPress (source.getCurrentModifiers()))
                return true;

        return false;
    }
};
