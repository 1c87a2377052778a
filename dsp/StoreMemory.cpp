#include "dsp/StoreMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#if defined(__linux__)
 #include <sys/mman.h>
#endif

namespace StoreMemory
{
    namespace
    {
        constexpr std::size_t hugePage = std::size_t { 2 } << 20;

        // From here a block is whole huge pages of its own, at most half of them unused.
        // Below, it is a piece of a huge page cut into pieces of one length, a power of two.
        constexpr std::size_t large = std::size_t { 1 } << 20;

        std::size_t lengthFor (std::size_t bytes) noexcept
        {
            if (bytes >= large)
                return (bytes + hugePage - 1) / hugePage * hugePage;

            std::size_t piece = smallest;

            while (piece < bytes)
                piece *= 2;

            return piece;
        }

        bool isPiece (std::size_t length) noexcept { return length < hugePage; }

        char* pageOf (void* piece) noexcept
        {
            return reinterpret_cast<char*> (reinterpret_cast<std::uintptr_t> (piece) & ~(std::uintptr_t) (hugePage - 1));
        }

#if defined(__linux__)
        // Whole huge pages, fresh from the system, which zeroes them. Zeroing them again
        // here faults every page in: one fault per huge page where the system maps those,
        // else one per 4 KiB. The writes come from this process, not a request to the
        // kernel to fill the pages: a virtual machine that keeps page tables of its own
        // fills them only on such an access, and so does a sanitizer for its shadow.
        char* map (std::size_t length)
        {
            const std::size_t mapped = length + hugePage;
            auto* base = static_cast<char*> (mmap (nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));

            if (base == MAP_FAILED)
                throw std::bad_alloc();

            // Untouched, so trimming the ends to whole huge pages unmaps no page.
            auto* start = pageOf (base + hugePage - 1);

            if (start != base)
                munmap (base, (std::size_t) (start - base));

            munmap (start + length, (std::size_t) (base + mapped - (start + length)));
            madvise (start, length, MADV_HUGEPAGE);
            std::memset (start, 0, length);
            return start;
        }

        // Pieces too: a range inside a huge page is unmapped on its own.
        void unmap (void* start, std::size_t length) noexcept
        {
            munmap (start, length);
        }
#else
        char* map (std::size_t length)
        {
            auto* start = static_cast<char*> (::operator new (length, std::align_val_t { hugePage }));
            std::memset (start, 0, length);
            return start;
        }

        // Only whole mappings go back here: a piece alone is left until the process ends.
        void unmap (void* start, std::size_t length) noexcept
        {
            if (! isPiece (length))
                ::operator delete (start, std::align_val_t { hugePage });
        }
#endif

        // A write to every 4 KiB page of memory that waited here, of the zero it holds.
        // While it waited, the machine may have taken the page's mapping back (a virtual
        // machine's host does, within seconds of no use): the first access after that
        // costs tens of microseconds, and no page fault shows it. This pays it where the
        // cart is made, not in the cart's first block on the audio thread.
        void touchEveryPage (void* start, std::size_t length) noexcept
        {
            auto* bytes = static_cast<volatile char*> (start);

            for (std::size_t offset = 0; offset < length; offset += 4096)
                bytes[offset] = 0;
        }

        struct Idle
        {
            char* start = nullptr;
            std::size_t length = 0;
        };

        // A huge page cut into pieces of one length, some of them handed out.
        struct Cut
        {
            char* start;
            std::size_t piece;
            std::size_t handedOut;
        };

        // Set once the shelf is destroyed at exit: blocks given back later go to the system.
        std::atomic<bool> shelfGone { false };

        struct Shelf
        {
            std::mutex lock;
            std::vector<Idle> idle;   // the longest idle first
            std::vector<Cut> cuts;
            std::size_t blocksAndPieces = 0;   // idle or handed out: idle's capacity covers them all
            Counts counts;

            ~Shelf()
            {
                shelfGone = true;

                for (const auto& block : idle)
                    unmap (block.start, block.length);
            }

            std::vector<Cut>::iterator cutOf (void* piece)
            {
                const auto* page = pageOf (piece);
                return std::find_if (cuts.begin(), cuts.end(), [page] (const Cut& c) { return c.start == page; });
            }

