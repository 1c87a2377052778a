#pragma once

// Counts the mutex locks that the calling thread takes (std::mutex and JUCE's critical
// sections both lock through pthread_mutex_lock), by defining the function in the test
// program ahead of the C library's. Include it in exactly one source file of a program.

#include <dlfcn.h>
#include <pthread.h>

// ThreadSanitizer intercepts the same functions itself.
#if defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define WOBBLE_LOCKS_UNCOUNTED 1
 #endif
#endif
#if defined(__SANITIZE_THREAD__)
 #define WOBBLE_LOCKS_UNCOUNTED 1
#endif

namespace LockCounter
{
   #if WOBBLE_LOCKS_UNCOUNTED
    constexpr bool counts = false;
   #else
    constexpr bool counts = true;
   #endif

    inline thread_local long locks = 0;

    // Locks taken (or tried) so far on this thread.
    inline long count() noexcept { return locks; }
}

#if ! WOBBLE_LOCKS_UNCOUNTED
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    static const auto next = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    ++LockCounter::locks;
    return next (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    static const auto next = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_trylock"));
    ++LockCounter::locks;
    return next (mutex);
}
#endif
