#include "ui/WrappedAlertWindow.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
    // The library's own measures: room for the icon, the margin either side of the text,
    // the gap between buttons, the narrowest alert, where its text starts.
    constexpr int iconWidth = 80;
    constexpr int textMargin = 20;
    constexpr int buttonGap = 16;
    constexpr int narrowest = 350;
    constexpr int textTop = 30;

    // Left free on either side of the component that the window is centred on.
    constexpr int insideEdge = 10;

    juce::Rectangle<int> screenArea (juce::Component* centreOn)
    {
        if (centreOn != nullptr)
            return centreOn->getParentMonitorArea();

        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            return display->userArea;

        return { 0, 0, 1024, 768 };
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

    auto& look = getLookAndFeel();
    const auto font = look.getAlertWindowMessageFont();
    const int iconSpace = getAlertType() != juce::MessageBoxIconType::NoIcon ? iconWidth : 0;
    const auto screen = screenArea (centreOn);

    // In the order given (the library stacks each new one at the back).
    std::vector<juce::Component*> buttons;

    for (int i = 0; i < buttonTexts.size() && i < 2; ++i)
        for (auto* child : getChildren())
            if (dynamic_cast<juce::Button*> (child) != nullptr && child->getName() == buttonTexts[i])
                buttons.push_back (child);

    int buttonsWidth = 40;

    for (auto* button : buttons)
        buttonsWidth += buttonGap + button->getWidth();

    // As wide as the library would make it, but never wider than the component it belongs to.
    int widest = (int) (0.7f * (float) screen.getWidth());

    if (centreOn != nullptr)
        widest = juce::jmin (widest, centreOn->getWidth() - 2 * insideEdge);

    widest = juce::jmax (widest, buttonsWidth);
    const auto widestText = (float) (widest - iconSpace - 2 * textMargin);

    // The library's line length for a text of this size, within that.
    const auto textLength = juce::jmax (font.getStringWidthFloat (message), font.getStringWidthFloat (title));
    const auto lineLength = juce::jmin (300.0f + 2.0f * std::sqrt (font.getHeight() * textLength), widestText);

    shownMessage = breakLongWords (message, font, lineLength);

    const auto needed = (int) std::ceil (layoutAt (shownMessage, lineLength).getWidth()) + iconSpace + 2 * textMargin;
    const auto width = juce::jmin (widest, juce::jmax (narrowest, buttonsWidth, needed));

    // Just tall enough: the library's measure, for the text as it is laid out at this width,
    // with the buttons below the text.
    const auto textHeight = (int) std::ceil (layoutAt (shownMessage, (float) (width - iconSpace - 2 * textMargin)).getHeight());
    const auto buttonHeight = look.getAlertWindowButtonHeight();
    auto height = juce::jmax (16 + 24 + textHeight + 20 + buttonHeight,
                              (int) std::ceil ((float) (textTop + textHeight + 10 + buttonHeight) / 0.95f));
    height = juce::jmin (height, screen.getHeight() - 50);

    centreAroundComponent (centreOn, width, height);

    // Left to right, centred, as the library places them.
    int total = -buttonGap;

    for (auto* button : buttons)
        total += button->getWidth() + buttonGap;

    auto x = (width - total) / 2;

    for (auto* button : buttons)
    {
        button->setTopLeftPosition (x, proportionOfHeight (0.95f) - button->getHeight());
        x += button->getWidth() + buttonGap;
    }
}

juce::String WrappedAlertWindow::getShownText() const
{
    return shownMessage.isEmpty() ? getName() : getName() + "\n\n" + shownMessage;
}

juce::TextLayout WrappedAlertWindow::layoutAt (const juce::String& text, float width)
{
    auto& look = getLookAndFeel();

    juce::AttributedString content;
    content.append (getName(), look.getAlertWindowTitleFont());

    if (text.isNotEmpty())
        content.append ("\n\n" + text, look.getAlertWindowMessageFont());

    content.setColour (findColour (textColourId));
    content.setJustification (getAlertType() != juce::MessageBoxIconType::NoIcon ? juce::Justification::topLeft
                                                                                 : juce::Justification::centredTop);
    juce::TextLayout layout;
    layout.createLayout (content, width);
    return layout;
}

juce::TextLayout WrappedAlertWindow::createTextLayout()
{
    const int iconSpace = getAlertType() != juce::MessageBoxIconType::NoIcon ? iconWidth : 0;
    return layoutAt (shownMessage, (float) (getWidth() - iconSpace - 2 * textMargin));
}

void WrappedAlertWindow::paint (juce::Graphics& g)
{
    auto layout = createTextLayout();
    getLookAndFeel().drawAlertBox (g, *this, getLocalBounds().reduced (textMargin / 2), layout);
}

juce::String WrappedAlertWindow::breakLongWords (const juce::String& text, const juce::Font& font, float width)
{
    // A pixel to spare for the layout's own rounding.
    const auto fits = [&font, width] (const juce::String& s) { return font.getStringWidthFloat (s) <= width - 1.0f; };

    const auto breakWord = [&fits] (const juce::String& word) -> juce::String
    {
        if (fits (word))
            return word;

        juce::StringArray lines;
        juce::String line;

        const auto add = [&] (const juce::String& piece)
        {
            if (fits (line + piece))
            {
                line += piece;
                return;
            }

            if (line.isNotEmpty())
                lines.add (std::exchange (line, {}));

            if (fits (piece))
            {
                line = piece;
                return;
            }

            // A folder name wider than a line: broken between characters.
            for (auto p = piece.getCharPointer(); ! p.isEmpty();)
            {
                const auto c = juce::String::charToString (p.getAndAdvance());

                if (line.isNotEmpty() && ! fits (line + c))
                    lines.add (std::exchange (line, {}));

                line += c;
            }
        };

        juce::String piece;

        for (auto p = word.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            piece += c;

            if (c == '/' || c == '\\')
                add (std::exchange (piece, {}));
        }

        add (piece);

        if (line.isNotEmpty())
            lines.add (line);

        return lines.joinIntoString ("\n");
    };

    juce::String result, word;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (juce::CharacterFunctions::isWhitespace (c))
        {
            result += breakWord (std::exchange (word, {}));
            result += c;
        }
        else
        {
            word += c;
        }
    }

    return result + breakWord (word);
}
