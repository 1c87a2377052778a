/*
 * Builds the bottom strip's two children: a right-aligned version caption that names the host's
 * plugin format, and an image toggle whose state means help is shown. Clicks on the toggle come
 * back through buttonClicked, which passes the new state on through helpToggled. isHelpShown and
 * setHelpShown read and write that same toggle state, so the button holds the only copy of it.
 */
#include "ui/BoringArea.h"

#include "ui/ResourceRegistry.h"

#include "BinaryData.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    constexpr int versionMajor = 1;
    constexpr int versionMinor = 0;
    constexpr int versionPatch = 0;
    constexpr int buildNumber = 634;

    // Gives the short format name for the caption. AUv3 shares "AU" with version 2, and any
    // wrapper type not listed gives an empty string, so the caption then ends in a space.
    juce::String formatName (int wrapperType)
    {
        switch (wrapperType)
        {
            case juce::AudioProcessor::wrapperType_VST:         return "VST";
            case juce::AudioProcessor::wrapperType_VST3:        return "VST3";
            case juce::AudioProcessor::wrapperType_AudioUnit:   return "AU";
            case juce::AudioProcessor::wrapperType_AudioUnitv3: return "AU";
            case juce::AudioProcessor::wrapperType_AAX:         return "AAX";

            // Formats of this build that the classic deliverables did not have.
            case juce::AudioProcessor::wrapperType_Standalone:
            case juce::AudioProcessor::wrapperType_LV2:
                return juce::AudioProcessor::getWrapperTypeDescription ((juce::AudioProcessor::WrapperType) wrapperType);

            default: return {};
        }
    }

    // "v1.0.0.634 " followed by the host format's name.
    juce::String buildString (int wrapperType)
    {
        return "v" + juce::String (versionMajor) + "." + juce::String (versionMinor) + "." + juce::String (versionPatch)
             + "." + juce::String (buildNumber) + " " + formatName (wrapperType);
    }

    juce::Font hackRegular (float height)
    {
        // The typeface is made from font bytes embedded in the binary, so the caption does not
        // depend on the fonts installed on the machine.
        auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::HackRegular_ttf,
                                                                 (size_t) BinaryData::HackRegular_ttfSize);
        return juce::Font (typeface).withHeight (height);
    }
}

BoringArea::BoringArea (int wrapperType, bool helpShown)
    : helpButton (juce::String()),
      font (hackRegular (11.0f))
{
    buildLabel = std::make_unique<juce::Label> ("Build String", buildString (wrapperType));
    buildLabel->setJustificationType (juce::Justification::right);
    buildLabel->setFont (font);
    buildLabel->setComponentID ("Build String");
    // The caption lets clicks pass through to whatever lies beneath it.
    buildLabel->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*buildLabel);

    // Alpha is zero, so the overlay colour leaves the pictures unchanged.
    const auto noTint = juce::Colour (0x00ffffff);
    const auto off = getImageByResourceName ("help_off_png");
    const auto on = getImageByResourceName ("help_on_png");
    helpButton.setImages (true, false, true,
                          off, 1.0f, noTint,
                          off, 1.0f, noTint,
                          on, 1.0f, noTint,
                          0.0f);
    helpButton.setClickingTogglesState (true);
    // Sets the starting state without a notification, so building the strip emits no helpToggled.
    helpButton.setToggleState (helpShown, juce::dontSendNotification);
    helpButton.setWantsKeyboardFocus (false);
    helpButton.addListener (this);
    helpButton.setComponentID ("Help Button");
    addAndMakeVisible (helpButton);
}

BoringArea::~BoringArea() = default;

void BoringArea::buttonClicked (juce::Button* button)
{
    if (button == &helpButton)
        helpToggled.emit (helpButton.getToggleState());
}

bool BoringArea::isHelpShown() const
{
    return helpButton.getToggleState();
}

void BoringArea::setHelpShown (bool shown, juce::NotificationType notification)
{
    helpButton.setToggleState (shown, notification);
}
