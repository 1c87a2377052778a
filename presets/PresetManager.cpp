#include "presets/PresetManager.h"

#include "engine/WobblecrankAudioProcessor.h"
#include "presets/PresetDocument.h"
#include "presets/PresetFiles.h"

#include "BinaryData.h"

namespace
{
    constexpr int userTreeIndex = 0;
    constexpr int factoryTreeIndex = 1;

    juce::Image embeddedImage (const char* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    }

    // Scaled with the button, proportions kept; the hover picture also shows while pressed.
    void setUpButton (juce::ImageButton& button, const juce::Image& normal, const juce::Image& hover,
                      juce::Button::Listener* listener, const char* componentID)
    {
        const auto clear = juce::Colours::white.withAlpha ((juce::uint8) 0);
        button.setImages (false, true, true,
                          normal, 1.0f, clear,
                          hover, 1.0f, clear,
                          hover, 1.0f, clear);
        button.addListener (listener);
        button.setComponentID (componentID);
    }

    juce::File treeFolder (const juce::File& presetsRoot, int treeIndex)
    {
        return presetsRoot.getChildFile (treeIndex == userTreeIndex ? "User" : "Factory");
    }
}

PresetManager::PresetManager (WobblecrankAudioProcessor* processorToUse, int, int)
    : processor (processorToUse)
{
    setOpaque (true);

    background.setImage (embeddedImage (BinaryData::preset_background_png, BinaryData::preset_background_pngSize));
    background.setComponentID ("Background");
    addAndMakeVisible (background);

    viewport = std::make_unique<juce::Viewport>();
    viewport->setViewedComponent (&list, false);
    viewport->setScrollBarsShown (true, false);
    viewport->setScrollBarThickness (7);
    viewport->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (160, 160, 160));
    viewport->setComponentID ("Preset Viewport");
    addAndMakeVisible (*viewport);

    constrainer = std::make_unique<juce::ComponentBoundsConstrainer>();
    constrainer->setMinimumSize (200, 200);

    setUpButton (presetAddButton,
                 embeddedImage (BinaryData::preset_add_preset_png, BinaryData::preset_add_preset_pngSize),
                 embeddedImage (BinaryData::preset_add_preset_hover_png, BinaryData::preset_add_preset_hover_pngSize),
                 this, "Preset Add");
    addAndMakeVisible (presetAddButton);

    list.presetChosen.connect (this, &PresetManager::loadPreset);
    list.updateRequested.connect (this, &PresetManager::updatePresetToCurrent);

    setUpButton (folderAddButton,
                 embeddedImage (BinaryData::preset_add_folder_png, BinaryData::preset_add_folder_pngSize),
                 embeddedImage (BinaryData::preset_add_folder_hover_png, BinaryData::preset_add_folder_hover_pngSize),
                 this, "Folder Add");
    addAndMakeVisible (folderAddButton);

    list.layoutStarting.connect (this, &PresetManager::rememberScrollPosition);
    list.layoutDone.connect (this, &PresetManager::restoreScrollPosition);
}

PresetManager::~PresetManager()
{
    // The window that was handed the constrainer may outlive the panel.
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (auto* peer = juce::ComponentPeer::getPeer (i))
            if (peer->getConstrainer() == constrainer.get())
                peer->setConstrainer (nullptr);
}

//==============================================================================
juce::File PresetManager::getPresetsFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                      .getChildFile ("Grelkmoor")
                      .getChildFile ("Wobblecrank")
                      .getChildFile ("presets");
    folder.createDirectory();
    return folder;
}

void PresetManager::installFactoryPresets (const juce::File& presetsRoot)
{
    const auto factory = treeFolder (presetsRoot, factoryTreeIndex);
    const auto user = treeFolder (presetsRoot, userTreeIndex);
    factory.createDirectory();
    user.createDirectory();

    const bool factoryIsEmpty = ! containsPresetFiles (factory);
    const bool userIsEmpty = ! containsPresetFiles (user);

    if (! factoryIsEmpty && ! userIsEmpty)
        return;

    juce::MemoryInputStream archiveData (BinaryData::factory_presets_zip, (size_t) BinaryData::factory_presets_zipSize, false);
    juce::ZipFile archive (archiveData);

    constexpr auto keepExisting = juce::ZipFile::OverwriteFiles::no;
    constexpr auto noLinks = juce::ZipFile::FollowSymlinks::no;

    if (factoryIsEmpty)
        for (int i = 0; i < archive.getNumEntries(); ++i)
            archive.uncompressEntry (i, factory, keepExisting, noLinks);

    if (userIsEmpty)
        if (const auto index = archive.getIndexOfFileName ("$$-default-$$.gmipreset"); index >= 0)
            archive.uncompressEntry (index, user, keepExisting, noLinks);
}

//==============================================================================
void PresetManager::refresh()
{
    const auto viewY = viewport->getViewPositionY();

    list.userOpenCategories.clear();
    list.factoryOpenCategories.clear();
    list.userTree.saveOpenness (list.userOpenCategories);
    list.factoryTree.saveOpenness (list.factoryOpenCategories);

    list.userTree.clearTree();
    list.factoryTree.clearTree();
    list.userTree.clearSelection();
    list.factoryTree.clearSelection();

    presetCache.clear();

    const auto root = getPresetsFolder();
    installFactoryPresets (root);

    for (const auto treeIndex : { userTreeIndex, factoryTreeIndex })
    {
        const auto folder = treeFolder (root, treeIndex);
        folder.createDirectory();

        for (const auto& category : findCategoryFolders (folder))
            addPresetFolder (treeIndex, category, folder, true);

        addPresetFolder (treeIndex, folder, folder, false);
    }

    list.layoutTrees();
    list.userTree.restoreOpenness (list.userOpenCategories);
    list.factoryTree.restoreOpenness (list.factoryOpenCategories);

    viewport->setViewPosition (0, viewY);
}

