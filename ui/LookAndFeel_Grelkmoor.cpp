/*
 * Draws knobs and sliders from the image strips held by TextureKnob and TextureSlider, an arc for
 * DynamicallyDrawnKnob, the popup menu's items and the tree view's open and closed triangles. A
 * strip's frame is chosen by frameForValue from the slider's proportion along its range. Sliders
 * of any other type draw nothing in either slider method.
 */
#include "ui/LookAndFeel_Grelkmoor.h"

#include "ui/DynamicallyDrawnKnob.h"
#include "ui/TextureKnob.h"
#include "ui/TextureSlider.h"

namespace
{
    // Frame of a strip for the slider's current value: the first at the minimum, the last at the maximum.
    int frameForValue (juce::Slider& slider, int frameCount)
    {
        const auto q = slider.valueToProportionOfLength (slider.getValue());
        // The cast truncates, so the last frame appears only at the maximum: with 91 frames, a
        // proportion of 0.5 gives frame 45 and 0.999 gives 89.91, which becomes 89.
        return (int) ((frameCount - 1) * q);
    }
}

LookAndFeel_Grelkmoor::LookAndFeel_Grelkmoor() = default;
LookAndFeel_Grelkmoor::~LookAndFeel_Grelkmoor() = default;

void LookAndFeel_Grelkmoor::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    if (auto* knob = dynamic_cast<TextureKnob*> (&slider))
    {
        // Zero frames means no filmstrip has been loaded; nothing is drawn.
        if (knob->frameCount <= 0)
            return;

        const auto frame = frameForValue (slider, knob->frameCount);
        // The source rectangle is the frame's row of the strip; drawOffset shifts the picture back
        // onto the layout's bounds when the component was enlarged to its hit box.
        g.drawImage (knob->filmstrip,
                     x + knob->drawOffset.x, y + knob->drawOffset.y, knob->frameWidth, knob->frameHeight,
                     0, frame * knob->frameHeight, knob->frameWidth, knob->frameHeight, false);
        return;
    }

    if (dynamic_cast<DynamicallyDrawnKnob*> (&slider) != nullptr)
    {
        // A 7-pixel margin on every side. For a 100 by 80 area: w 86, h 66, r 33, line min(16.5,
        // 8) = 8, arcRadius 29, stroke width 4.
        const auto w = juce::jmax ((float) width - 14.0f, 0.0f);
        const auto h = juce::jmax ((float) height - 14.0f, 0.0f);
        const auto r = juce::jmin (w, h) * 0.5f;
        const auto line = juce::jmin (r * 0.5f, 8.0f);
        const auto arcRadius = r - line * 0.5f;
        const auto centreX = (float) x + 7.0f + w * 0.5f;
        const auto centreY = (float) y + 7.0f + h * 0.5f;
        // At sliderPos 0 the arc runs from the start angle to itself and shows nothing.
        const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

        juce::Path arc;
        // Only the filled part up to the current value is drawn; there is no track behind it.
        arc.addCentredArc (centreX, centreY, arcRadius, arcRadius, 0.0f, rotaryStartAngle, angle, true);

        g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
        g.strokePath (arc, juce::PathStrokeType (line * 0.5f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }
}

void LookAndFeel_Grelkmoor::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                              float, float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    auto* textureSlider = dynamic_cast<TextureSlider*> (&slider);

    if (textureSlider == nullptr)
        return;

    const auto& image = textureSlider->thumbImage;

    // Vertical sliders move the thumb image; horizontal ones move it only with one frame, and with
    // more frames draw the value's frame scaled into the whole area.
    if (style == juce::Slider::LinearVertical)
    {
        g.drawImageAt (image, x, y + textureSlider->getThumbY(), false);
    }
    else if (style == juce::Slider::LinearHorizontal)
    {
        if (textureSlider->frameCount == 1)
        {
            g.drawImageAt (image, x + textureSlider->getThumbX(), y, false);
        }
        else if (textureSlider->frameCount > 0 && textureSlider->frameHeight > 0)
        {
            const auto frame = frameForValue (slider, textureSlider->frameCount);
            g.drawImage (image, x, y, width, height,
                         0, frame * textureSlider->frameHeight, textureSlider->frameWidth, textureSlider->frameHeight, false);
        }
    }
}

