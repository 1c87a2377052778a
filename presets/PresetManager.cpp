#include "presets/PresetManager.h"

#include "engine/WobblecrankAudioProcessor.h"
#include "presets/PresetDocument.h"
#include "presets/PresetFiles.h"
#include "ui/WrappedAlertWindow.h"
#include "util/DocumentFile.h"

#include "BinaryData.h"

#include <utility>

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

    juce::String quoted (const juce::String& text)
    {
        return "\"" + text + "\"";
    }

    juce::String withFullStop (const juce::String& text)
    {
        return text.endsWithChar ('.') ? text : text + ".";
    }

    // The reason why a folder is missing: it is created again, which fails the same way.
    juce::Result folderStatus (const juce::File& folder)
    {
        if (folder.isDirectory())
            return juce::Result::ok();

        if (const auto created = folder.createDirectory(); created.failed())
            return created;

        return folder.isDirectory() ? juce::Result::ok() : juce::Result::fail ("it is not a folder");
    }

    juce::String folderFailure (const juce::File& folder, const juce::Result& status)
    {
        return withFullStop ("The folder " + quoted (folder.getFullPathName()) + " could not be created: " + status.getErrorMessage());
    }

    // The install failure last told, shared by every panel of the process as the folders
    // are: told once, not at every scan or in every editor, until an install succeeds.
    // Message thread only.
    juce::String& toldInstallFailure()
    {
        static juce::String told;
        return told;
    }

    // Why a dropped file with the preset extension was not taken as a preset.
    juce::String whyNotAPreset (const juce::File& dropped)
    {
        const auto source = canonicalFile (dropped);

        if (! source.exists())
            return "it does not exist";

        if (! isPlainFile (source))
            return "it is not a plain file";

        if (source.getSize() > (juce::int64) DocumentFile::maxSize)
            return "it is over 1 MB, far too big for a preset";

        if (source.getSize() == 0)
            return "it is empty";

        if (readPlainFile (source).empty())
            return "it could not be read";

        return "it does not hold a preset";
    }
}

// Shows a folder in the desktop's file browser and tells when that failed. On Linux JUCE
// hands the folder to a shell in the background and never learns whether any browser
// started, so the opener is run here and its exit code watched.
class PresetManager::FolderOpener : private juce::Timer
{
public:
    explicit FolderOpener (std::function<void()> onFailure) : failed (std::move (onFailure)) {}

    bool open (const juce::File& folder)
    {
       #if JUCE_LINUX || JUCE_BSD
        if (! process.start (juce::StringArray { "xdg-open", folder.getFullPathName() }, 0))
            return false;

        ticksLeft = 100;
        startTimer (100);
        return true;
       #else
        folder.revealToUser();
        return folder.isDirectory();
       #endif
    }

private:
    void timerCallback() override
    {
        if (process.isRunning())
        {
            // Some openers wait for the browser they started: still running is success.
            if (--ticksLeft <= 0)
                stopTimer();

            return;
        }

        stopTimer();

        if (process.getExitCode() != 0)
            failed();
    }

    std::function<void()> failed;
    juce::ChildProcess process;
    int ticksLeft = 0;
};

// Calls back, on the message thread, once the given check holds; it is asked every 100 ms.
class PresetManager::OnScreenWaiter : private juce::Timer
{
public:
    OnScreenWaiter (std::function<bool()> isOnScreen, std::function<void()> onScreen)
        : check (std::move (isOnScreen)), then (std::move (onScreen)) {}

    void wait() { startTimer (100); }

private:
    void timerCallback() override
    {
        if (! check())
            return;

        stopTimer();
        then();
    }

    std::function<bool()> check;
    std::function<void()> then;
};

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

juce::Result PresetManager::installFactoryPresets (const juce::File& presetsRoot)
{
    return installFactoryPresets (presetsRoot, [] (const juce::File& target, const std::string& content)
    {
        return replaceFileContent (target, content);
    });
}