void PresetManager::addPresetFolder (int treeIndex, const juce::File& folder, const juce::File& treeFolder, bool asCategory)
{
    const bool factory = treeIndex == factoryTreeIndex;
    const auto category = asCategory ? categoryName (folder, treeFolder) : std::string();

    if (asCategory)
        list.addCategory (factory, category);

    for (const auto& file : findPresetFiles (folder))
    {
        try
        {
            const auto state = readPresetDocument (readPlainFile (file));

            if (! state)
                continue;

            auto path = file.getFullPathName().toStdString();
            presetCache[path] = PresetRecord { *state, path };
            list.addPreset (factory, category, file.getFileNameWithoutExtension().toStdString(), path, asCategory);
        }
        catch (...)
        {
            // a file that cannot be listed is skipped
        }
    }
}

//==============================================================================
std::optional<PluginState> PresetManager::currentState() const
{
    if (processor == nullptr)
        return std::nullopt;

    juce::MemoryBlock block;
    processor->getStateInformation (block);
    return PluginState::fromBytes (block.getData(), block.getSize());
}

bool PresetManager::writeState (const std::string& path, const PluginState& state)
{
    try
    {
        const auto fullPath = juce::String::fromUTF8 (path.c_str());
        return juce::File::isAbsolutePath (fullPath) && replaceFileContent (juce::File (fullPath), presetDocumentText (state));
    }
    catch (...)
    {
        return false;
    }
}

bool PresetManager::writePreset (const std::string& path)
{
    const auto state = currentState();
    return state.has_value() && writeState (path, *state);
}

void PresetManager::loadPreset (std::string path)
{
    const auto it = presetCache.find (path);

    if (it == presetCache.end() || processor == nullptr)
        return;

    const auto bytes = it->second.state.toBytes();
    processor->setStateInformation (bytes.data(), (int) bytes.size());
}

void PresetManager::updatePresetToCurrent (std::string path)
{
    const auto it = presetCache.find (path);

    if (it == presetCache.end())
        return;

    // One capture for file and cache, and a failed write changes neither: the panel
    // must not load a state that the file does not hold.
    if (const auto state = currentState(); state && writeState (it->second.path, *state))
        it->second.state = *state;
}

//==============================================================================
bool PresetManager::importFiles (const juce::StringArray& files)
{
    if (files.isEmpty())
        return false;

    const auto user = getPresetsFolder().getChildFile ("User");
    bool taken = false;

    for (const auto& path : files)
    {
        try
        {
            if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
                continue;

            const juce::File dropped (path);

            if (dropped.isDirectory())
                taken |= importFolder (dropped, user);
            else if (hasPresetExtension (dropped))
                taken |= importPresetFile (dropped, user);
        }
        catch (...)
        {
            // one bad drop does not stop the others
        }
    }

    if (taken)
        refresh();

    return taken;
}

bool PresetManager::importFolder (const juce::File& folder, const juce::File& user)
{
    const auto source = canonicalFile (folder);
    const auto userFolder = canonicalFile (user);
    const auto target = userFolder.getChildFile (folder.getFileName());

    // The User folder, anything that holds it (the presets folder, Documents, ...) and
    // a folder already in User would be copied into themselves.
    if (source == userFolder || userFolder.isAChildOf (source) || source == target)
        return false;

    return copyFolder (source, target);
}

bool PresetManager::importPresetFile (const juce::File& file, const juce::File& user)
{
    const auto source = canonicalFile (file);

    if (! isImportablePresetDocument (readPlainFile (source)))
        return false;

    const auto imported = user.getChildFile ("Imported");
    return imported.createDirectory() && copyFileSafely (source, imported.getChildFile (file.getFileName()));
}

//==============================================================================
void PresetManager::buttonClicked (juce::Button* button)
{
    const auto user = getPresetsFolder().getChildFile ("User");
    user.createDirectory();

    if (button == &presetAddButton)
    {
        const auto chosen = choosePresetFileToSave (user);

        if (chosen != juce::File() && writePreset (chosen.getFullPathName().toStdString()))
            refresh();
    }
    else if (button == &folderAddButton)
    {
        revealFolder (user);
    }
}

juce::File PresetManager::choosePresetFileToSave (const juce::File& userFolder)
{
    juce::FileChooser chooser ("Save Preset", userFolder, "*.gmipreset");
    return chooser.browseForFileToSave (true) ? chooser.getResult() : juce::File();
}

void PresetManager::revealFolder (const juce::File& folder)
{
    folder.revealToUser();
}

void PresetManager::visibilityChanged()
{
    if (isVisible())
        refresh();
}

void PresetManager::userTriedToCloseWindow()
{
    setVisible (false);
}

void PresetManager::resized()
{
    if (isShowing())
        if (auto* peer = getPeer())
            peer->setConstrainer (constrainer.get());

    list.setBounds (list.getX(), list.getY(), getWidth(), list.getHeight());
    repaint();
}

void PresetManager::rememberScrollPosition()
{
    savedViewY = viewport->getViewPositionY();
}

void PresetManager::restoreScrollPosition()
{
    viewport->setViewPosition (0, savedViewY);
}