void LookAndFeel_Grelkmoor::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                               bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                               bool hasSubMenu, const juce::String& text,
                                               const juce::String& shortcutKeyText,
                                               const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        const auto left = area.getX() + 5;
        const auto width = juce::jmax (area.getWidth() - 10, 0);
        const auto h = juce::jmax (area.getHeight(), 0);
        // For a row 10 pixels high t is 4: a dark line at 4 and a light line at 5, both inset 5
        // pixels from each side.
        const auto t = juce::jmin (h / 2 - 1, h);
        const auto darkHeight = juce::jmin (1, h - t);
        const auto lightHeight = juce::jmin (1, h - t - darkHeight);

        g.setColour (juce::Colour (0x33000000));
        g.fillRect (left, area.getY() + t, width, darkHeight);

        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (left, area.getY() + t + darkHeight, width, lightHeight);
        return;
    }

    // Ticked items take the header colour; a colour passed in overrides either.
    auto textColour = findColour (isTicked ? juce::PopupMenu::headerTextColourId : juce::PopupMenu::textColourId);

    if (textColourToUse != nullptr)
        textColour = *textColourToUse;

    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
    }

    g.setColour (textColour);

    // Lowers the alpha of the colour just set, so text, tick and arrow all fade.
    if (! isActive)
        g.setOpacity (0.3f);

    auto font = getPopupMenuFont();
    // A 20-pixel row caps the font near 15.4 pixels.
    const auto maxFontHeight = (float) area.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    // The icon column is taken from the right, 5/4 of the row's height wide: 22 pixels for an
    // 18-pixel row. A tick is drawn there when there is no icon.
    const auto iconWidth = juce::jmin (r.getWidth(), (r.getHeight() * 5) / 4);
    const auto iconArea = r.removeFromRight (iconWidth).reduced (3).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    if (hasSubMenu)
    {
        const auto arrow = 0.6f * getPopupMenuFont().getAscent();
        const auto arrowWidth = juce::jmin (r.getWidth(), (int) arrow);
        // The arrow is cut from what is left right of the text, after the icon column.
        const auto arrowX = (float) r.removeFromRight (arrowWidth).getX();
        const auto middle = (float) (r.getY() + r.getHeight() / 2);

        juce::Path p;
        p.addTriangle (arrowX, middle - arrow * 0.5f, arrowX, middle + arrow * 0.5f, arrowX + arrow * 0.6f, middle);
        g.fillPath (p);
    }

    // The shortcut is drawn right-aligned within the same area as the text, in a smaller, narrower
    // font.
    r.removeFromLeft (juce::jmin (5, r.getWidth()));
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1, 0.0f);

    if (shortcutKeyText.isNotEmpty())
    {
        auto smallFont = font;
        smallFont.setHeight (smallFont.getHeight() * 0.75f);
        smallFont.setHorizontalScale (0.95f);
        g.setFont (smallFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void LookAndFeel_Grelkmoor::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area,
                                                      juce::Colour, bool isOpen, bool)
{
    juce::Path triangle;

    // A unit triangle pointing down when open and right when closed, scaled into the middle half
    // of the area's height, 2 pixels in from each side.
    if (isOpen)
        triangle.addTriangle (0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f);
    else
        triangle.addTriangle (0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 1.0f);

    const juce::Rectangle<float> target (area.getX() + 2.0f,
                                         area.getY() + area.getHeight() * 0.25f,
                                         juce::jmax (area.getWidth() - 4.0f, 0.0f),
                                         juce::jmax (area.getHeight() * 0.5f, 0.0f));

    g.setColour (isOpen ? openTriangleColour : closedTriangleColour);
    g.fillPath (triangle, triangle.getTransformToScaleToFit (target, true));
}
