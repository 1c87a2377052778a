#pragma once

#include "util/Signals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

// One preset in a preset tree. Selecting it (by mouse or keyboard) chooses it; a right
// click (its tree view opens the menu) offers to overwrite the file with the current
// state, an offer that factory presets show greyed.
class PresetTreeItem : public juce::TreeViewItem
{
public:
    PresetTreeItem (std::string name, std::string path, bool updatable);
    ~PresetTreeItem() override;

    bool mightContainSubItems() override { return false; }
    int getItemHeight() const override   { return 23; }
    bool canBeSelected() const override;
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemSelectionChanged (bool isNowSelected) override;

    const std::string& getName() const noexcept { return name; }
    const std::string& getPath() const noexcept { return path; }

    // "Update To Current" (ID 1), enabled only where the file may be overwritten.
    juce::PopupMenu createMenu() const;

    // Shows the menu beside that screen point and waits for the choice.
    void showMenu (juce::Point<int> screenPosition);

    Signals::Signal<void (std::string)> presetChosen;
    Signals::Signal<void (std::string)> updateRequested;

private:
    const std::string name;
    const std::string path;
    const bool updatable;
    juce::Image selectionImage;

    // Expires with the item: a rescan, or the host closing the editor, may delete the
    // item while its menu waits for a choice.
    const std::shared_ptr<const bool> lifetime = std::make_shared<const bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetTreeItem)
};
