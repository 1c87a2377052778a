#pragma once

#include "util/Signals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

// A preset category (a sub-folder of a preset tree), or the tree's invisible root.
// A click toggles it; reaching it with the keyboard opens it and moves on to its first preset.
class CategoryTreeItem : public juce::TreeViewItem
{
public:
    explicit CategoryTreeItem (std::string name);
    ~CategoryTreeItem() override;

    bool mightContainSubItems() override { return true; }
    void itemOpennessChanged (bool isNowOpen) override;
    int getItemHeight() const override   { return 23; }
    bool canBeSelected() const override;
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemClicked (const juce::MouseEvent& e) override;
    void itemDoubleClicked (const juce::MouseEvent&) override {}
    void itemSelectionChanged (bool isNowSelected) override;

    const std::string& getName() const noexcept { return name; }

    Signals::Signal<void()> opennessChanged;
    Signals::Signal<void()> selectedByKeyboard;

private:
    const std::string name;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategoryTreeItem)
};
