#pragma once

#include "util/WatchedFile.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>

// A skin document dropped onto the editor (a layout or a help document): the text of the
// first dropped file, with a watch on that file.
struct DroppedDocument
{
    std::string text;
    std::unique_ptr<WatchedFile> watchedFile;

    // Only the first file counts: it must be a regular file of at most 1 MB, its text
    // must start with "{", parse as a JSON object and carry exactly the given "FileType",
    // and its write time must be readable.
    static std::optional<DroppedDocument> read (const juce::StringArray& files, const std::string& fileType);

    // The text of a watched file whose write time differs from the recorded one (older
    // or newer), which then becomes the recorded time; empty when it is no longer a
    // regular file of at most 1 MB. Nothing while the time is the same
    // or cannot be read: a deleted or moved file leaves the document in force, and a
    // file that comes back is read again.
    static std::optional<std::string> readIfChanged (WatchedFile& file);
};
