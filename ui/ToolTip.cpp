#include "ui/ToolTip.h"

ToolTip::ToolTip (std::shared_ptr<juce::Font> fontToUse)
    : font (std::move (fontToUse))
{
    setInterceptsMouseClicks (false, false);
}

ToolTip::~ToolTip() = default;

void ToolTip::setText (juce::String newText)
{
    if (newText == text)
        return;

    text = std::move (newText);
    repaint();
}

void ToolTip::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (57, 57, 57));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);

    g.setColour (juce::Colours::white);

    if (font != nullptr)
        g.setFont (*font);

    // A little above centre: the value sits on the box's visual middle, not its bounds'.
    g.drawText (text, 0, 3, getWidth(), (int) ((float) getHeight() - 7.0f), juce::Justification::centred, false);
}
