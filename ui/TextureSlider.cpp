/*
 * Binds a slider to one float parameter through the SliderParameterLink functions. In the linear
 * styles it takes hit-testing and dragging over from juce::Slider. resized caches the track's
 * start and length from the look and feel. mouseDown stores where on the thumb it was grabbed, and
 * mouseDrag turns the pointer position minus that offset into a proportion of the track. Drags
 * open and close one change gesture, valueChanged writes only while the mouse is down, and a 16 Hz
 * timer copies the parameter back. Every possible thumb move is reported through positionCallback.
 */
#include "ui/TextureSlider.h"

#include "ui/SliderParameterLink.h"

TextureSlider::TextureSlider (juce::AudioParameterFloat* parameterToUse, float doubleClickValue, float interval,
                              juce::Slider::SliderStyle style)
    : juce::Slider (parameterToUse->getName (1024)),
      parameter (parameterToUse)
{
    SliderParameterLink::setUp (*this, *parameter, doubleClickValue, interval, style);
    // Sixteen checks a second pick up changes made by the host.
    startTimerHz (16);
}

TextureSlider::~TextureSlider()
{
    stopTimer();
}

bool TextureSlider::isLinearStyle() const
{
    const auto style = getSliderStyle();
    return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical;
}

float TextureSlider::proportion()
{
    // Gives 0 at the minimum and 1 at the maximum, with the slider's skew applied.
    return (float) valueToProportionOfLength (getValue());
}

int TextureSlider::getThumbX()
{
    // Example: width 200, thumb 20 and proportion 0.5 give x = 180 × 0.5 = 90.
    return (int) ((float) (getWidth() - thumbWidth) * proportion());
}

int TextureSlider::getThumbY()
{
    // Vertical tracks run upward: proportion 1 gives y 0, the top.
    return (int) ((1.0f - proportion()) * (float) (getHeight() - thumbHeight));
}

bool TextureSlider::hitTest (int x, int y)
{
    if (! isLinearStyle())
        return juce::Slider::hitTest (x, y);

    const auto horizontal = getSliderStyle() == juce::Slider::LinearHorizontal;
    const auto tx = horizontal ? getThumbX() : 0;
    const auto ty = horizontal ? 0 : getThumbY();

    // Only the thumb rectangle takes the mouse. Before setThumbImage the thumb is 0 by 0, so a
    // linear slider takes no clicks.
    return tx <= x && x < tx + thumbWidth && ty <= y && y < ty + thumbHeight;
}

void TextureSlider::mouseDown (const juce::MouseEvent& e)
{
    // Kept so that a drag moves the thumb by the pointer's motion instead of jumping the thumb's
    // corner to the pointer.
    if (getSliderStyle() == juce::Slider::LinearHorizontal)
        clickOffset = (int) (e.position.x - (float) getThumbX());
    else if (getSliderStyle() == juce::Slider::LinearVertical)
        clickOffset = (int) (e.position.y - (float) getThumbY());

    juce::Slider::mouseDown (e);
}

void TextureSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! isLinearStyle())
    {
        juce::Slider::mouseDrag (e);
        return;
    }

    const auto horizontal = getSliderStyle() == juce::Slider::LinearHorizontal;
    const auto pos = horizontal ? e.position.x : e.position.y;
    const auto travel = sliderRegionSize - (horizontal ? thumbWidth : thumbHeight);

    // A track no longer than the thumb has nowhere to go.
    if (travel <= 0)
        return;

    // Example: region start 10, size 200 and thumb 20 give a travel of 180. With a grab offset of
    // 5 and the pointer at x 105, p = (105 − 5 − 10) / 180 = 0.5.
    auto p = (double) ((pos - (float) clickOffset) - (float) sliderRegionStart) / (double) travel;

    if (! horizontal)
        p = 1.0 - p;

    p = p < 0.0 ? 0.0 : juce::jmin (p, 1.0);

    auto value = juce::jlimit (getMinimum(), getMaximum(), proportionOfLengthToValue (p));
    // Snapped as for an absolute drag, then set with a synchronous notification, so valueChanged
    // writes the parameter during the drag.
    value = snapValue (value, juce::Slider::absoluteDrag);
    setValue (value, juce::sendNotificationSync);
}

void TextureSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    // Writes the double-click value straight to the parameter; the timer then moves the slider
    // there.
    SliderParameterLink::writeDoubleClickValue (*this, *parameter);
}

void TextureSlider::resized()
{
    juce::Slider::resized();

    // The track is the look and feel's slider bounds, measured along the slider's own axis.
    const auto layout = getLookAndFeel().getSliderLayout (*this);

    if (isHorizontal())
    {
        sliderRegionStart = layout.sliderBounds.getX();
        sliderRegionSize = layout.sliderBounds.getWidth();
    }
    else
    {
        sliderRegionStart = layout.sliderBounds.getY();
        sliderRegionSize = layout.sliderBounds.getHeight();
    }

    notifyPosition();
}

void TextureSlider::startedDragging()
{
    // Together with stoppedDragging, each drag from the base class opens and closes one gesture
    // around its writes.
    parameter->beginChangeGesture();
}

void TextureSlider::stoppedDragging()
{
    parameter->endChangeGesture();
}

void TextureSlider::valueChanged()
{
    SliderParameterLink::writeIfMouseDown (*this, *parameter);
    // Runs after the parameter write, so captions follow every value change.
    notifyPosition();
}

void TextureSlider::timerCallback()
{
    syncFromParameter();
}

void TextureSlider::syncFromParameter()
{
    SliderParameterLink::syncFromParameter (*this, *parameter);
}

void TextureSlider::setThumbImage (juce::Image image, int frames)
{
    thumbImage = image;
    frameCount = frames;
    frameWidth = image.getWidth();
    // Frames stack vertically. Example: a 40 by 400 image with 10 frames gives a 40 by 40 thumb; 0
    // frames gives a height of 0.
    frameHeight = frames > 0 ? image.getHeight() / frames : 0;
    thumbWidth = frameWidth;
    thumbHeight = frameHeight;
}

void TextureSlider::setPositionCallback (std::function<void()> callback)
{
    positionCallback = std::move (callback);
    notifyPosition();
}

void TextureSlider::notifyPosition()
{
    if (positionCallback)
        positionCallback();
}

std::string sliderValueText (const juce::Slider& slider, bool kiloFormat)
{
    const auto v = slider.getValue();

    // Without kiloFormat, or at 1000 and below, the whole number is shown, so 1000 appears as
    // "1000".
    if (! kiloFormat || ! (v > 1000.0))
        return std::to_string ((int) v);

    // Example: 2345 gives 23, then "2.3", then "2.3k". Above 1000 the quotient has at least two
    // digits, so a digit always stands before the dot.
    auto text = std::to_string ((int) (v / 100.0));
    text.insert (text.size() - 1, ".");
    return text + "k";
}
