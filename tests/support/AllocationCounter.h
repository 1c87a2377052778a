#pragma once

// Counts the global allocations and frees of the calling thread, through replacements
// of the global operator new and delete. Include it in exactly one source file of a test
// program: the replacements then hold for the whole program.

#include <cstdlib>
#include <new>

// Clang's ThreadSanitizer runtime defines the global operator new itself, in a library
// linked whole: there the counter cannot replace it, and counts nothing.
#if defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define WOBBLE_ALLOCATIONS_UNCOUNTED 1
 #endif
#endif

namespace AllocationCounter
{
   #if WOBBLE_ALLOCATIONS_UNCOUNTED
    constexpr bool counts = false;
   #else
    constexpr bool counts = true;
   #endif

    inline thread_local long allocations = 0;
    inline thread_local long frees = 0;

    // Allocations made so far on this thread.
    inline long count() noexcept { return allocations; }

    // Blocks freed so far on this thread (deleting a null pointer frees nothing).
    inline long freeCount() noexcept { return frees; }

    inline void countFree (void* p) noexcept
    {
        if (p != nullptr)
            ++frees;

        std::free (p);
    }
}

#if ! WOBBLE_ALLOCATIONS_UNCOUNTED
void* operator new (std::size_t size)
{
    ++AllocationCounter::allocations;

    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    ++AllocationCounter::allocations;
    const auto a = static_cast<std::size_t> (alignment);

    if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;

    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { AllocationCounter::countFree (p); }
void operator delete (void* p, std::size_t) noexcept { AllocationCounter::countFree (p); }
void operator delete (void* p, std::align_val_t) noexcept { AllocationCounter::countFree (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { AllocationCounter::countFree (p); }
#endif
