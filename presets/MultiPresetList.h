#pragma once

#include "presets/PresetTreeView.h"
#include "util/Signals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>
#include <string>

// The scrolled content of the preset panel: the User title and tree, then the Factory
// title and tree, stacked at the trees' full heights.
class MultiPresetList : public juce::Component,
                        public Signals::Trackable
{
public:
    MultiPresetList();
    ~MultiPresetList() override;

    void addCategory (bool factory, const std::string& name);
    void addPreset (bool factory, const std::string& category, const std::string& name, const std::string& path, bool inCategory);

    void layoutTrees();
    void resized() override;

    // Slots of the trees.
    void forwardPresetChosen (std::string path);
    void forwardUpdateRequested (std::string path);

    Signals::Signal<void (std::string)> presetChosen;
    Signals::Signal<void (std::string)> updateRequested;
    Signals::Signal<void()> layoutStarting;
    Signals::Signal<void()> layoutDone;

    juce::ImageComponent userTitle;
    juce::ImageComponent factoryTitle;
    PresetTreeView userTree;
    PresetTreeView factoryTree;
    std::set<std::string> userOpenCategories;
    std::set<std::string> factoryOpenCategories;

private:
    bool layingOut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiPresetList)
};
