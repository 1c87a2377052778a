#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#if defined (_WIN32)
 #include <fstream>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

// Reading a preset, layout or help document from a file that the user dropped or that
// lies in a preset folder, on the message thread. Only a regular file of at most maxSize
// bytes is read: opening a named pipe waits for a writer, a device may never end, and a
// huge file freezes the window while it is read.
namespace DocumentFile
{
    // Far above any real document (a preset is under 2 kB, the skin documents under 40 kB).
    inline constexpr std::uintmax_t maxSize = 1024 * 1024;

    enum class Links { follow, refuse };

    // Whether the path names a regular file of at most maxSize bytes (after following a
    // link when links are followed), judged without opening it.
    inline bool isReadable (const std::filesystem::path& path, Links links)
    {
        namespace fs = std::filesystem;
        std::error_code error;
        const auto status = links == Links::follow ? fs::status (path, error) : fs::symlink_status (path, error);

        if (error || ! fs::is_regular_file (status))
            return false;

        const auto size = fs::file_size (path, error);
        return ! error && size <= maxSize;
    }

    // The file's bytes, or nothing when it is not such a file or cannot be read.
    inline std::optional<std::string> read (const std::filesystem::path& path, Links links)
    {
        if (! isReadable (path, links))
            return std::nullopt;

        std::string content;

       #if defined (_WIN32)
        std::ifstream in (path, std::ios::binary);

        if (! in)
            return std::nullopt;

        content.resize ((size_t) maxSize + 1);
        in.read (content.data(), (std::streamsize) content.size());

        if (in.bad())
            return std::nullopt;

        content.resize ((size_t) in.gcount());
       #else
        // Checked again on the open file: what was looked at above may have been replaced
        // since. Opening without blocking returns at once even for a pipe without a writer.
        const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::refuse ? O_NOFOLLOW : 0);
        const int fd = ::open (path.c_str(), flags);

        if (fd < 0)
            return std::nullopt;

        struct stat info {};

        if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || (std::uintmax_t) info.st_size > maxSize)
        {
            ::close (fd);
            return std::nullopt;
        }

        content.resize ((size_t) maxSize + 1);
        size_t total = 0;

        while (total < content.size())
        {
            const auto got = ::read (fd, content.data() + total, content.size() - total);

            if (got < 0 && errno == EINTR)
                continue;

            if (got < 0)
            {
                ::close (fd);
                return std::nullopt;
            }

            if (got == 0)
                break;

            total += (size_t) got;
        }

        ::close (fd);
        content.resize (total);
       #endif

        // A file that grew past the limit while it was read.
        if (content.size() > maxSize)
            return std::nullopt;

        return content;
    }
}