juce::Result PresetManager::installFactoryPresets (const juce::File& presetsRoot, const PresetFileWriter& writeFile)
{
    const auto factory = treeFolder (presetsRoot, factoryTreeIndex);
    const auto user = treeFolder (presetsRoot, userTreeIndex);
    factory.createDirectory();
    user.createDirectory();

    const bool userIsEmpty = ! containsPresetFiles (user);

    juce::MemoryInputStream archiveData (BinaryData::factory_presets_zip, (size_t) BinaryData::factory_presets_zipSize, false);
    juce::ZipFile archive (archiveData);

    // A start that was cut short (a full disk, a crash) left files missing, empty or
    // half written: each comes back whole, and one that reads as a preset stays as it is.
    // The reasons why files could not be written are gathered, each once.
    const auto unpack = [&archive, &writeFile] (int index, const juce::File& folder, juce::StringArray& reasons)
    {
        const auto* entry = archive.getEntry (index);

        if (entry == nullptr || entry->filename.isEmpty() || entry->filename.containsAnyOf ("/\\"))
            return true;

        const auto target = folder.getChildFile (entry->filename);

        if (readPresetDocument (readPlainFile (target)).has_value())
            return true;

        std::unique_ptr<juce::InputStream> stream (archive.createStreamForEntry (index));
        juce::MemoryBlock bytes;

        if (stream == nullptr || stream->readIntoMemoryBlock (bytes) != (size_t) entry->uncompressedSize)
            return true;

        const auto written = writeFile (target, std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()));

        if (written.failed())
            reasons.addIfNotAlreadyThere (written.getErrorMessage().isNotEmpty() ? written.getErrorMessage()
                                                                                 : juce::String ("the file could not be written"));

        return written.wasOk();
    };

    juce::StringArray factoryReasons, userReasons;
    int factoryMissing = 0;

    for (int i = 0; i < archive.getNumEntries(); ++i)
        if (! unpack (i, factory, factoryReasons))
            ++factoryMissing;

    bool defaultMissing = false;

    if (userIsEmpty)
        if (const auto index = archive.getIndexOfFileName ("$$-default-$$.gmipreset"); index >= 0)
            defaultMissing = ! unpack (index, user, userReasons);

    if (factoryMissing == 0 && ! defaultMissing)
        return juce::Result::ok();

    const auto because = [] (const juce::StringArray& reasons)
    {
        return withFullStop (reasons.joinIntoString ("; "));
    };

    const auto factoryCount = juce::String (archive.getNumEntries());
    juce::StringArray told;

    if (factoryMissing == archive.getNumEntries())
        told.add ("None of the " + factoryCount + " factory presets could be unpacked into "
                  + quoted (factory.getFullPathName()) + ": " + because (factoryReasons));
    else if (factoryMissing > 0)
        told.add (juce::String (factoryMissing) + " of the " + factoryCount + " factory presets could not be unpacked into "
                  + quoted (factory.getFullPathName()) + ": " + because (factoryReasons));

    if (defaultMissing)
        told.add ("The default preset could not be unpacked into " + quoted (user.getFullPathName()) + ": "
                  + because (userReasons));

    told.add ("What is missing is unpacked again each time the preset list is opened.");
    return juce::Result::fail (told.joinIntoString ("\n"));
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
    const auto installed = installFactoryPresets (root);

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

    // Only a panel that the user looks at explains why it lists nothing.
    if (isVisible())
        reportMissingFolders (root);

    tellInstallFailure (installed);
}

void PresetManager::tellInstallFailure (const juce::Result& installed)
{
    if (installed.wasOk())
    {
        toldInstallFailure().clear();
        pendingInstallFailure.clear();
        return;
    }

    pendingInstallFailure = installed.getErrorMessage();

    if (onScreenWaiter == nullptr)
        onScreenWaiter = std::make_unique<OnScreenWaiter> ([this] { return getTopLevelComponent()->isShowing(); },
                                                           [this] { tellPendingInstallFailure(); });

    if (getTopLevelComponent()->isShowing())
        tellPendingInstallFailure();
    else
        onScreenWaiter->wait();
}

void PresetManager::tellPendingInstallFailure()
{
    auto why = std::exchange (pendingInstallFailure, {});

    if (why.isEmpty() || why == toldInstallFailure())
        return;

    toldInstallFailure() = why;
    reportFailure ("Presets not installed", why);
}

