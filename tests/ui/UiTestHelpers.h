#pragma once

// Shared by the ui tests: a window that receives synthetic mouse events, and a
// parameter listener that records what a control sends to the host, temporary files.

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/WaitFor.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace UiTest
{
    // Puts a component into a real (undecorated) window and feeds it mouse events
    // through its peer, as the windowing system would.
    class MouseWindow
    {
    public:
        explicit MouseWindow (juce::Component& contentToUse) : content (contentToUse)
        {
            content.addToDesktop (0);
            content.setVisible (true);
        }

        ~MouseWindow()
        {
            release (lastPosition);
            content.removeFromDesktop();
        }

        void move (juce::Point<float> position)    { send (position, 0); }
        void press (juce::Point<float> position)   { send (position, juce::ModifierKeys::leftButtonModifier); }
        void drag (juce::Point<float> position)    { send (position, juce::ModifierKeys::leftButtonModifier); }
        void release (juce::Point<float> position) { send (position, 0); }

        void click (juce::Point<float> position)
        {
            press (position);
            release (position);
        }

        void rightClick (juce::Point<float> position)
        {
            send (position, juce::ModifierKeys::rightButtonModifier);
            release (position);
        }

        void wheel (juce::Point<float> position, float deltaY)
        {
            juce::MouseWheelDetails details {};
            details.deltaY = deltaY;
            time += 1000;
            content.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position, time, details);
        }

    private:
        void send (juce::Point<float> position, int buttons)
        {
            // Far apart in time, so that no two presses make a double-click.
            time += 1000;
            lastPosition = position;
            content.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                                                 juce::ModifierKeys (buttons),
                                                 juce::MouseInputSource::defaultPressure,
                                                 juce::MouseInputSource::defaultOrientation, time);
        }

        juce::Component& content;
        juce::Point<float> lastPosition;
        juce::int64 time = juce::Time::currentTimeMillis();
    };

    // "begin", "end" and "value <v>" (the parameter's own value, not normalised).
    class ParameterRecorder : private juce::AudioProcessorParameter::Listener
    {
    public:
        explicit ParameterRecorder (juce::AudioParameterFloat& parameterToWatch) : parameter (parameterToWatch)
        {
            parameter.addListener (this);
        }

        ~ParameterRecorder() override { parameter.removeListener (this); }

        std::vector<std::string> events;

    private:
        void parameterValueChanged (int, float) override
        {
            events.push_back ("value " + juce::String (parameter.get(), 2).toStdString());
        }

        void parameterGestureChanged (int, bool starting) override
        {
            events.push_back (starting ? "begin" : "end");
        }

        juce::AudioParameterFloat& parameter;
    };
}

namespace UiTest
{
    // An event as the library would deliver it to the component, for calling a handler directly.
    inline juce::MouseEvent mouseEventFor (juce::Component& component, juce::Point<float> position = {}, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now,
                                 clicks, false);
    }

    // Lets pending asynchronous notifications run, however long a loaded machine takes.
    inline void dispatchPendingMessages()
    {
        WaitFor::everyPostedMessageDelivered();
    }
}

namespace UiTest
{
    // Temporary documents, deleted with the holder.
    struct TempFiles
    {
        ~TempFiles()
        {
            for (auto& f : files)
                f.deleteFile();
        }

        juce::File write (const std::string& text)
        {
            auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("skin", ".json");
            file.replaceWithText (juce::String::fromUTF8 (text.c_str()));
            files.push_back (file);
            return file;
        }

        std::vector<juce::File> files;
    };

    inline std::filesystem::path pathOf (const juce::File& file)
    {
        return std::filesystem::path (file.getFullPathName().toStdString());
    }

    inline void shiftWriteTime (const juce::File& file, std::chrono::seconds delta)
    {
        const auto path = pathOf (file);
        std::filesystem::last_write_time (path, std::filesystem::last_write_time (path) + delta);
    }
}
