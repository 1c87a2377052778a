#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

// Waits for what another thread, the message loop or the X server brings about, and
// fails only when it never comes: a loaded machine or a single core makes it come
// later, not not at all. The bound only keeps a test that waits in vain from hanging.
namespace WaitFor
{
    constexpr std::chrono::milliseconds generousBound { 30000 };

    // Looks at the condition, then again after each pause, until it holds or the bound
    // has passed. Returns whether it came.
    template <typename Condition, typename Pause>
    bool until (Condition&& condition, Pause&& pause, std::chrono::milliseconds bound)
    {
        const auto giveUp = std::chrono::steady_clock::now() + bound;

        while (! condition())
        {
            if (std::chrono::steady_clock::now() >= giveUp)
                return false;

            pause();
        }

        return true;
    }

    // On the message thread, running its loop meanwhile. The condition may do the test's
    // own work too (run blocks, take a screenshot).
    template <typename Condition>
    bool dispatchingUntil (Condition&& condition, std::chrono::milliseconds bound = generousBound)
    {
        return until (condition, [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (2); }, bound);
    }

    // On the message thread: until every message posted to it before this call has been
    // delivered (the queue keeps their order), rather than a loop run for some time.
    inline bool everyPostedMessageDelivered (std::chrono::milliseconds bound = generousBound)
    {
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });
        return dispatchingUntil ([delivered] { return delivered->load(); }, bound);
    }

    // On any other thread, sleeping a little between looks.
    template <typename Condition>
    bool sleepingUntil (Condition&& condition, std::chrono::milliseconds bound = generousBound)
    {
        return until (condition, [] { std::this_thread::sleep_for (std::chrono::milliseconds (1)); }, bound);
    }
}
