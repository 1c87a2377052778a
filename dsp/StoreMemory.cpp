#include "dsp/StoreMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#if defined(__linux__)
 #include <sys/mman.h>
 #include <unistd.h>
#endif

namespace StoreMemory
{
    namespace
    {
        constexpr std::size_t page = 4096;
        constexpr std::size_t hugePage = std::size_t { 2 } << 20;

        // From here a block is whole huge pages: at most a third of it goes unused.
        constexpr std::size_t large = std::size_t { 1 } << 20;

        std::size_t roundUp (std::size_t n, std::size_t unit) noexcept
        {
            return (n + unit - 1) / unit * unit;
        }

        std::size_t lengthFor (std::size_t bytes) noexcept
        {
            return roundUp (bytes, bytes >= large ? hugePage : page);
        }

#if defined(__linux__)
        // Fresh from the system, which zeroes it. Zeroing it again here faults every page
        // in; with transparent huge pages one fault serves 512 of them. The writes come
        // from this process, not a request to the kernel to fill the pages: a virtual
        // machine that keeps page tables of its own fills them only on such an access,
        // and so does a sanitizer for its shadow of the block.
        void* map (std::size_t length)
        {
            const bool huge = length % hugePage == 0;
            const std::size_t mapped = length + (huge ? hugePage : 0);
            auto* base = static_cast<char*> (mmap (nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));

            if (base == MAP_FAILED)
                throw std::bad_alloc();

            char* start = base;

            if (huge)
            {
                // Untouched, so trimming the ends to whole huge pages unmaps no page.
                start = reinterpret_cast<char*> (roundUp (reinterpret_cast<std::uintptr_t> (base), hugePage));

                if (start != base)
                    munmap (base, (std::size_t) (start - base));

                if (const auto tail = (std::size_t) (base + mapped - (start + length)); tail > 0)
                    munmap (start + length, tail);

                madvise (start, length, MADV_HUGEPAGE);
            }

            std::memset (start, 0, length);
            return start;
        }

        void unmap (void* start, std::size_t length) noexcept
        {
            munmap (start, length);
        }
#else
        void* map (std::size_t length)
        {
            void* start = ::operator new (length, std::align_val_t { hugePage });
            std::memset (start, 0, length);
            return start;
        }

        void unmap (void* start, std::size_t) noexcept
        {
            ::operator delete (start, std::align_val_t { hugePage });
        }
#endif

        struct Idle
        {
            void* start;
            std::size_t length;
        };

        // Set once the shelf is destroyed at exit: blocks given back later go to the system.
        std::atomic<bool> shelfGone { false };

        struct Shelf
        {
            std::mutex lock;
            std::vector<Idle> idle;   // the longest idle first
            Counts counts;

            // Never grown under the lock, or where a block is given back.
            Shelf() { idle.reserve (idleLimit / smallest); }

            ~Shelf()
            {
                shelfGone = true;

                for (const auto& block : idle)
                    unmap (block.start, block.length);
            }
        };

        Shelf& shelf()
        {
            static Shelf instance;
            return instance;
        }
    }

    Block::Block (std::size_t bytes)
    {
        if (bytes == 0)
            return;

        if (bytes < smallest)
        {
            start = ::operator new (bytes);
            length = bytes;
            std::memset (start, 0, bytes);
            return;
        }

        length = lengthFor (bytes);

        if (! shelfGone)
        {
            auto& s = shelf();
            const std::lock_guard<std::mutex> hold (s.lock);

            // The one given back last is the likeliest to be in the caches still.
            const auto found = std::find_if (s.idle.rbegin(), s.idle.rend(), [this] (const Idle& b) { return b.length == length; });

            if (found != s.idle.rend())
            {
                start = found->start;
                s.idle.erase (std::next (found).base());
                s.counts.idleBytes -= length;
                s.counts.idleBlocks = s.idle.size();
                return;
            }

            ++s.counts.takenFromSystem;
        }

        start = map (length);
    }

    Block::~Block()
    {
        if (start == nullptr)
            return;

        if (length < smallest)
        {
            ::operator delete (start);
            return;
        }

        if (shelfGone)
        {
            unmap (start, length);
            return;
        }

        auto& s = shelf();

        if (length > idleLimit)
        {
            {
                const std::lock_guard<std::mutex> hold (s.lock);
                ++s.counts.givenBackToSystem;
            }

            unmap (start, length);
            return;
        }

        // Zeroed before it is shelved, so that taking it again costs nothing.
        std::memset (start, 0, length);

        // Room is made by handing the longest idle back, one at a time, outside the lock.
        for (;;)
        {
            Idle evicted {};

            {
                const std::lock_guard<std::mutex> hold (s.lock);

                if (s.counts.idleBytes + length <= idleLimit)
                {
                    s.idle.push_back ({ start, length });
                    s.counts.idleBytes += length;
                    s.counts.idleBlocks = s.idle.size();
                    return;
                }

                evicted = s.idle.front();
                s.idle.erase (s.idle.begin());
                s.counts.idleBytes -= evicted.length;
                s.counts.idleBlocks = s.idle.size();
                ++s.counts.givenBackToSystem;
            }

            unmap (evicted.start, evicted.length);
        }
    }

    Counts counts()
    {
        auto& s = shelf();
        const std::lock_guard<std::mutex> hold (s.lock);
        return s.counts;
    }

    void releaseIdle()
    {
        auto& s = shelf();

        for (;;)
        {
            Idle released {};

            {
                const std::lock_guard<std::mutex> hold (s.lock);

                if (s.idle.empty())
                    return;

                released = s.idle.back();
                s.idle.pop_back();
                s.counts.idleBytes -= released.length;
                s.counts.idleBlocks = s.idle.size();
                ++s.counts.givenBackToSystem;
            }

            unmap (released.start, released.length);
        }
    }
}
