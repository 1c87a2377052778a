/*
 * Lists, reads and writes the preset folders by each entry's own status, so a symbolic link is
 * neither a folder nor a plain file and is skipped. Scans sort categories and files by lower-cased
 * name, with the raw name as tie-break. Writes go through writeThroughTemporary, which checks that
 * the target can be replaced, writes and measures a temporary beside it, gives it the old mode and
 * renames it over the target. MadeOnDisk records what copyFolder and createFolder create, so that
 * removeAll can take it back in reverse order.
 */
#include "presets/PresetFiles.h"

#include "util/DocumentFile.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

namespace
{
    namespace fs = std::filesystem;

    fs::file_status linkStatus (const juce::File& file)
    {
        std::error_code error;
        // The error is swallowed: a status that cannot be read is accepted by none of the is_*
        // checks, so the file counts as neither a link, a folder nor a plain file.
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
        // Lower-cased forms decide first: "Pad" and "bass" become "pad" and "bass", so bass sorts
        // first although 'P' is below 'b' as a raw byte. A prefix sorts before its longer names,
        // since std::string compares that way.
        if (a != b)
            return a < b;

        return rawA < rawB; // only names that differ in case tie; keep their order fixed
    }

    fs::path pathOf (const juce::File& file)
    {
        return fs::path (file.getFullPathName().toStdString());
    }

    // Renaming a new file over the target would ignore the target's mode, so a file that
    // cannot be written is refused first. Root may write any file, so the mode bits count
    // as well: a file without any write bit is read-only for everybody.
    juce::Result checkReplaceable (const juce::File& target, std::optional<fs::perms>& keptMode)
    {
        std::error_code error;
        const auto status = fs::symlink_status (pathOf (target), error);

        // A target that does not exist, or whose status cannot be read, needs no check: the write
        // creates it and keptMode stays empty.
        if (error || ! fs::exists (status))
            return juce::Result::ok();

        if (! fs::is_regular_file (status))
            return juce::Result::fail ("it is not a plain file");

        constexpr auto anyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

        // hasWriteAccess covers the current user; the mode test refuses a file that no one may
        // write, even for root.
        if ((status.permissions() & anyWrite) == fs::perms::none || ! target.hasWriteAccess())
            return juce::Result::fail ("the file is read-only");

        // Kept so that the renamed temporary gets the target's mode instead of the default mode of
        // a new file.
        keptMode = status.permissions();
        return juce::Result::ok();
    }

    juce::Result failure (const juce::Result& status, const char* otherwise)
    {
        // The stream's own message is preferred when it has one; otherwise the fixed text for that
        // step is used.
        return juce::Result::fail (status.failed() && status.getErrorMessage().isNotEmpty() ? status.getErrorMessage()
                                                                                            : juce::String (otherwise));
    }

    // Writes through a hidden temporary file beside the target and checks the bytes that
    // reached the disk before moving it into place. The temporary file does not end in the
    // preset extension, so one left behind by a crash is never listed as a preset.
    template <typename Writer>
    juce::Result writeThroughTemporary (const juce::File& target, juce::int64 expectedSize, Writer&& write)
    {
        std::optional<fs::perms> keptMode;

        if (auto refused = checkReplaceable (target, keptMode); refused.failed())
            return refused;

        const auto folder = target.getParentDirectory();
        // For "Lead.gmipreset" the temporary is ".Lead.gmipreset_temp.part" in the same folder,
        // with a number added if that name is taken. The TemporaryFile deletes it on every early
        // return.
        juce::TemporaryFile temp (target, folder.getNonexistentChildFile ("." + target.getFileName() + "_temp", ".part", false));

        {
            // The stream lives in this block, so it is closed before the size is read and the file
            // is moved.
            juce::FileOutputStream out (temp.getFile());

            if (out.failedToOpen())
                return failure (out.getStatus(), "the file could not be created");

            if (! write (out))
                return failure (out.getStatus(), "the file could not be written");

            // Flushing pushes out the buffered bytes, so a write error shows in the status checked
            // next.
            out.flush();

            if (out.getStatus().failed())
                return failure (out.getStatus(), "the file could not be written");
        }

        // A write that reported success but left fewer bytes on the disk, for example on a full
        // disk, is refused here.
        if (temp.getFile().getSize() != expectedSize)
            return juce::Result::fail ("the file was not written completely");

        if (keptMode)
        {
            std::error_code ignored;
            // A mode that cannot be set is ignored; the file is still moved into place.
            fs::permissions (pathOf (temp.getFile()), *keptMode, ignored);
        }

        if (! temp.overwriteTargetFileWithTemporary())
            return juce::Result::fail ("the file could not be moved into place");

        return juce::Result::ok();
    }

