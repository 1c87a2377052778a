#include "presets/PresetFiles.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace
{
    namespace fs = std::filesystem;

    fs::file_status linkStatus (const juce::File& file)
    {
        std::error_code error;
        return fs::symlink_status (fs::path (file.getFullPathName().toStdString()), error);
    }

    bool isLink (const juce::File& file)        { return fs::is_symlink (linkStatus (file)); }
    bool isPlainFolder (const juce::File& file) { return fs::is_directory (linkStatus (file)); }

    std::string lowerCased (const juce::String& text)
    {
        return text.toLowerCase().toStdString();
    }

    // std::string compares as unsigned bytes, and UTF-8 byte order is code point order.
    bool lessByCharacterCodes (const std::string& a, const std::string& b, const std::string& rawA, const std::string& rawB)
    {
        if (a != b)
            return a < b;

        return rawA < rawB; // only names that differ in case tie; keep their order fixed
    }

    // Writes through a hidden temporary file beside the target and checks the bytes that
    // reached the disk before moving it into place. The temporary file does not end in the
    // preset extension, so one left behind by a crash is never listed as a preset.
    template <typename Writer>
    bool writeThroughTemporary (const juce::File& target, juce::int64 expectedSize, Writer&& write)
    {
        const auto folder = target.getParentDirectory();
        juce::TemporaryFile temp (target, folder.getNonexistentChildFile ("." + target.getFileName() + "_temp", ".part", false));

        {
            juce::FileOutputStream out (temp.getFile());

            if (out.failedToOpen() || ! write (out))
                return false;

            out.flush();

            if (out.getStatus().failed())
                return false;
        }

        return temp.getFile().getSize() == expectedSize && temp.overwriteTargetFileWithTemporary();
    }

    bool isSameFile (const juce::File& a, const juce::File& b)
    {
        std::error_code error;
        return fs::equivalent (fs::path (a.getFullPathName().toStdString()),
                               fs::path (b.getFullPathName().toStdString()), error);
    }
}

bool hasPresetExtension (const juce::File& file)
{
    return file.getFileName().endsWithIgnoreCase (".gmipreset");
}

bool isPlainFile (const juce::File& file)
{
    return fs::is_regular_file (linkStatus (file));
}

std::string categoryName (const juce::File& folder, const juce::File& treeFolder)
{
    return folder.getRelativePathFrom (treeFolder).replaceCharacter ('\\', '/').toStdString();
}

bool compareCategoryFolders (const std::string& categoryA, const std::string& categoryB)
{
    return lessByCharacterCodes (lowerCased (juce::String::fromUTF8 (categoryA.c_str())),
                                 lowerCased (juce::String::fromUTF8 (categoryB.c_str())),
                                 categoryA, categoryB);
}

bool comparePresetFiles (const juce::File& a, const juce::File& b)
{
    return lessByCharacterCodes (lowerCased (a.getFileName()), lowerCased (b.getFileName()),
                                 a.getFileName().toStdString(), b.getFileName().toStdString());
}

std::vector<juce::File> findCategoryFolders (const juce::File& treeFolder)
{
    std::vector<std::pair<std::string, juce::File>> named;

    for (const auto& entry : juce::RangedDirectoryIterator (treeFolder, true, "*", juce::File::findDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto folder = entry.getFile();

        if (isPlainFolder (folder))
            named.emplace_back (categoryName (folder, treeFolder), folder);
    }

    std::sort (named.begin(), named.end(), [] (const auto& a, const auto& b)
    {
        return compareCategoryFolders (a.first, b.first);
    });

    std::vector<juce::File> folders;
    folders.reserve (named.size());

    for (auto& entry : named)
        folders.push_back (std::move (entry.second));

    return folders;
}

std::vector<juce::File> findPresetFiles (const juce::File& folder)
{
    std::vector<juce::File> files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::no))
        if (hasPresetExtension (entry.getFile()) && isPlainFile (entry.getFile()))
            files.push_back (entry.getFile());

    std::sort (files.begin(), files.end(), comparePresetFiles);
    return files;
}

bool containsPresetFiles (const juce::File& folder)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::no))
        if (hasPresetExtension (entry.getFile()) && isPlainFile (entry.getFile()))
            return true;

    return false;
}

juce::File canonicalFile (const juce::File& file)
{
    std::error_code error;
    const auto resolved = fs::weakly_canonical (fs::path (file.getFullPathName().toStdString()), error);
    return error ? file : juce::File (juce::String::fromUTF8 (resolved.string().c_str()));
}

std::string readPlainFile (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! isPlainFile (file) || ! file.loadFileAsData (data) || data.isEmpty())
        return {};

    return std::string (static_cast<const char*> (data.getData()), data.getSize());
}

bool replaceFileContent (const juce::File& target, const std::string& content)
{
    return writeThroughTemporary (target, (juce::int64) content.size(), [&content] (juce::FileOutputStream& out)
    {
        return out.write (content.data(), content.size());
    });
}

bool copyFileSafely (const juce::File& source, const juce::File& target)
{
    if (isSameFile (source, target))
        return true;

    juce::FileInputStream in (source);

    if (! in.openedOk())
        return false;

    const auto size = in.getTotalLength();

    return writeThroughTemporary (target, size, [&in, size] (juce::FileOutputStream& out)
    {
        return out.writeFromInputStream (in, -1) == size;
    });
}

bool copyFolder (const juce::File& source, const juce::File& target)
{
    if (! source.isDirectory() || isLink (target) || ! target.createDirectory())
        return false;

    for (const auto& entry : juce::RangedDirectoryIterator (source, false, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto child = entry.getFile();
        const auto copy = target.getChildFile (child.getFileName());

        if (isPlainFolder (child))
        {
            if (! copyFolder (child, copy))
                return false;
        }
        else if (isPlainFile (child))
        {
            if (! copyFileSafely (child, copy))
                return false;
        }
    }

    return true;
}