            void shelve (char* start, std::size_t length)
            {
                idle.push_back ({ start, length });
                counts.idleBytes += length;
                counts.idleBlocks = idle.size();
            }

            // With the lock held: takes the longest idle memory that can go back to the system
            // (a block, or a page whose pieces are all idle) off the shelf. None when every
            // idle piece shares its page with a piece in use.
            Idle evictOne()
            {
                for (auto entry = idle.begin(); entry != idle.end(); ++entry)
                {
                    if (! isPiece (entry->length))
                    {
                        const Idle block = *entry;
                        idle.erase (entry);
                        counts.idleBytes -= block.length;
                        --blocksAndPieces;
                        return noteGoing (block);
                    }

                    const auto cut = cutOf (entry->start);

                    if (cut->handedOut == 0)
                    {
                        const Idle page { cut->start, hugePage };
                        idle.erase (std::remove_if (idle.begin(), idle.end(), [&] (const Idle& b) { return pageOf (b.start) == page.start; }), idle.end());
                        counts.idleBytes -= hugePage;
                        blocksAndPieces -= hugePage / cut->piece;
                        cuts.erase (cut);
                        return noteGoing (page);
                    }
                }

                return {};
            }

            Idle noteGoing (Idle going)
            {
                counts.idleBlocks = idle.size();
                ++counts.givenBackToSystem;
                return going;
            }
        };

        Shelf& shelf()
        {
            static Shelf instance;
            return instance;
        }

        // Hands back to the system, one at a time and outside the lock, what the shelf
        // holds beyond the limit (or everything it can).
        void evict (Shelf& s, std::size_t limit)
        {
            for (;;)
            {
                Idle going;

                {
                    const std::lock_guard<std::mutex> hold (s.lock);

                    if (s.counts.idleBytes <= limit || (going = s.evictOne()).start == nullptr)
                        return;
                }

                unmap (going.start, going.length);
            }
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

        if (shelfGone)
        {
            start = map (length);
            return;
        }

        auto& s = shelf();
        const std::size_t mapped = isPiece (length) ? hugePage : length;
        const std::size_t added = mapped / length;

        {
            const std::lock_guard<std::mutex> hold (s.lock);

            // The one given back last is the likeliest to be in the caches still.
            const auto found = std::find_if (s.idle.rbegin(), s.idle.rend(), [this] (const Idle& b) { return b.length == length; });

            if (found != s.idle.rend())
            {
                start = found->start;
                s.idle.erase (std::next (found).base());
                s.counts.idleBytes -= length;
                s.counts.idleBlocks = s.idle.size();
                s.counts.inUseBytes += length;

                if (isPiece (length))
                    ++s.cutOf (start)->handedOut;
            }
            else
            {
                ++s.counts.takenFromSystem;
            }
        }

        if (start != nullptr)
        {
            touchEveryPage (start, length);
            return;
        }

        auto* memory = map (mapped);

        {
            const std::lock_guard<std::mutex> hold (s.lock);

            // Room for what this adds, so that giving back never allocates.
            try
            {
                s.idle.reserve (s.blocksAndPieces + added);
                s.cuts.reserve (s.cuts.size() + 1);
            }
            catch (...)
            {
                unmap (memory, mapped);
                throw;
            }

            s.blocksAndPieces += added;
            s.counts.inUseBytes += length;

            if (isPiece (length))
            {
                s.cuts.push_back ({ memory, length, 1 });

                for (std::size_t offset = length; offset < hugePage; offset += length)
                    s.shelve (memory + offset, length);
            }
        }

        start = memory;
        evict (s, idleLimit);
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
                s.counts.inUseBytes -= length;
                --s.blocksAndPieces;
                ++s.counts.givenBackToSystem;
            }

            unmap (start, length);
            return;
        }

        // Zeroed before it is shelved, so that taking it again costs nothing.
        std::memset (start, 0, length);

        {
            const std::lock_guard<std::mutex> hold (s.lock);
            s.counts.inUseBytes -= length;
            s.shelve (static_cast<char*> (start), length);

            if (isPiece (length))
                --s.cutOf (start)->handedOut;
        }

        evict (s, idleLimit);
    }

    Counts counts()
    {
        auto& s = shelf();
        const std::lock_guard<std::mutex> hold (s.lock);
        return s.counts;
    }

    void releaseIdle()
    {
        evict (shelf(), 0);
    }
}