    bool isSameFile (const juce::File& a, const juce::File& b)
    {
        std::error_code error;
        // With an error code, a path that does not exist compares as not equivalent, so a new
        // target is never taken as the source.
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
    // Backslashes become "/", so a category reads the same on every platform, for example
    // "live/verse".
    return folder.getRelativePathFrom (treeFolder).replaceCharacter ('\\', '/').toStdString();
}

bool compareCategoryFolders (const std::string& categoryA, const std::string& categoryB)
{
    // The names are decoded from UTF-8 first, so lower-casing also applies to letters beyond
    // ASCII.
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

    // The walk is recursive and follows no links; isPlainFolder still drops links that the
    // iterator reports as folders.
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

    // Only this folder is read; sub-folders are scanned as categories of their own.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::no))
        if (hasPresetExtension (entry.getFile()) && isPlainFile (entry.getFile()))
            files.push_back (entry.getFile());

    std::sort (files.begin(), files.end(), comparePresetFiles);
    return files;
}

bool containsPresetFiles (const juce::File& folder)
{
    // The walk ends at the first preset found.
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
    // On any error the file is returned as given.
    return error ? file : juce::File (juce::String::fromUTF8 (resolved.string().c_str()));
}

std::string readPlainFile (const juce::File& file)
{
    // A failed read yields an empty string, which callers take as a file that cannot be read.
    return DocumentFile::read (pathOf (file), DocumentFile::Links::refuse).value_or (std::string());
}

juce::Result replaceFileContent (const juce::File& target, const std::string& content)
{
    return writeThroughTemporary (target, (juce::int64) content.size(), [&content] (juce::FileOutputStream& out)
    {
        return out.write (content.data(), content.size());
    });
}

juce::Result copyFileSafely (const juce::File& source, const juce::File& target)
{
    // The same file under another path or link counts as copied, and nothing is written.
    if (isSameFile (source, target))
        return juce::Result::ok();

    juce::FileInputStream in (source);

    if (! in.openedOk())
        return failure (in.getStatus(), "it could not be read");

    // The length is taken before copying, and the writer must move exactly that many bytes. The -1
    // reads to the end of the stream.
    const auto size = in.getTotalLength();

    return writeThroughTemporary (target, size, [&in, size] (juce::FileOutputStream& out)
    {
        return out.writeFromInputStream (in, -1) == size;
    });
}

juce::Result MadeOnDisk::createFolder (const juce::File& folder)
{
    std::vector<juce::File> missing;

    // The loop climbs until a level exists or the root is reached, whose parent is itself. For
    // "User/a/b" with only User present, missing becomes [b, a], and the next loop creates a, then
    // b.
    for (auto level = folder; ! level.exists() && level != level.getParentDirectory(); level = level.getParentDirectory())
        missing.push_back (level);

    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    {
        // The loop stops at the first failure; levels made before it stay noted, so removeAll can
        // take them back.
        if (const auto created = it->createDirectory(); created.failed())
            return created;

        made.push_back (*it);
    }

    // This also refuses a path that already existed as a file.
    return folder.isDirectory() ? juce::Result::ok() : juce::Result::fail ("it is not a folder");
}

void MadeOnDisk::noteNewFile (const juce::File& file)
{
    made.push_back (file);
}

void MadeOnDisk::removeAll()
{
    // Nothing is followed: a noted path is removed itself, whatever it is now.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
    {
        std::error_code ignored;
        // fs::remove deletes a link itself, a file or an empty folder. A folder that still holds
        // files stays, and its error is ignored. Going newest first removes files before their
        // folders.
        fs::remove (pathOf (*it), ignored);
    }

    made.clear();
}

juce::Result copyFolder (const juce::File& source, const juce::File& target, MadeOnDisk* made)
{
    if (! source.isDirectory())
        return juce::Result::fail ("\"" + source.getFullPathName() + "\" is not a folder");

    if (isLink (target))
        return juce::Result::fail ("\"" + target.getFullPathName() + "\" is a link");

    // Without made, the folder is created by createDirectory alone and nothing is noted.
    if (const auto created = made != nullptr ? made->createFolder (target) : target.createDirectory(); created.failed())
        return juce::Result::fail ("the folder \"" + target.getFullPathName() + "\" could not be created: " + created.getErrorMessage());

    for (const auto& entry : juce::RangedDirectoryIterator (source, false, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto child = entry.getFile();
        const auto copy = target.getChildFile (child.getFileName());

        // Links, pipes and devices are neither kind and are skipped without a failure.
        if (isPlainFolder (child))
        {
            if (auto result = copyFolder (child, copy, made); result.failed())
                return result;
        }
        else if (isPlainFile (child))
        {
            // A preset too big to be one is never listed: it is not worth copying.
            if (hasPresetExtension (child) && ! DocumentFile::isReadable (pathOf (child), DocumentFile::Links::refuse))
                continue;

            // This is checked before copying, so only files that were not there are noted; an
            // existing file that is overwritten is never removed by removeAll.
            const bool isNew = ! fs::exists (linkStatus (copy));

            if (auto result = copyFileSafely (child, copy); result.failed())
                return juce::Result::fail ("\"" + copy.getFullPathName() + "\" could not be written: " + result.getErrorMessage());

            if (isNew && made != nullptr)
                made->noteNewFile (copy);
        }
    }

    return juce::Result::ok();
}
