#include "presets/PresetManager.h"

#include "engine/WobblecrankAudioProcessor.h"
#include "presets/PresetDocument.h"
#include "presets/PresetFiles.h"
#include "ui/WrappedAlertWindow.h"
#include "util/DocumentFile.h"

#include "BinaryData.h"

#include <cstring>
#include <set>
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

    constexpr const char* presetExtension = ".gmipreset";

    // A preset's name as the list shows it and as a user types it: blanks around it
    // trimmed, the extension read whatever its case.
    juce::String presetNameOf (const juce::File& file)
    {
        auto name = file.getFileName().trim();

        if (name.endsWithIgnoreCase (presetExtension))
            name = name.dropLastCharacters ((int) std::strlen (presetExtension));

        return name.trim();
    }

    // One preset per name: a file whose name differs from it only in the case of its
    // extension or in blanks is that preset.
    juce::File presetFileNamed (const juce::File& folder, const juce::String& name)
    {
        const auto plain = folder.getChildFile (name + presetExtension);

        if (plain.exists())
            return plain;

        for (const auto& file : findPresetFiles (folder))
            if (presetNameOf (file) == name)
                return file;

        return plain;
    }

    // The folder itself or one inside it, links resolved.
    bool isWithin (const juce::File& file, const juce::File& folder)
    {
        const auto resolved = canonicalFile (file);
        const auto resolvedFolder = canonicalFile (folder);
        return resolved == resolvedFolder || resolved.isAChildOf (resolvedFolder);
    }

    // The save dialog lists folders and preset files, the extension matched whatever its case.
    class PresetFileFilter : public juce::FileFilter
    {
    public:
        PresetFileFilter() : juce::FileFilter ("Presets") {}
        bool isFileSuitable (const juce::File& file) const override  { return hasPresetExtension (file); }
        bool isDirectorySuitable (const juce::File&) const override  { return true; }
    };

    // Gives a component the keys once its window has them, trying for two seconds.
    class FocusOnceWindowHasKeys : private juce::Timer
    {
    public:
        explicit FocusOnceWindowHasKeys (juce::Component& toFocus) : target (&toFocus) { startTimer (20); }

    private:
        void timerCallback() override
        {
            if (target == nullptr || target->hasKeyboardFocus (false) || ++ticks > 100)
            {
                stopTimer();
                return;
            }

            // The window asks for the keys again until it has them: asked before the server
            // shows it, it is refused.
            if (auto* peer = target->getPeer(); peer != nullptr && target->isShowing())
            {
                if (peer->isFocused())
                    target->grabKeyboardFocus();
                else
                    peer->grabFocus();
            }
        }

        juce::Component::SafePointer<juce::Component> target;
        int ticks = 0;
    };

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

        const auto text = readPlainFile (source);

        if (text.empty())
            return "it could not be read";

        const auto why = whyNotOurPreset (text);
        return why.empty() ? "it does not hold a preset" : juce::String (why);
    }

    // The bad preset files already told, each as it was then (path, size, time of its last
    // change), shared by every panel of the process: a file is told once, not at every
    // scan or in every editor, and again only once it has changed. Message thread only.
    std::set<std::string>& toldUnlistedPresets()
    {
        static std::set<std::string> told;
        return told;
    }

    std::string unlistedPresetKey (const juce::File& file)
    {
        return file.getFullPathName().toStdString() + "\n" + std::to_string (file.getSize()) + "\n"
               + std::to_string (file.getLastModificationTime().toMilliseconds());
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
    unlistedPresets.clear();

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

    // Told where the user opened the list: a window shown while the editor is not on the
    // screen yet would open behind it.
    if (isShowing())
        tellUnlistedPresets();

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

void PresetManager::tellUnlistedPresets()
{
    constexpr int mostShown = 8;
    juce::StringArray lines;
    int notShown = 0;

    for (const auto& file : unlistedPresets)
    {
        if (! toldUnlistedPresets().insert (unlistedPresetKey (file)).second)
            continue;

        if (lines.size() < mostShown)
            lines.add (withFullStop (quoted (file.getFullPathName()) + ": " + whyNotAPreset (file)));
        else
            ++notShown;
    }

    unlistedPresets.clear();

    if (lines.isEmpty())
        return;

    if (notShown > 0)
        lines.add ("And " + juce::String (notShown) + " more.");

    reportFailure (lines.size() == 1 ? "Preset not listed" : "Presets not listed", lines.joinIntoString ("\n"));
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
            {
                unlistedPresets.push_back (file);
                continue;
            }

            auto path = file.getFullPathName().toStdString();
            presetCache[path] = PresetRecord { *state, path };
            list.addPreset (factory, category, file.getFileNameWithoutExtension().toStdString(), path, asCategory);
        }
        catch (...)
        {
            unlistedPresets.push_back (file);   // a file that cannot be listed is skipped, and told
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
    currentPreset = juce::File (juce::String::fromUTF8 (path.c_str()));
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
    {
        it->second.state = *state;
        currentPreset = juce::File (juce::String::fromUTF8 (it->second.path.c_str()));
    }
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

    // A copy cut short (a full disk) takes back every folder and file it made.
    MadeOnDisk made;
    const auto copied = copyFolder (source, target, &made);

    if (copied.failed())
        made.removeAll();

    return copied;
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

    // A failed copy leaves no folder behind that it made.
    MadeOnDisk made;

    if (const auto created = made.createFolder (imported); created.failed())
    {
        made.removeAll();
        return juce::Result::fail (folderFailure (imported, created));
    }

    if (canonicalFile (target) == source)
        return juce::Result::ok();

    const auto copied = replaceFileContent (target, text);

    if (copied.failed())
        made.removeAll();

    return copied;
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
        const auto chosen = choosePresetFileToSave (saveDialogStart (user));

        if (chosen != juce::File() && alive != nullptr)
            saveAs (chosen, user);
    }
    else if (button == &folderAddButton)
    {
        if (userStatus.failed())
            reportFailure ("Folder not shown", folderFailure (user, userStatus));
        else if (! revealFolder (user))
            reportFailure ("Folder not shown", "No file browser could be opened to show " + quoted (user.getFullPathName()) + ".");
    }
}