void PresetManager::reportMissingFolders (const juce::File& presetsRoot)
{
    for (const auto& folder : { presetsRoot, treeFolder (presetsRoot, userTreeIndex), treeFolder (presetsRoot, factoryTreeIndex) })
    {
        if (const auto status = folderStatus (folder); status.failed())
        {
            reportFailure ("Presets not listed", folderFailure (folder, status));
            return;
        }
    }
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

juce::Result PresetManager::writeState (const std::string& path, const PluginState& state)
{
    try
    {
        const auto fullPath = juce::String::fromUTF8 (path.c_str());

        if (! juce::File::isAbsolutePath (fullPath))
            return juce::Result::fail ("it is not a full path");

        return replaceFileContent (juce::File (fullPath), presetDocumentText (state));
    }
    catch (...)
    {
        return juce::Result::fail ("the preset document could not be built");
    }
}

juce::Result PresetManager::writeCurrentState (const std::string& path)
{
    const auto state = currentState();
    return state.has_value() ? writeState (path, *state) : juce::Result::fail ("the plug-in gave no state");
}

bool PresetManager::writePreset (const std::string& path)
{
    return writeCurrentState (path).wasOk();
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
    const auto state = currentState();
    const auto written = state.has_value() ? writeState (it->second.path, *state)
                                           : juce::Result::fail ("the plug-in gave no state");

    if (written.wasOk())
        it->second.state = *state;
    else
        reportFailure ("Preset not updated",
                       withFullStop (quoted (juce::File (juce::String::fromUTF8 (it->second.path.c_str())).getFileNameWithoutExtension())
                                     + " could not be written: " + written.getErrorMessage()));
}

//==============================================================================
bool PresetManager::importFiles (const juce::StringArray& files, const std::function<bool()>& offerToOtherTakers)
{
    if (files.isEmpty())
        return false;

    const auto user = getPresetsFolder().getChildFile ("User");
    bool taken = false;
    juce::StringArray failures;
    int firstFileFailure = -1;

    for (int i = 0; i < files.size(); ++i)
    {
        const auto& path = files[i];

        try
        {
            if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
                continue;

            const juce::File dropped (path);
            std::optional<juce::Result> copied;

            if (dropped.isDirectory())
                copied = importFolder (dropped, user);
            else if (hasPresetExtension (dropped))
                copied = importPresetFile (dropped, user).value_or (juce::Result::fail (whyNotAPreset (dropped)));

            // Files of other kinds are not failures: they may be another taker's.
            if (! copied.has_value())
                continue;

            if (copied->wasOk())
            {
                taken = true;
                continue;
            }

            if (i == 0)
                firstFileFailure = failures.size();

            failures.add (withFullStop (quoted (dropped.getFileName()) + ": " + copied->getErrorMessage()));
        }
        catch (...)
        {
            // one bad drop does not stop the others
        }
    }

    if (taken)
        refresh();
    else if (offerToOtherTakers != nullptr && offerToOtherTakers() && firstFileFailure >= 0)
        failures.remove (firstFileFailure);   // a document of theirs under the preset extension

    if (! failures.isEmpty())
        reportFailure ("Import failed", failures.joinIntoString ("\n"));

    return taken;
}

juce::Result PresetManager::importFolder (const juce::File& folder, const juce::File& user)
{
    const auto source = canonicalFile (folder);
    const auto userFolder = canonicalFile (user);
    const auto target = userFolder.getChildFile (folder.getFileName());

    // The User folder, anything that holds it (the presets folder, Documents, ...) and
    // a folder already in User would be copied into themselves.
    if (source == userFolder || userFolder.isAChildOf (source))
        return juce::Result::fail ("the folder holds the User presets folder");

    if (source == target)
        return juce::Result::fail ("the folder is already in the User presets folder");

    return copyFolder (source, target);
}

std::optional<juce::Result> PresetManager::importPresetFile (const juce::File& file, const juce::File& user)
{
    const auto source = canonicalFile (file);
    const auto text = readPlainFile (source);

    // Read once: what is copied is what was checked, even if the file changes meanwhile.
    if (! isImportablePresetDocument (text))
        return std::nullopt;

    const auto imported = user.getChildFile ("Imported");
    const auto target = imported.getChildFile (file.getFileName());

    if (const auto created = imported.createDirectory(); created.failed())
        return juce::Result::fail (folderFailure (imported, created));

    if (canonicalFile (target) == source)
        return juce::Result::ok();

    return replaceFileContent (target, text);
}

//==============================================================================
void PresetManager::buttonClicked (juce::Button* button)
{
    const auto user = getPresetsFolder().getChildFile ("User");
    const auto userStatus = user.createDirectory();

    if (button == &presetAddButton)
    {
        if (userStatus.failed())
        {
            reportFailure ("Preset not saved", folderFailure (user, userStatus));
            return;
        }

        // The host may close the editor while a dialog waits for the user.
        const juce::Component::SafePointer<PresetManager> alive (this);
        auto chosen = choosePresetFileToSave (user);

        if (chosen == juce::File() || alive == nullptr)
            return;

        // Nothing but the extension would make a hidden file with no name to list.
        const auto name = chosen.getFileName().dropLastCharacters (hasPresetExtension (chosen) ? 10 : 0);

        if (name.trim().isEmpty())
        {
            reportFailure ("Preset not saved", "The preset has no name: type one before \".gmipreset\".");
            return;
        }

        // The scan lists only files with the extension.
        if (! hasPresetExtension (chosen))
            chosen = chosen.getSiblingFile (chosen.getFileName() + ".gmipreset");

        if (chosen.exists() && (! confirmOverwrite (chosen) || alive == nullptr))
            return;

        if (const auto written = writeCurrentState (chosen.getFullPathName().toStdString()); written.wasOk())
            refresh();
        else
            reportFailure ("Preset not saved",
                           withFullStop (quoted (chosen.getFileName()) + " could not be written: " + written.getErrorMessage()));
    }
    else if (button == &folderAddButton)
    {
        if (userStatus.failed())
            reportFailure ("Folder not shown", folderFailure (user, userStatus));
        else if (! revealFolder (user))
            reportFailure ("Folder not shown", "No file browser could be opened to show " + quoted (user.getFullPathName()) + ".");
    }
}

juce::File PresetManager::choosePresetFileToSave (const juce::File& userFolder)
{
    // The dialog asks nothing before replacing: the name may still gain its extension, and
    // the question is ours, sized and placed for the editor, whichever name was typed.
    juce::FileChooser chooser ("Save Preset", userFolder, "*.gmipreset");
    return chooser.browseForFileToSave (false) ? chooser.getResult() : juce::File();
}

juce::Component* PresetManager::windowToCentreOn()
{
    // The editor, not the panel: the panel sits at the window's left edge, is narrower than
    // any message and may be hidden; the editor is what a message must fit in.
    juce::Component* centre = findParentComponentOfClass<juce::AudioProcessorEditor>();

    if (centre == nullptr)
        centre = getTopLevelComponent();

    return centre->isShowing() ? centre : nullptr;
}

bool PresetManager::confirmOverwrite (const juce::File& file)
{
    WrappedAlertWindow question ("Save Preset", quoted (file.getFileName()) + " already exists. Do you want to replace it?",
                                 juce::MessageBoxIconType::WarningIcon, windowToCentreOn(), { "Replace", "Cancel" });
    return question.runModalLoop() == 1;
}

bool PresetManager::revealFolder (const juce::File& folder)
{
    const auto shown = folder.getFullPathName();

    folderOpener = std::make_unique<FolderOpener> ([this, shown]
    {
        reportFailure ("Folder not shown", "No file browser could be opened to show " + quoted (shown) + ".");
    });

    return folderOpener->open (folder);
}

void PresetManager::reportFailure (const juce::String& whatFailed, const juce::String& why)
{
    auto* window = new WrappedAlertWindow (whatFailed, why, juce::MessageBoxIconType::WarningIcon, windowToCentreOn(), { "OK" });
    window->enterModalState (true, nullptr, true);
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
