#include "ui/DroppedDocument.h"

#include "util/DocumentFile.h"

#include <nlohmann/json.hpp>

#include <system_error>

namespace
{
    // Decoded as juce::File::loadFileAsString does (a byte-order mark is dropped), but
    // only from a regular file of reasonable size.
    std::string readText (const std::filesystem::path& path)
    {
        const auto bytes = DocumentFile::read (path, DocumentFile::Links::follow);

        if (! bytes || bytes->empty())
            return {};

        return juce::String::createStringFromData (bytes->data(), (int) bytes->size()).toStdString();
    }
}

std::optional<DroppedDocument> DroppedDocument::read (const juce::StringArray& files, const std::string& fileType)
{
    // A relative path has no meaning for a drop, and juce::File asserts on one.
    if (files.isEmpty() || files[0].isEmpty() || ! juce::File::isAbsolutePath (files[0]))
        return std::nullopt;

    const juce::File file (files[0]);
    auto text = readText (std::filesystem::path (file.getFullPathName().toStdString()));

    if (text.empty() || text.front() != '{')
        return std::nullopt;

    const auto json = nlohmann::json::parse (text, nullptr, false);

    if (json.is_discarded() || ! json.is_object())
        return std::nullopt;

    const auto type = json.find ("FileType");

    if (type == json.end() || ! type->is_string() || type->get<std::string>() != fileType)
        return std::nullopt;

    auto watched = std::make_unique<WatchedFile>();
    watched->path = std::filesystem::path (file.getFullPathName().toStdString());

    try
    {
        watched->updateLastWriteTime();
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }

    return DroppedDocument { std::move (text), std::move (watched) };
}

std::optional<std::string> DroppedDocument::readIfChanged (WatchedFile& file)
{
    if (file.path.empty())
        return std::nullopt;

    std::error_code error;
    const auto time = std::filesystem::last_write_time (file.path, error);

    if (error || time == file.lastWriteTime)
        return std::nullopt;

    // The time read before the text: a save that lands in between is read at the next tick.
    file.lastWriteTime = time;
    return readText (file.path);
}
