#include "ui/SliderParameterLink.h"

#include <cmath>

namespace
{
    // The decimal step that the float stands for: 0.01f taken as is would be
    // 0.0099999998, and snapping to it would keep a control short of its range end
    // (a knob at its maximum would never show its last filmstrip frame).
    double decimalInterval (float interval)
    {
        return std::round ((double) interval * 1.0e6) / 1.0e6;
    }
}

namespace SliderParameterLink
{
    void setUp (juce::Slider& slider, const juce::AudioParameterFloat& parameter,
                float doubleClickValue, float interval, juce::Slider::SliderStyle style)
    {
        slider.setRange (parameter.range.start, parameter.range.end, decimalInterval (interval));
        slider.setDoubleClickReturnValue (true, doubleClickValue);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 90, 0);
        slider.setSliderStyle (style);
        slider.setSliderSnapsToMousePosition (false);
    }

    void writeIfMouseDown (const juce::Slider& slider, juce::AudioParameterFloat& parameter)
    {
        if (slider.isMouseButtonDown (false))
            parameter.setValueNotifyingHost (parameter.range.convertTo0to1 ((float) slider.getValue()));
    }

    void writeDoubleClickValue (const juce::Slider& slider, juce::AudioParameterFloat& parameter)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (parameter.range.convertTo0to1 ((float) slider.getDoubleClickReturnValue()));
        parameter.endChangeGesture();
    }

    void syncFromParameter (juce::Slider& slider, const juce::AudioParameterFloat& parameter)
    {
        const auto p = (double) parameter.get();
        const auto s = (double) (float) slider.getValue();

        if (! (p == s) && ! slider.isMouseButtonDown (false))
            slider.setValue (p, juce::sendNotificationAsync);
    }
}
