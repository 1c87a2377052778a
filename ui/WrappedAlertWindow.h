#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An alert window that looks and sits as the library's own, with its text wrapped line by
// line at the window's full width. The library's layout tries narrower widths and, in
// JUCE 7.0.5, keeps the one whose last two lines differ most in length: next to a long
// path, which cannot break, a word then stands on a line of its own.
class WrappedAlertWindow : public juce::AlertWindow
{
public:
    // buttonTexts: the first answers 1 (or 0 when it is the only one) and takes the return key,
    // the second answers 0 and takes escape. Placed and sized as the library's own alert
    // with that text; centreOn, if any, is the component it is centred on.
    WrappedAlertWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType iconType,
                        juce::Component* centreOn, const juce::StringArray& buttonTexts);

    // The title, then the message, as painted.
    juce::TextLayout createTextLayout();

    void paint (juce::Graphics&) override;

private:
    juce::String message;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrappedAlertWindow)
};
