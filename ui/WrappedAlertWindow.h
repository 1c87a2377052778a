#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An alert window that looks as the library's own but is sized for the window it belongs
// to. The library's alert may be 70 % of the screen wide, wider than the editor, and
// neither breaks a path that is wider than its text nor wraps the text the way it measured
// the window's height for, which leaves an empty band under the text.
//
// Here the text is wrapped line by line at the window's width; a word wider than a line
// (a path) is broken after its folder separators, so every line fits. The window is no
// wider than the component it is centred on, and just tall enough for its text.
class WrappedAlertWindow : public juce::AlertWindow
{
public:
    // buttonTexts: the first answers 1 (or 0 when it is the only one) and takes the return key,
    // the second answers 0 and takes escape. centreOn, if any, is the component it is
    // centred on and fits in across.
    WrappedAlertWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType iconType,
                        juce::Component* centreOn, const juce::StringArray& buttonTexts);

    // The title, then the message with its long words broken, as laid out and painted.
    juce::String getShownText() const;
    juce::TextLayout createTextLayout();

    void paint (juce::Graphics&) override;

    // The text with every word wider than width broken into lines that fit: after a "/" or
    // "\" where it can, else between characters.
    static juce::String breakLongWords (const juce::String& text, const juce::Font& font, float width);

private:
    juce::TextLayout layoutAt (const juce::String& shownMessage, float width);
    void placeButtons();

    juce::String message, shownMessage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrappedAlertWindow)
};
