#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// A call made later on the message thread that never reaches an object being
// destroyed. juce::AsyncUpdater cannot promise that: its destructor does not wait for
// a callback already running, and the callback dispatches through the owner's vtable
// while another thread may be rewriting it. Hosts destroy plug-ins on threads of their
// own while JUCE's Linux wrappers deliver messages on a thread of theirs.
class MessageThreadCall
{
public:
    explicit MessageThreadCall (std::function<void()> callToMake)
        : shared (std::make_shared<Shared>())
    {
        shared->call = std::move (callToMake);
    }

    ~MessageThreadCall() { close(); }

    // Any thread but the audio thread (it allocates and posts). Calls asked for before
    // one is made are made once.
    void trigger()
    {
        if (shared->queued.exchange (true, std::memory_order_acq_rel))
            return;

        const bool posted = juce::MessageManager::callAsync ([state = shared]
        {
            state->queued.store (false, std::memory_order_release);
            const std::lock_guard<std::recursive_mutex> hold (state->lock);

            // A copy, so that a close() from inside the call cannot destroy what runs.
            if (const auto call = state->call)
                call();
        });

        if (! posted)
            shared->queued.store (false, std::memory_order_release);
    }

    // From here on no call is made; returns once a call in flight on another thread
    // has finished. Call it first thing in the owner's destructor.
    void close()
    {
        const std::lock_guard<std::recursive_mutex> hold (shared->lock);
        shared->call = nullptr;
    }

private:
    struct Shared
    {
        // Held while a call runs; recursive, as the call may end in the owner's
        // destruction on the same thread.
        std::recursive_mutex lock;
        std::function<void()> call;
        std::atomic<bool> queued { false };
    };

    // Shared with every message in the queue, which may outlive the owner.
    std::shared_ptr<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadCall)
};
