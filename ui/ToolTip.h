#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The small value box that the help panel shows beside a main knob. It never takes
// mouse clicks, so the knob under it stays usable.
class ToolTip : public juce::Component
{
public:
    // The font is the help panel's, shared by every box so that a new help document
    // resizes them all at once.
    explicit ToolTip (std::shared_ptr<juce::Font> font);
    ~ToolTip() override;

    // Repaints only when the text changes.
    void setText (juce::String newText);

    void paint (juce::Graphics&) override;

    std::shared_ptr<juce::Font> font;
    juce::String text;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToolTip)
};
