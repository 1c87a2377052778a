#pragma once

// Shared by the editor tests: an editor on a fresh processor, and a recorder of what
// the host hears from the processor's parameters.

#include "engine/WobblecrankAudioProcessor.h"
#include "ui/ResourceRegistry.h"
#include "ui/WobblecrankAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace EditorTest
{
    // The component of the editor (or one of its descendants) with that ID path,
    // "Cart2/Cart Solo" for a child of a panel.
    inline juce::Component* find (juce::Component& root, const juce::String& path)
    {
        juce::Component* current = &root;

        for (const auto& id : juce::StringArray::fromTokens (path, "/", ""))
        {
            current = current->findChildWithID (id);

            if (current == nullptr)
                return nullptr;
        }

        return current;
    }

    // "begin <id>", "<id> = <value>" and "end <id>", as the host receives them.
    class HostRecorder : private juce::AudioProcessorListener
    {
    public:
        explicit HostRecorder (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
        {
            processor.addListener (this);
        }

        ~HostRecorder() override { processor.removeListener (this); }

        std::vector<std::string> events;

    private:
        juce::String idOf (int index) const
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
            return parameter != nullptr ? parameter->getParameterID() : juce::String (index);
        }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
            const auto plain = parameter != nullptr ? parameter->convertFrom0to1 (value) : value;
            events.push_back ((idOf (index) + " = " + juce::String (plain, 2)).toStdString());
        }

        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            events.push_back (("begin " + idOf (index)).toStdString());
        }

        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            events.push_back (("end " + idOf (index)).toStdString());
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        juce::AudioProcessor& processor;
    };

    inline juce::RangedAudioParameter& parameter (juce::AudioProcessor& processor, const juce::String& id)
    {
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == id)
                return *ranged;

        throw std::runtime_error ("no parameter " + id.toStdString());
    }

    // Sets a parameter as the host would (no gesture).
    inline void setFromHost (juce::RangedAudioParameter& parameter, float value)
    {
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    }

    inline void setFromHost (juce::AudioProcessor& processor, const juce::String& id, float value)
    {
        setFromHost (parameter (processor, id), value);
    }

    // Where a click reaches the component, in the root's coordinates: the middle of the
    // part of a skinned button's hit box that lies within its bounds.
    inline juce::Point<float> clickPoint (juce::Component& root, juce::Component& target)
    {
        auto area = target.getBounds();

        if (auto* button = dynamic_cast<GrelkImageButton*> (&target); button != nullptr && button->hitbox.getWidth() >= 1)
            area = area.getIntersection (button->hitbox);

        return root.getLocalPoint (target.getParentComponent(), area.getCentre()).toFloat();
    }

    // The pictures of the same embedded image share their pixels.
    inline bool samePicture (const juce::Image& shown, const std::string& resourceName)
    {
        return shown.isValid() && shown == getImageByResourceName (resourceName);
    }

    // The failure messages that are open, as "title: text", each closed as the user
    // closes it.
    inline std::vector<std::string> takeFailureMessages()
    {
        std::vector<std::string> messages;
        auto& modal = *juce::ModalComponentManager::getInstance();

        for (int i = modal.getNumModalComponents(); --i >= 0;)
        {
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
            {
                // The window describes itself as "title. text".
                const auto text = alert->getDescription().fromFirstOccurrenceOf (alert->getName() + ". ", false, false);
                messages.push_back ((alert->getName() + ": " + text).toStdString());
                alert->exitModalState (0);
            }
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return messages;
    }

    class EditorFixture : public ::testing::Test
    {
    protected:
        void SetUp() override { openEditor(); }

        void TearDown() override
        {
            for (const auto& message : takeFailureMessages())
                ADD_FAILURE() << "a message that the test did not expect: " << message;

            closeEditor();
        }

        void openEditor() { editor = std::make_unique<WobblecrankAudioProcessorEditor> (processor); }

        void closeEditor()
        {
            if (editor == nullptr)
                return;

            processor.editorBeingDeleted (editor.get());
            editor.reset();
        }

        juce::Component& child (const juce::String& path)
        {
            auto* c = find (*editor, path);

            if (c == nullptr)
            {
                ADD_FAILURE() << "no component " << path;
                return *editor;
            }

            return *c;
        }

        WobblecrankAudioProcessor processor;
        std::unique_ptr<WobblecrankAudioProcessorEditor> editor;
    };
}