juce::File PresetManager::saveDialogStart (const juce::File& user) const
{
    if (currentPreset == juce::File())
        return user;

    // A User preset's own folder (its category); any other preset is saved into User.
    auto folder = currentPreset.getParentDirectory();

    if (! folder.isDirectory() || ! isWithin (folder, user))
        folder = user;

    return folder.getChildFile (presetNameOf (currentPreset) + presetExtension);
}

void PresetManager::saveAs (const juce::File& chosen, const juce::File& user)
{
    const auto name = presetNameOf (chosen);

    // Nothing but the extension would make a hidden file with no name to list.
    if (name.isEmpty())
    {
        reportFailure ("Preset not saved", "The preset has no name: type one before \".gmipreset\".");
        return;
    }

    // The list shows User and the folders inside it: a preset anywhere else would never be listed.
    const auto folder = chosen.getParentDirectory();

    if (! isWithin (folder, user))
    {
        reportFailure ("Preset not saved",
                       quoted (name) + " would be saved outside the User folder " + quoted (user.getFullPathName())
                           + ". Presets are saved there or in a folder inside it, which the list shows as a category: "
                             "type \"Category/Name\" to save into one.");
        return;
    }

    const auto target = presetFileNamed (folder, name);
    const juce::Component::SafePointer<PresetManager> alive (this);

    if (target.exists() && (! confirmOverwrite (target) || alive == nullptr))
        return;

    // A category typed with the name ("live/verse one") is made here; a failed save takes it back.
    MadeOnDisk made;
    auto written = made.createFolder (folder);

    if (written.failed())
        written = juce::Result::fail (folderFailure (folder, written));
    else
        written = writeCurrentState (target.getFullPathName().toStdString());

    if (written.wasOk())
    {
        currentPreset = target;
        refresh();
        return;
    }

    made.removeAll();
    reportFailure ("Preset not saved", withFullStop (quoted (target.getFileName()) + " could not be written: " + written.getErrorMessage()));
}

juce::File PresetManager::choosePresetFileToSave (const juce::File& startingFile)
{
    // The library's own dialog, on the editor and no larger than it. The desktop's (zenity)
    // is placed by the window manager wherever it likes, 1096 x 822, and takes no parent
    // from the library. The dialog asks nothing before replacing: the question is ours,
    // for the file that is then written, whichever way the name was typed.
    PresetFileFilter filter;
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                        startingFile, &filter, nullptr);
    juce::FileChooserDialogBox dialog ("Save Preset", {}, browser, false, browser.findColour (juce::AlertWindow::backgroundColourId));

    // The name is typed at once: the dialog's window keeps the keys to itself when it opens.
    juce::Component* nameBox = nullptr;

    for (auto* child : browser.getChildren())
        if (dynamic_cast<juce::TextEditor*> (child) != nullptr)
            nameBox = child;

    const auto focusName = nameBox != nullptr ? std::make_unique<FocusOnceWindowHasKeys> (*nameBox) : nullptr;

    const auto area = saveDialogArea (windowToCentreOn());
    return dialog.showAt (area.getX(), area.getY(), area.getWidth(), area.getHeight()) ? browser.getSelectedFile (0) : juce::File();
}

juce::Rectangle<int> PresetManager::saveDialogArea (juce::Component* editor)
{
    // The library's own size where the editor has room for it; the dialog's smallest otherwise.
    constexpr int width = 600, height = 500, smallest = 300, insideEdge = 10;

    if (editor == nullptr)
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        const auto screen = display != nullptr ? display->userArea : juce::Rectangle<int> (0, 0, 1024, 768);
        return juce::Rectangle<int> (width, height).withCentre (screen.getCentre());
    }

    const auto window = editor->getScreenBounds();
    const auto area = juce::Rectangle<int> (juce::jmax (smallest, juce::jmin (width, window.getWidth() - 2 * insideEdge)),
                                            juce::jmax (smallest, juce::jmin (height, window.getHeight() - 2 * insideEdge)))
                          .withCentre (window.getCentre());

    // An editor partly off the screen keeps the dialog on it.
    return area.constrainedWithin (editor->getParentMonitorArea());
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
