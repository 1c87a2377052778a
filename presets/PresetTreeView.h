#pragma once

#include "ui/LookAndFeel_Grelkmoor.h"
#include "util/Signals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>
#include <string>
#include <unordered_map>

// One preset tree (User or Factory): categories as direct children of an invisible
// root, in the order they were added, then the presets that belong to no category.
// Its presets may be overwritten with the current state when it was made so (User).
class PresetTreeView : public juce::Component,
                       public Signals::Trackable
{
public:
    explicit PresetTreeView (bool presetsCanBeUpdated);
    ~PresetTreeView() override;

    void addCategory (const std::string& name);
    void addPreset (const std::string& category, const std::string& name, const std::string& path, bool inCategory);
    void clearTree();
    void clearSelection();

    // The names of the open categories, and back: the only view state that a rescan keeps.
    void saveOpenness (std::set<std::string>& openCategories) const;
    void restoreOpenness (const std::set<std::string>& openCategories);

    // 23 pixels per row that the tree shows.
    int getTotalHeight() const;

    void resized() override;

    // The tree's clicks: a right click on a preset opens the preset's menu.
    void mouseUp (const juce::MouseEvent&) override;

    juce::TreeView& getTree() noexcept { return tree; }

    // Slots of the tree's items.
    void forwardPresetChosen (std::string path);
    void forwardUpdateRequested (std::string path);
    void forwardContentChanged();
    void selectNextRow();

    Signals::Signal<void (std::string)> presetChosen;
    Signals::Signal<void (std::string)> updateRequested;
    Signals::Signal<void()> contentChanged;

private:
    // A plain tree view is a file drop target of its own that takes every drag, and its
    // items take none, so a drop on the list would reach nobody. This one hands every file
    // drag to the nearest enclosing drop target (the editor), so that the list is part of
    // the window's drop area like any other spot.
    class FileDropForwardingTree : public juce::TreeView
    {
    public:
        bool isInterestedInFileDrag (const juce::StringArray& files) override;
        void fileDragEnter (const juce::StringArray& files, int x, int y) override;
        void fileDragMove (const juce::StringArray& files, int x, int y) override;
        void fileDragExit (const juce::StringArray& files) override;
        void filesDropped (const juce::StringArray& files, int x, int y) override;

    private:
        // The nearest enclosing drop target; position is converted to its coordinates.
        juce::FileDragAndDropTarget* enclosingTarget (juce::Point<int>& position) const;
    };

    void makeNewRoot();

    const bool updatable;
    LookAndFeel_Grelkmoor lookAndFeel;   // outlives the tree
    FileDropForwardingTree tree;
    std::unordered_map<std::string, int> categoryIndex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetTreeView)
};
