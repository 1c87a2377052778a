#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

#include <pthread.h>

// Tells whether the calling thread is JUCE's message thread without asking JUCE, whose
// own check takes a lock: the thread is learnt wherever our code is known to run there.
// JUCE's Linux plug-in wrappers end their message thread when the last instance goes
// (and whenever a host's idle call drives the loop instead), and a thread started
// later may get the ended one's id: the id is forgotten as the thread it names ends.
namespace MessageThread
{
    inline std::atomic<juce::Thread::ThreadID>& known() noexcept
    {
        static std::atomic<juce::Thread::ThreadID> id { nullptr };
        return id;
    }

    namespace detail
    {
        inline void forget (void* endingThread)
        {
            auto expected = static_cast<juce::Thread::ThreadID> (endingThread);
            known().compare_exchange_strong (expected, nullptr, std::memory_order_acq_rel);
        }

        // A thread key whose value, set on every thread that was noted, is handed to
        // forget() as that thread ends, before its id can go to another thread. (A
        // thread_local object would do the same, but its storage in a loaded library is
        // freed by the loader, unseen by ThreadSanitizer.) Deleted as the library is
        // unloaded, so that no thread ending later calls into code that is gone.
        struct ThreadEndKey
        {
            ThreadEndKey() : made (pthread_key_create (&key, forget) == 0) {}
            ~ThreadEndKey()
            {
                if (made)
                    pthread_key_delete (key);
            }

            pthread_key_t key {};
            bool made;
        };

        inline ThreadEndKey& threadEndKey()
        {
            static ThreadEndKey key;
            return key;
        }
    }

    // Remembers the calling thread if it is the message thread. Asks JUCE, so never
    // call it on the audio thread.
    inline void noteIfCurrent()
    {
        const auto& endKey = detail::threadEndKey();

        if (! endKey.made || ! juce::MessageManager::existsAndIsCurrentThread())
            return;

        const auto id = juce::Thread::getCurrentThreadId();
        pthread_setspecific (endKey.key, id);
        known().store (id, std::memory_order_release);
    }

    // Touches no thread-local storage, and on any thread but the one last noted it
    // takes no lock, so the audio thread may ask. The noted thread may be alive but no
    // longer the message thread (a host's idle call drove JUCE's loop for a while):
    // JUCE confirms, on that thread only.
    inline bool isCurrent()
    {
        auto id = known().load (std::memory_order_acquire);

        if (id == nullptr || id != juce::Thread::getCurrentThreadId())
            return false;

        if (juce::MessageManager::existsAndIsCurrentThread())
            return true;

        known().compare_exchange_strong (id, nullptr, std::memory_order_acq_rel);
        return false;
    }
}
