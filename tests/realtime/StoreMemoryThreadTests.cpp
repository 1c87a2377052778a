// The carts' store memory taken and given back by several threads at once, as builders
// of several instances do (run under ThreadSanitizer in CI): every block handed out is
// zeroed and belongs to one taker only, and what waits idle stays bounded.

#include "dsp/StoreMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

namespace
{
    // One word per page, and the last: enough to see a block that was not zeroed or
    // that another taker writes at the same time.
    template <typename Visit>
    void forEachProbe (StoreMemory::Block& block, Visit&& visit)
    {
        auto* words = static_cast<std::uint32_t*> (block.data());
        const std::size_t count = block.capacity() / sizeof (std::uint32_t);

        for (std::size_t i = 0; i < count; i += 1024)
            visit (words[i]);

        visit (words[count - 1]);
    }
}

TEST (Threads, StoreMemoryServesSeveralThreadsAtOnce)
{
    constexpr int threads = 6, rounds = 120, mostHeld = 3;
    const std::size_t sizes[] { StoreMemory::smallest, 524288, 1536000, 3072000, 6144000 };

    // Beyond the limit only the idle pieces of pages that a piece in use holds, each
    // less than a page.
    constexpr std::size_t idleBound = StoreMemory::idleLimit + threads * mostHeld * ((std::size_t { 2 } << 20) - StoreMemory::smallest);

    std::atomic<int> ready { 0 };
    std::atomic<long> notZeroed { 0 }, overwritten { 0 }, overLimit { 0 };
    std::vector<std::thread> workers;

    for (int t = 0; t < threads; ++t)
    {
        workers.emplace_back ([&, t]
        {
            std::mt19937 rng ((unsigned) t + 1);
            const auto tag = 0x51000000u + (std::uint32_t) t;
            std::vector<StoreMemory::Block> held;

            // All start together.
            ++ready;

            while (ready.load() < threads)
                std::this_thread::yield();

            for (int round = 0; round < rounds; ++round)
            {
                if (held.size() < (size_t) mostHeld && rng() % 3 != 0)
                {
                    held.emplace_back (sizes[rng() % std::size (sizes)]);
                    forEachProbe (held.back(), [&] (std::uint32_t& word)
                    {
                        notZeroed += word != 0 ? 1 : 0;
                        word = tag;
                    });
                }
                else if (! held.empty())
                {
                    const auto which = rng() % held.size();
                    forEachProbe (held[which], [&] (std::uint32_t& word) { overwritten += word != tag ? 1 : 0; });
                    held.erase (held.begin() + (long) which);
                }

                if (round % 40 == 39 && t == 0)
                    StoreMemory::releaseIdle();

                overLimit += StoreMemory::counts().idleBytes > idleBound ? 1 : 0;
            }
        });
    }

    for (auto& worker : workers)
        worker.join();

    EXPECT_EQ (notZeroed.load(), 0);
    EXPECT_EQ (overwritten.load(), 0);
    EXPECT_EQ (overLimit.load(), 0);
    EXPECT_LE (StoreMemory::counts().idleBytes, StoreMemory::idleLimit);
    EXPECT_EQ (StoreMemory::counts().inUseBytes, 0u);
}
