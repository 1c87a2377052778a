#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <string>

// Linear slider drawn from a thumb image and bound directly to one parameter. In the
// linear styles only the thumb takes the mouse, and a drag keeps the grab point under
// the pointer.
class TextureSlider : public juce::Slider,
                      public juce::Timer
{
public:
    TextureSlider (juce::AudioParameterFloat* parameter, float doubleClickValue, float interval,
                   juce::Slider::SliderStyle style);
    ~TextureSlider() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    bool hitTest (int x, int y) override;
    void resized() override;
    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;
    void timerCallback() override;

    void syncFromParameter();
    void setThumbImage (juce::Image image, int frames);
    void setPositionCallback (std::function<void()> callback);

    int getThumbX();
    int getThumbY();

    juce::Image thumbImage;
    int frameCount = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    int thumbWidth = 0;
    int thumbHeight = 0;
    int sliderRegionStart = 0;
    int sliderRegionSize = 0;
    int clickOffset = 0;
    juce::AudioParameterFloat* parameter;

    // Called whenever the thumb may have moved (the crossover captions follow it).
    std::function<void()> positionCallback = [] {};

private:
    bool isLinearStyle() const;
    float proportion();
    void notifyPosition();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextureSlider)
};

// The crossover captions: whole numbers, or tenths of a kilo ("2.0k") above 1000 when
// kiloFormat is set; both truncate toward zero.
std::string sliderValueText (const juce::Slider& slider, bool kiloFormat);
