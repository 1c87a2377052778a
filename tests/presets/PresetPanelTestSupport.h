#pragma once

// A preset panel placed by the embedded skin layout, with its save dialog and file
// browser scripted, under a throw-away home folder.

#include "PresetTestSupport.h"

#include "engine/WobblecrankAudioProcessor.h"
#include "presets/CategoryTreeItem.h"
#include "presets/PresetDocument.h"
#include "presets/PresetManager.h"
#include "presets/PresetTreeItem.h"
#include "ui/Layout.h"

#include <gtest/gtest.h>

namespace PresetTestSupport
{
    class ScriptedPresetManager : public PresetManager
    {
    public:
        using PresetManager::PresetManager;

        juce::File fileToSave;          // what the save dialog answers; none: cancelled
        juce::File dialogStart;         // where it was opened: a folder, or the name it offered
        juce::Array<juce::File> revealed;
        bool fileBrowserOpens = true;
        bool replaceAnswer = false;      // what the user answers when asked to replace a file
        juce::Array<juce::File> replaceQuestions;
        std::vector<std::string> failures;   // "what failed: why", as the user would read them

    protected:
        juce::File choosePresetFileToSave (const juce::File& startingFile) override
        {
            dialogStart = startingFile;
            return fileToSave;
        }

        bool confirmOverwrite (const juce::File& file) override
        {
            replaceQuestions.add (file);
            return replaceAnswer;
        }

        bool revealFolder (const juce::File& folder) override
        {
            revealed.add (folder);
            return fileBrowserOpens;
        }

        void reportFailure (const juce::String& whatFailed, const juce::String& why) override
        {
            failures.push_back ((whatFailed + ": " + why).toStdString());
        }
    };

    // Records a path signal.
    struct PathSpy : public Signals::Trackable
    {
        void record (std::string path) { paths.push_back (std::move (path)); }
        std::vector<std::string> paths;
    };

    class PresetPanel : public ::testing::Test
    {
    protected:
        PresetPanel()
        {
            Layout layout (processor.getInstanceStorage());
            manager.setComponentID ("Preset Manager");
            manager.setBounds (layout.bounds.at ("Preset Manager"));
            layout.applyTo (&manager, false, "Preset Manager");
        }

        PluginState processorState()
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            return *PluginState::fromBytes (block.getData(), block.getSize());
        }

        // A block of audio, so that the slots take the kinds that the state selects.
        void runAudio()
        {
            juce::AudioBuffer<float> buffer (2, 64);
            buffer.clear();
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        }

        void writePreset (const juce::File& file, const PluginState& state)
        {
            ASSERT_TRUE (writeFile (file, presetDocumentText (state)));
        }

        std::string pathOf (const juce::File& file) const { return file.getFullPathName().toStdString(); }

        PresetTreeView& userTree()    { return manager.getList().userTree; }
        PresetTreeView& factoryTree() { return manager.getList().factoryTree; }

        TemporaryHome home;
        WobblecrankAudioProcessor processor;
        ScriptedPresetManager manager { &processor, 277, 664 };
    };

    // Every item below the root: "Category/" for a category, "Category/name" for its
    // presets, and the plain name of a preset at the top level.
    inline std::vector<std::string> listingOf (PresetTreeView& view)
    {
        std::vector<std::string> items;
        auto* root = view.getTree().getRootItem();

        for (int i = 0; i < root->getNumSubItems(); ++i)
        {
            auto* item = root->getSubItem (i);

            if (auto* category = dynamic_cast<CategoryTreeItem*> (item))
            {
                items.push_back (category->getName() + "/");

                for (int j = 0; j < item->getNumSubItems(); ++j)
                    if (auto* preset = dynamic_cast<PresetTreeItem*> (item->getSubItem (j)))
                        items.push_back (category->getName() + "/" + preset->getName());
            }
            else if (auto* preset = dynamic_cast<PresetTreeItem*> (item))
            {
                items.push_back (preset->getName());
            }
        }

        return items;
    }

    // The rows that the tree shows: "+Name" for an open category, "-Name" for a closed
    // one, the plain name for a preset.
    inline std::vector<std::string> rowsOf (PresetTreeView& view)
    {
        std::vector<std::string> rows;
        auto& tree = view.getTree();

        for (int row = 0; row < tree.getNumRowsInTree(); ++row)
        {
            auto* item = tree.getItemOnRow (row);

            if (auto* category = dynamic_cast<CategoryTreeItem*> (item))
                rows.push_back ((category->isOpen() ? "+" : "-") + category->getName());
            else if (auto* preset = dynamic_cast<PresetTreeItem*> (item))
                rows.push_back (preset->getName());
        }

        return rows;
    }

    template <typename ItemType>
    ItemType* findItem (PresetTreeView& view, const std::string& name)
    {
        auto& tree = view.getTree();
        std::vector<juce::TreeViewItem*> pending { tree.getRootItem() };

        while (! pending.empty())
        {
            auto* item = pending.back();
            pending.pop_back();

            for (int i = 0; i < item->getNumSubItems(); ++i)
            {
                auto* child = item->getSubItem (i);

                if (auto* typed = dynamic_cast<ItemType*> (child); typed != nullptr && typed->getName() == name)
                    return typed;

                pending.push_back (child);
            }
        }

        return nullptr;
    }
}
