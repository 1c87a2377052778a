#pragma once

#include "ui/GrelkImageButton.h"
#include "util/Signals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The strip along the bottom of the editor: the build string with the host format, and
// the help toggle. The skin layout places both children.
class BoringArea : public juce::Component,
                   public juce::Button::Listener,
                   public Signals::Trackable
{
public:
    // wrapperType is the processor's juce::AudioProcessor::wrapperType.
    BoringArea (int wrapperType, bool helpShown);
    ~BoringArea() override;

    void buttonClicked (juce::Button*) override;

    bool isHelpShown() const;

    // With juce::sendNotification a change acts exactly like a click on the toggle.
    void setHelpShown (bool shown, juce::NotificationType notification);

    // Emitted with the toggle's new state after every click of the help toggle.
    Signals::Signal<void (bool)> helpToggled;

private:
    GrelkImageButton helpButton;
    juce::Font font;
    std::unique_ptr<juce::Label> buildLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BoringArea)
};
