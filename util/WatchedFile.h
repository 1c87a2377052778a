#pragma once

#include <filesystem>

// A dropped layout or help document whose file is polled for changes.
struct WatchedFile
{
    std::filesystem::path path;
    std::filesystem::file_time_type lastWriteTime {};

    // Throws std::filesystem::filesystem_error when the time cannot be read.
    void updateLastWriteTime()
    {
        if (! path.empty())
            lastWriteTime = std::filesystem::last_write_time (path);
    }
};
