#include "ui/WrappedAlertWindow.h"

namespace
{
    constexpr int iconWidth = 80;      // the library's room for the icon
    constexpr int textMargin = 20;     // on either side of the text

    std::vector<juce::Button*> buttonsOf (juce::Component& window)
    {
        std::vector<juce::Button*> found;

        for (auto* child : window.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                found.push_back (button);

        return found;
    }
}

WrappedAlertWindow::WrappedAlertWindow (const juce::String& title, const juce::String& messageText, juce::MessageBoxIconType iconType,
                                        juce::Component* centreOn, const juce::StringArray& buttonTexts)
    : juce::AlertWindow (title, messageText, iconType, centreOn),
      message (messageText.substring (0, 2048))   // as much as the library keeps
{
    const bool single = buttonTexts.size() == 1;

    for (int i = 0; i < buttonTexts.size() && i < 2; ++i)
        addButton (buttonTexts[i], single || i == 1 ? 0 : 1,
                   juce::KeyPress (i == 0 && ! single ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey),
                   juce::KeyPress (single ? juce::KeyPress::returnKey : 0));

    // The look-and-feel's own alert for the same text gives the size, the place and where
    // the buttons go; only the text is laid out anew.
    std::unique_ptr<juce::AlertWindow> model (getLookAndFeel().createAlertWindow (title, messageText, buttonTexts[0], buttonTexts[1], {}, iconType,
                                                                                  juce::jlimit (1, 2, buttonTexts.size()), centreOn));
    setBounds (model->getBounds());

    const auto ours = buttonsOf (*this);
    const auto theirs = buttonsOf (*model);

    for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
        ours[i]->setBounds (theirs[i]->getBounds());
}

juce::TextLayout WrappedAlertWindow::createTextLayout()
{
    auto& look = getLookAndFeel();
    const bool hasIcon = getAlertType() != juce::MessageBoxIconType::NoIcon;

    juce::AttributedString content;
    content.append (getName(), look.getAlertWindowTitleFont());

    if (message.isNotEmpty())
        content.append ("\n\n" + message, look.getAlertWindowMessageFont());

    content.setColour (findColour (textColourId));
    content.setJustification (hasIcon ? juce::Justification::topLeft : juce::Justification::centredTop);

    juce::TextLayout layout;
    layout.createLayout (content, (float) (getWidth() - (hasIcon ? iconWidth : 0) - 2 * textMargin));
    return layout;
}

void WrappedAlertWindow::paint (juce::Graphics& g)
{
    auto layout = createTextLayout();
    getLookAndFeel().drawAlertBox (g, *this, getLocalBounds().reduced (textMargin / 2), layout);
}
