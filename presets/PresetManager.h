#pragma once

#include "presets/MultiPresetList.h"
#include "presets/PresetRecord.h"
#include "util/Signals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

class WobblecrankAudioProcessor;

// The preset panel: the User and Factory preset trees in one scrolling list, a button
// that saves the current state as a new preset and one that shows the User folder.
// It owns the preset cache, rebuilt from disk by every scan, and runs every preset
// operation. Message thread only.
//
// Presets live under <Documents>/Grelkmoor/Wobblecrank/presets, in "User" and "Factory";
// every sub-folder of a tree, at any depth, is a category.
class PresetManager : public juce::Component,
                      public Signals::Trackable,
                      public juce::Button::Listener
{
public:
    // The minimum size is the editor's layout constant; the panel does not use it.
    PresetManager (WobblecrankAudioProcessor* processor, int minimumWidth, int minimumHeight);
    ~PresetManager() override;

    // The presets root, created (with its parents) when missing.
    static juce::File getPresetsFolder();

    // Unpacks the embedded factory presets into Factory when it holds no preset, and the
    // default preset into User when it holds none; existing files are never overwritten.
    static void installFactoryPresets (const juce::File& presetsRoot);

    // Rebuilds both trees and the cache from disk; keeps which categories are open and
    // the scroll position.
    void refresh();

    // Writes the processor's current state as a preset document.
    bool writePreset (const std::string& path);

    // Slots of the list: apply a listed preset, or overwrite a User preset with the
    // current state.
    void loadPreset (std::string path);
    void updatePresetToCurrent (std::string path);

    // Copies dropped preset files into User/Imported and dropped folders into User;
    // true when anything was copied (the drop is then not offered to anyone else).
    bool importFiles (const juce::StringArray& files);

    void buttonClicked (juce::Button* button) override;
    void visibilityChanged() override;
    void userTriedToCloseWindow() override;
    void resized() override;

    // Slots of the list's re-layout: the list jumps to the top when it is resized.
    void rememberScrollPosition();
    void restoreScrollPosition();

    const std::unordered_map<std::string, PresetRecord>& getPresetCache() const noexcept { return presetCache; }
    MultiPresetList& getList() noexcept { return list; }
    juce::Viewport& getViewport() noexcept { return *viewport; }
    juce::Button& getPresetAddButton() noexcept { return presetAddButton; }
    juce::Button& getFolderAddButton() noexcept { return folderAddButton; }

protected:
    // The desktop behind the two buttons (a native save dialog, the file browser);
    // tests replace them. An empty file means the dialog was cancelled.
    virtual juce::File choosePresetFileToSave (const juce::File& userFolder);
    virtual void revealFolder (const juce::File& folder);

private:
    void addPresetFolder (int treeIndex, const juce::File& folder, const juce::File& treeFolder, bool asCategory);
    std::optional<PluginState> currentState() const;
    bool writeState (const std::string& path, const PluginState& state);
    bool importFolder (const juce::File& folder, const juce::File& user);
    bool importPresetFile (const juce::File& file, const juce::File& user);

    WobblecrankAudioProcessor* processor;
    juce::ImageComponent background;
    MultiPresetList list;
    juce::ImageButton presetAddButton;
    juce::ImageButton folderAddButton;
    int savedViewY = 0;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer;
    std::unordered_map<std::string, PresetRecord> presetCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
