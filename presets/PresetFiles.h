#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// File-system helpers of the preset folders. Symbolic links are never followed and
// only plain files are read or copied, so a link loop, a link to a device or a named
// pipe cannot make a scan or an import run away or hang.

// ".gmipreset", matched without regard to case everywhere (drag, import, scan).
bool hasPresetExtension (const juce::File& file);

// A plain file: not a link, not a folder, pipe or device.
bool isPlainFile (const juce::File& file);

// The category of a sub-folder: its path below the tree folder, parts joined by "/".
std::string categoryName (const juce::File& folder, const juce::File& treeFolder);

// The scan's sort orders: lower-cased text compared by character codes, a prefix first.
bool compareCategoryFolders (const std::string& categoryA, const std::string& categoryB);
bool comparePresetFiles (const juce::File& a, const juce::File& b);

// Every sub-folder below the tree folder at any depth, hidden ones included, in
// category order.
std::vector<juce::File> findCategoryFolders (const juce::File& treeFolder);

// The preset files directly inside a folder, hidden ones included, in file order.
std::vector<juce::File> findPresetFiles (const juce::File& folder);

// Whether any preset file lies in the folder or below it.
bool containsPresetFiles (const juce::File& folder);

// The file with every link in its path resolved, and "." and ".." removed.
juce::File canonicalFile (const juce::File& file);

// The whole content of a plain file of at most 1 MB; empty when it is not one or cannot
// be read.
std::string readPlainFile (const juce::File& file);

// Both write a temporary file beside the target, check its size and then move it into
// place, so a failure (a full disk, a source that cannot be read) leaves an existing
// target as it was. A target that cannot be written (read-only, not a plain file) is
// refused. A failure carries a short reason for the user.
juce::Result replaceFileContent (const juce::File& target, const std::string& content);
juce::Result copyFileSafely (const juce::File& source, const juce::File& target);

// What an operation put on the disk (folders, files that were not there before), so
// that a failure takes it back and leaves nothing behind.
class MadeOnDisk
{
public:
    // Creates the folder and every missing level above it, noting each one made.
    juce::Result createFolder (const juce::File& folder);
    void noteNewFile (const juce::File& file);

    // Removes what was noted, newest first; a folder only once it is empty.
    void removeAll();

private:
    std::vector<juce::File> made;
};

// Copies a folder's plain files and sub-folders into target, overwriting files of the
// same names and leaving out preset files above 1 MB; stops at the first failure. What
// it creates is noted in made, when given.
juce::Result copyFolder (const juce::File& source, const juce::File& target, MadeOnDisk* made = nullptr);
