#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

// Tells whether the calling thread is JUCE's message thread without asking JUCE, whose
// own check takes a lock: the thread is learnt wherever our code is known to run there.
namespace MessageThread
{
    inline std::atomic<juce::Thread::ThreadID>& known() noexcept
    {
        static std::atomic<juce::Thread::ThreadID> id { nullptr };
        return id;
    }

    // Remembers the calling thread if it is the message thread. Asks JUCE, so never
    // call it on the audio thread.
    inline void noteIfCurrent()
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            known().store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    }

    inline bool isCurrent() noexcept
    {
        const auto id = known().load (std::memory_order_relaxed);
        return id != nullptr && id == juce::Thread::getCurrentThreadId();
    }
}
