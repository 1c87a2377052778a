#pragma once

#include "presets/MultiPresetList.h"
#include "presets/PresetRecord.h"
#include "ui/LeftButtonOnly.h"
#include "util/Signals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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

    // Unpacks every factory preset that is missing from Factory or does not read as a
    // preset there (left empty or cut short by a full disk), and the default preset into
    // User when User holds none. Files that read as presets are never overwritten; each
    // one goes through a temporary file that is checked before it is moved into place.
    // Fails with a text for the user when any preset could not be written.
    static juce::Result installFactoryPresets (const juce::File& presetsRoot);

    // The same with the writer of each unpacked file given (tests make it fail part-way).
    using PresetFileWriter = std::function<juce::Result (const juce::File& target, const std::string& content)>;
    static juce::Result installFactoryPresets (const juce::File& presetsRoot, const PresetFileWriter& writeFile);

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
    // true when anything was copied. A drop that copied nothing is offered to the other
    // takers, which read only its first file. Then presets and folders that could not be
    // copied, and files with the preset extension that no one took, are reported together.
    bool importFiles (const juce::StringArray& files, const std::function<bool()>& offerToOtherTakers = {});

    void buttonClicked (juce::Button* button) override;

    // Where the save dialog opens: centred on the editor and inside it, on its screen.
    static juce::Rectangle<int> saveDialogArea (juce::Component* editor);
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
    // The desktop behind the two buttons (the save dialog, the file browser, the
    // question before replacing a file) and the window that tells the user what failed
    // and why; tests replace them. The save dialog starts at a folder with no name, or at
    // a file whose name it offers. An empty file means the dialog was cancelled;
    // revealFolder is false when no file browser could be started.
    virtual juce::File choosePresetFileToSave (const juce::File& startingFile);
    virtual bool confirmOverwrite (const juce::File& file);
    virtual bool revealFolder (const juce::File& folder);
    virtual void reportFailure (const juce::String& whatFailed, const juce::String& why);

private:
    void addPresetFolder (int treeIndex, const juce::File& folder, const juce::File& treeFolder, bool asCategory);
    std::optional<PluginState> currentState() const;
    juce::Result writeState (const std::string& path, const PluginState& state);
    juce::Result writeCurrentState (const std::string& path);
    juce::Result importFolder (const juce::File& folder, const juce::File& user);
    std::optional<juce::Result> importPresetFile (const juce::File& file, const juce::File& user);
    void reportMissingFolders (const juce::File& presetsRoot);
    void tellUnlistedPresets();
    void tellInstallFailure (const juce::Result& installed);
    void tellPendingInstallFailure();
    juce::Component* windowToCentreOn();
    juce::File saveDialogStart (const juce::File& user) const;
    void saveAs (const juce::File& chosen, const juce::File& user);


    WobblecrankAudioProcessor* processor;
    juce::ImageComponent background;
    MultiPresetList list;
    LeftButtonOnly<juce::ImageButton> presetAddButton;
    LeftButtonOnly<juce::ImageButton> folderAddButton;
    int savedViewY = 0;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer;
    std::unordered_map<std::string, PresetRecord> presetCache;

    // The preset last loaded, saved or updated: the save dialog offers its name.
    juce::File currentPreset;

    // The files with the preset extension that the last scan left out.
    std::vector<juce::File> unlistedPresets;

    class FolderOpener;
    std::unique_ptr<FolderOpener> folderOpener;

    // A failed install found before the window is on screen waits for it: an alert shown
    // earlier would open behind the window and block it unseen.
    class OnScreenWaiter;
    juce::String pendingInstallFailure;
    std::unique_ptr<OnScreenWaiter> onScreenWaiter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
