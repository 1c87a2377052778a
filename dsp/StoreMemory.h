#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

// Zeroed memory for the large stores that carts make away from the audio thread and
// write on it. Every page of a block is in memory when it is handed out, so the audio
// thread never takes a page fault in it. The memory is in 2 MiB pages, which the system
// can map with one fault each: a block of 1 MiB or more has whole pages of its own, a
// smaller one is a piece of a page cut into pieces of one size. A block given back stays
// here, zeroed again, for the next cart that asks for its size: leaving a cart then
// hands nothing back to the system (whose unmapping interrupts every core this process
// runs on, the audio thread's included), and taking it again costs no fault. Every page
// of a block taken again is written where it is taken, so that the first access after
// its wait is not the audio thread's. What waits here stays within idleLimit bytes, but
// for the idle pieces of pages whose other pieces are in use (at most 1.5 MiB a page).
//
// Any thread but the audio thread may take and give back blocks at the same time.
namespace StoreMemory
{
    // The most that waits here for reuse: every store of one instance whose three
    // slots all hold the Pitch cart at 192 kHz (3 x 2 x 6.5 MiB).
    constexpr std::size_t idleLimit = std::size_t { 40 } << 20;

    // Blocks below this come from the C library and are not kept.
    constexpr std::size_t smallest = std::size_t { 64 } << 10;

    class Block
    {
    public:
        Block() = default;

        // At least the bytes asked for, all zero.
        explicit Block (std::size_t bytes);
        ~Block();

        Block (Block&& other) noexcept { swap (other); }
        Block& operator= (Block&& other) noexcept { Block moved (std::move (other)); swap (moved); return *this; }

        void* data() const noexcept { return start; }

        // What the block holds, at least what was asked for.
        std::size_t capacity() const noexcept { return length; }

    private:
        void* start = nullptr;
        std::size_t length = 0;

        void swap (Block& other) noexcept
        {
            std::swap (start, other.start);
            std::swap (length, other.length);
        }
    };

    struct Counts
    {
        std::size_t idleBytes = 0, idleBlocks = 0, inUseBytes = 0;
        unsigned long long takenFromSystem = 0, givenBackToSystem = 0;   // mappings, since start
    };

    Counts counts();

    // Hands every idle block back to the system (all but pieces of pages still in use).
    void releaseIdle();
}

// n values of a plain type in a StoreMemory block, each set to the same first value.
template <typename T>
class StoreArray
{
    static_assert (std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    explicit StoreArray (std::size_t n, const T& first = T {})
        : block (n * sizeof (T)), count (n)
    {
        // The block is zeroed already.
        static constexpr unsigned char zeros[sizeof (T)] {};

        if (std::memcmp (&first, zeros, sizeof (T)) != 0)
            std::uninitialized_fill_n (data(), n, first);
    }

    T* data() noexcept { return static_cast<T*> (block.data()); }
    const T* data() const noexcept { return static_cast<const T*> (block.data()); }
    std::size_t size() const noexcept { return count; }

    T& operator[] (std::size_t i) noexcept { return data()[i]; }
    const T& operator[] (std::size_t i) const noexcept { return data()[i]; }

private:
    StoreMemory::Block block;
    std::size_t count;
};
