#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// A one-way signal between test threads, with a generous bound on the wait, so that a
// thread that never comes fails the test instead of hanging it.
class Latch
{
public:
    void open()
    {
        {
            const std::lock_guard<std::mutex> hold (lock);
            opened = true;
        }
        changed.notify_all();
    }

    bool wait (std::chrono::milliseconds bound = std::chrono::seconds (20))
    {
        std::unique_lock<std::mutex> hold (lock);
        return changed.wait_for (hold, bound, [this] { return opened; });
    }

    bool isOpen()
    {
        const std::lock_guard<std::mutex> hold (lock);
        return opened;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool opened = false;
};
