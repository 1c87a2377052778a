#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <thread>

// Waits for what another thread, the message loop or the X server brings about, and
// fails only when it never comes: a loaded machine or a single core makes it come
// later, not not at all. The bound only keeps a test that waits in vain from hanging.
namespace WaitFor
{
    constexpr std::chrono::milliseconds generousBound { 30000 };

    // On the message thread, running its loop meanwhile. The condition is looked at
    // first and then between short turns of the loop; it may do the test's own work
    // (run blocks, take a screenshot). Returns whether it came.
    template <typename Condition>
    bool dispatchingUntil (Condition&& condition, std::chrono::milliseconds bound = generousBound)
    {
        const auto giveUp = std::chrono::steady_clock::now() + bound;

        while (! condition())
        {
            if (std::chrono::steady_clock::now() >= giveUp)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        }

        return true;
    }

    // The same on any other thread, sleeping a little between looks.
    template <typename Condition>
    bool sleepingUntil (Condition&& condition, std::chrono::milliseconds bound = generousBound)
    {
        const auto giveUp = std::chrono::steady_clock::now() + bound;

        while (! condition())
        {
            if (std::chrono::steady_clock::now() >= giveUp)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        return true;
    }
}
