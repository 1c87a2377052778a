/*
 * Builds one preset list inside a JUCE TreeView: an invisible root holds categories, created on
 * demand and indexed by name, and presets sit either under their category or straight under the
 * root. Each item's signals are wired to this view's slots, which re-emit them as the view's own
 * signals, so outside code connects only to the view. Category openness is kept as a set of names,
 * so it can be saved before clearTree and reapplied after the tree is rebuilt. A right-button
 * release on a preset opens its menu. File drags over the tree are handed up to the nearest
 * enclosing drop target, with coordinates converted to that target's space.
 */
#include "presets/PresetTreeView.h"

#include "presets/CategoryTreeItem.h"
#include "presets/PresetTreeItem.h"

PresetTreeView::PresetTreeView (bool presetsCanBeUpdated)
    : updatable (presetsCanBeUpdated)
{
    lookAndFeel.closedTriangleColour = juce::Colour (77, 238, 207);
    lookAndFeel.openTriangleColour = juce::Colour (253, 248, 83);

    addAndMakeVisible (tree);
    makeNewRoot();
    tree.setLookAndFeel (&lookAndFeel);
    // The second argument asks for events from nested children too, so releases over item rows and
    // the viewport also reach mouseUp.
    tree.addMouseListener (this, true);
}

PresetTreeView::~PresetTreeView()
{
    tree.removeMouseListener (this);
    // deleteRootItem deletes the root item, and with it every category and preset under it. This
    // happens before the look and feel is detached.
    tree.deleteRootItem();
    tree.setLookAndFeel (nullptr);
}

void PresetTreeView::makeNewRoot()
{
    tree.setRootItem (new CategoryTreeItem ("Root"));
    tree.setRootItemVisible (false);
}

void PresetTreeView::addCategory (const std::string& name)
{
    // Duplicate names are ignored, so addPreset can call this for every preset in a category.
    if (categoryIndex.count (name) != 0)
        return;

    auto* root = tree.getRootItem();
    auto* item = new CategoryTreeItem (name);
    item->opennessChanged.connect (this, &PresetTreeView::forwardContentChanged);
    item->selectedByKeyboard.connect (this, &PresetTreeView::selectNextRow);
    root->addSubItem (item);
    // Sub-items are only ever appended, so the position recorded here stays correct until
    // clearTree. The first category added gets 0.
    categoryIndex[name] = root->getNumSubItems() - 1;
}

void PresetTreeView::addPreset (const std::string& category, const std::string& name, const std::string& path, bool inCategory)
{
    auto* parent = tree.getRootItem();

    if (inCategory)
    {
        addCategory (category);
        // at() cannot throw here, because addCategory has just made sure the name is in the index.
        parent = parent->getSubItem (categoryIndex.at (category));
    }

    auto* item = new PresetTreeItem (name, path, updatable);
    item->presetChosen.connect (this, &PresetTreeView::forwardPresetChosen);
    item->updateRequested.connect (this, &PresetTreeView::forwardUpdateRequested);
    parent->addSubItem (item);
}

void PresetTreeView::clearTree()
{
    tree.deleteRootItem();
    makeNewRoot();
    // The index must be emptied with the items, or later lookups would return positions in a root
    // that no longer has them.
    categoryIndex.clear();
}

void PresetTreeView::clearSelection()
{
    tree.clearSelectedItems();
}

void PresetTreeView::saveOpenness (std::set<std::string>& openCategories) const
{
    // The root is hidden, so every category has a row of its own; presets inside closed categories
    // have no rows and are skipped.
    for (int row = 0; row < tree.getNumRowsInTree(); ++row)
        if (auto* category = dynamic_cast<CategoryTreeItem*> (tree.getItemOnRow (row)))
            if (category->isOpen())
                openCategories.insert (category->getName());
}

void PresetTreeView::restoreOpenness (const std::set<std::string>& openCategories)
{
    auto* root = tree.getRootItem();

    for (int i = 0; i < root->getNumSubItems(); ++i)
        if (auto* category = dynamic_cast<CategoryTreeItem*> (root->getSubItem (i)))
            category->setOpen (openCategories.count (category->getName()) != 0);
}

int PresetTreeView::getTotalHeight() const
{
    int height = 0;

    for (int row = 0; row < tree.getNumRowsInTree(); ++row)
        height += tree.getItemOnRow (row)->getItemHeight();

    return height;
}

void PresetTreeView::resized()
{
    tree.setBounds (getLocalBounds());
}

// The menu opens when the right button comes up over the preset it went down on, and
// beside the pointer: neither the release of a slow click nor a second click can choose
// its entry. (The tree's items hear only presses.)
void PresetTreeView::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
        return;

    const auto inTree = event.getEventRelativeTo (&tree);

    if (! tree.getLocalBounds().contains (inTree.getPosition()))
        return;

    // Items are looked up by row from the y coordinate alone, which is why the x coordinate is
    // checked separately below.
    auto* item = dynamic_cast<PresetTreeItem*> (tree.getItemAt (inTree.y));

    // Clicks left of an item, on its indent, are not the item's.
    if (item == nullptr || item != tree.getItemAt (inTree.getMouseDownY())
         || inTree.x < item->getItemPosition (true).getX())
        return;

    item->showMenu (event.getScreenPosition());
}

void PresetTreeView::forwardPresetChosen (std::string path)
{
    presetChosen.emit (std::move (path));
}

void PresetTreeView::forwardUpdateRequested (std::string path)
{
    updateRequested.emit (std::move (path));
}

void PresetTreeView::forwardContentChanged()
{
    contentChanged.emit();
}

void PresetTreeView::selectNextRow()
{
    if (auto* selected = tree.getSelectedItem (0))
        if (auto* next = tree.getItemOnRow (selected->getRowNumberInTree() + 1))
            next->setSelected (true, true);
}

//==============================================================================
juce::FileDragAndDropTarget* PresetTreeView::FileDropForwardingTree::enclosingTarget (juce::Point<int>& position) const
{
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
    {
        // The tree's direct parent, PresetTreeView, is not a drop target, so the search goes on to
        // higher ancestors.
        if (auto* target = dynamic_cast<juce::FileDragAndDropTarget*> (c))
        {
            position = c->getLocalPoint (this, position);
            return target;
        }
    }

    return nullptr;
}

bool PresetTreeView::FileDropForwardingTree::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only the existence of a target matters here, so the converted position is thrown away.
    juce::Point<int> unused;
    auto* target = enclosingTarget (unused);
    return target != nullptr && target->isInterestedInFileDrag (files);
}

void PresetTreeView::FileDropForwardingTree::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    juce::Point<int> p (x, y);

    if (auto* target = enclosingTarget (p))
        target->fileDragEnter (files, p.x, p.y);
}

void PresetTreeView::FileDropForwardingTree::fileDragMove (const juce::StringArray& files, int x, int y)
{
    juce::Point<int> p (x, y);

    if (auto* target = enclosingTarget (p))
        target->fileDragMove (files, p.x, p.y);
}

void PresetTreeView::FileDropForwardingTree::fileDragExit (const juce::StringArray& files)
{
    juce::Point<int> unused;

    if (auto* target = enclosingTarget (unused))
        target->fileDragExit (files);
}

void PresetTreeView::FileDropForwardingTree::filesDropped (const juce::StringArray& files, int x, int y)
{
    juce::Point<int> p (x, y);

    if (auto* target = enclosingTarget (p))
        target->filesDropped (files, p.x, p.y);
}
