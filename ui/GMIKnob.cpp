/*
 * Rotary slider tied to one float parameter: SliderParameterLink sets it up, a timer pulls the
 * parameter back in on each tick, and edits, double-clicks and drags go out to the parameter.
 */
#include "ui/GMIKnob.h"

#include "ui/SliderParameterLink.h"

GMIKnob::GMIKnob (juce::AudioParameterFloat* parameterToUse, float doubleClickValue, float interval)
    : juce::Slider (parameterToUse->getName (1024)),
      parameter (parameterToUse)
{
    SliderParameterLink::setUp (*this, *parameter, doubleClickValue, interval, juce::Slider::RotaryVerticalDrag);
    startTimerHz (16);
}

GMIKnob::~GMIKnob()
{
    stopTimer();
}

void GMIKnob::mouseDoubleClick (const juce::MouseEvent&)
{
    SliderParameterLink::writeDoubleClickValue (*this, *parameter);
}

void GMIKnob::startedDragging()
{
    // Begin and end read the same flag, so a drag gets a pair of gesture calls or none.
    if (! gesturesDisabled)
        parameter->beginChangeGesture();
}

void GMIKnob::stoppedDragging()
{
    if (! gesturesDisabled)
        parameter->endChangeGesture();
}

void GMIKnob::valueChanged()
{
    SliderParameterLink::writeIfMouseDown (*this, *parameter);
}

void GMIKnob::timerCallback()
{
    syncFromParameter();
}

void GMIKnob::syncFromParameter()
{
    SliderParameterLink::syncFromParameter (*this, *parameter);
}
