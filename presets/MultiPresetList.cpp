/*
 * Stacks the User and Factory preset trees, each under its title image, in one component whose
 * height follows the trees' heights, and passes their signals on. A preset chosen in either tree
 * is emitted again as presetChosen and then clears the other tree's selection. Update requests are
 * passed on from the User tree only. When a tree's content changes or the list is resized,
 * layoutTrees places the four children again, between layoutStarting and layoutDone.
 */
#include "presets/MultiPresetList.h"

#include "BinaryData.h"

MultiPresetList::MultiPresetList()
    : userTree (true), factoryTree (false)
{
    userTitle.setImage (juce::ImageCache::getFromMemory (BinaryData::preset_titlebar_user_png,
                                                         BinaryData::preset_titlebar_user_pngSize));
    factoryTitle.setImage (juce::ImageCache::getFromMemory (BinaryData::preset_titlebar_factory_png,
                                                            BinaryData::preset_titlebar_factory_pngSize));

    addAndMakeVisible (userTree);
    addAndMakeVisible (factoryTree);
    addAndMakeVisible (factoryTitle);
    addAndMakeVisible (userTitle);

    // Choosing a preset loads it first, then clears the other tree's selection.
    userTree.presetChosen.connect (this, &MultiPresetList::forwardPresetChosen);
    factoryTree.presetChosen.connect (this, &MultiPresetList::forwardPresetChosen);
    // A tree that gains or loses rows changes its total height, so everything below it must move.
    userTree.contentChanged.connect (this, &MultiPresetList::layoutTrees);
    factoryTree.contentChanged.connect (this, &MultiPresetList::layoutTrees);
    userTree.presetChosen.connect (&factoryTree, &PresetTreeView::clearSelection);
    factoryTree.presetChosen.connect (&userTree, &PresetTreeView::clearSelection);

    // Factory presets cannot be overwritten: only the User tree's requests go on.
    userTree.updateRequested.connect (this, &MultiPresetList::forwardUpdateRequested);
}

MultiPresetList::~MultiPresetList() = default;

// The flag picks the tree: true goes to the Factory tree, false to the User tree.
void MultiPresetList::addCategory (bool factory, const std::string& name)
{
    (factory ? factoryTree : userTree).addCategory (name);
}

void MultiPresetList::addPreset (bool factory, const std::string& category, const std::string& name,
                                 const std::string& path, bool inCategory)
{
    (factory ? factoryTree : userTree).addPreset (category, name, path, inCategory);
}

void MultiPresetList::layoutTrees()
{
    // Setting our own bounds below calls resized(), which lands here again.
    if (layingOut)
        return;

    // Restored as the function returns, so later content changes lay out again.
    const juce::ScopedValueSetter<bool> guard (layingOut, true);

    layoutStarting.emit();

    const auto userImage = userTitle.getImage();
    userTitle.setBounds (0, 0, userImage.getWidth(), userImage.getHeight());
    userTree.setBounds (5, userTitle.getBottom() + 5, getWidth(), userTree.getTotalHeight());

    const auto factoryImage = factoryTitle.getImage();
    // The Factory title sits directly under the User tree, with no gap.
    factoryTitle.setBounds (0, userTree.getBottom(), factoryImage.getWidth(), factoryImage.getHeight());
    factoryTree.setBounds (5, factoryTitle.getBottom() + 5, getWidth(), factoryTree.getTotalHeight());

    // Moves the list back to the top of its viewport; layoutDone puts the view back.
    setBounds (0, 0, getWidth(), factoryTree.getBottom() + 10);

    layoutDone.emit();
}

void MultiPresetList::resized()
{
    layoutTrees();
}

void MultiPresetList::forwardPresetChosen (std::string path)
{
    presetChosen.emit (std::move (path));
}

void MultiPresetList::forwardUpdateRequested (std::string path)
{
    updateRequested.emit (std::move (path));
}
