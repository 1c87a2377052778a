#pragma once

#include "util/Signals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

// One preset in a preset tree. Selecting it (by mouse or keyboard) chooses it; a right
// click offers to overwrite the file with the current state.
class PresetTreeItem : public juce::TreeViewItem
{
public:
    PresetTreeItem (std::string name, std::string path);
    ~PresetTreeItem() override;

    bool mightContainSubItems() override { return false; }
    int getItemHeight() const override   { return 23; }
    bool canBeSelected() const override;
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemClicked (const juce::MouseEvent& e) override;
    void itemSelectionChanged (bool isNowSelected) override;

    const std::string& getName() const noexcept { return name; }
    const std::string& getPath() const noexcept { return path; }

    Signals::Signal<void (std::string)> presetChosen;
    Signals::Signal<void (std::string)> updateRequested;

private:
    const std::string name;
    const std::string path;
    juce::Image selectionImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetTreeItem)
};
