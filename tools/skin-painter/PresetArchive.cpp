/*
 * Gathers only the folder's own *.gmipreset files, without subfolders, and sorts them by name in
 * std::string byte order so the entry order does not depend on the file system. Each is deflated
 * at level 9 with one fixed entry time. The ZIP is built fully in memory and written to the target
 * only after every file has loaded and compressed, so any earlier failure returns false and leaves
 * the target unwritten.
 */
#include "PresetArchive.h"

#include <algorithm>

bool writePresetArchive (const juce::File& presetFolder, const juce::File& target)
{
    auto files = presetFolder.findChildFiles (juce::File::findFiles, false, "*.gmipreset");
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFileName().toStdString() < b.getFileName().toStdString();
    });

    // An empty folder is reported on stderr and counts as a failure rather than producing an empty
    // archive.
    if (files.isEmpty())
    {
        std::fprintf (stderr, "skin-painter: no presets in %s\n", presetFolder.getFullPathName().toRawUTF8());
        return false;
    }

    const juce::Time entryTime (2024, 0, 1, 0, 0, 0, 0, true);
    juce::ZipFile::Builder builder;

    for (const auto& file : files)
    {
        juce::MemoryBlock data;

        if (! file.loadFileAsData (data))
            return false;

        builder.addEntry (new juce::MemoryInputStream (std::move (data)), 9, file.getFileName(), entryTime);
    }

    juce::MemoryOutputStream zip;

    if (! builder.writeToStream (zip, nullptr))
        return false;

    target.getParentDirectory().createDirectory();
    return target.replaceWithData (zip.getData(), zip.getDataSize());
}
