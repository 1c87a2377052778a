#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What the parameter-bound knobs and sliders share: they write their parameter only
// while the user presses the mouse on them and otherwise copy the parameter's value
// into themselves, so host changes show up and are never written back.
namespace SliderParameterLink
{
    // Range from the parameter (linear, with the given interval), double-click value,
    // no text box, no snapping to the mouse.
    void setUp (juce::Slider& slider, const juce::AudioParameterFloat& parameter,
                float doubleClickValue, float interval, juce::Slider::SliderStyle style);

    // From valueChanged: writes only while a mouse button is down on the slider itself.
    void writeIfMouseDown (const juce::Slider& slider, juce::AudioParameterFloat& parameter);

    // The double-click value in one gesture, even when it is already there.
    void writeDoubleClickValue (const juce::Slider& slider, juce::AudioParameterFloat& parameter);

    // Moves the slider to the parameter's value unless the user holds it.
    void syncFromParameter (juce::Slider& slider, const juce::AudioParameterFloat& parameter);
}
