#pragma once

// Keeps a test that reads a named pipe from hanging the suite: after a few seconds it
// plays the writer that the read waits for (it opens the pipe's write end and closes it
// at once, which gives a waiting reader the end of the file), again and again until the
// watchdog is destroyed, and remembers that it had to.

#include <sys/types.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class PipeWatchdog
{
public:
    explicit PipeWatchdog (std::string pipePath, std::chrono::milliseconds patience = std::chrono::seconds (5))
        : path (std::move (pipePath)),
          thread ([this, patience] { watch (patience); })
    {
    }

    ~PipeWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }

        wake.notify_all();
        thread.join();
    }

    // Whether something waited on the pipe long enough to need the watchdog.
    bool hadToRelease() const noexcept { return released.load(); }

private:
    void watch (std::chrono::milliseconds patience)
    {
        std::unique_lock<std::mutex> lock (mutex);

        if (wake.wait_for (lock, patience, [this] { return finished; }))
            return;

        while (! finished)
        {
            // Fails (no reader) unless someone is blocked opening the read end.
            const int fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK);

            if (fd >= 0)
            {
                released = true;
                ::close (fd);
            }

            wake.wait_for (lock, std::chrono::milliseconds (50), [this] { return finished; });
        }
    }

    const std::string path;
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    std::atomic<bool> released { false };
    std::thread thread;
};
