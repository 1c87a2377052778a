// Memory for the carts' large stores: in memory and zeroed when taken, kept for the next
// taker when given back, and never more of it idle than the limit.

#include "dsp/StoreMemory.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    constexpr std::size_t MiB = std::size_t { 1 } << 20;

    // The stores of the Pitch cart at 44.1, 48 and 192 kHz, its window memory, the sizes
    // around the switch to huge pages, and the least that is kept.
    const std::size_t storeSizes[] { 1411200, 1536000, 6144000, 524288, MiB - 1, MiB, MiB + 1, StoreMemory::smallest };

    bool allZero (const StoreMemory::Block& block)
    {
        const auto* bytes = static_cast<const unsigned char*> (block.data());
        std::vector<unsigned char> zeros (block.capacity(), 0);
        return std::memcmp (bytes, zeros.data(), block.capacity()) == 0;
    }

    long pageFaultsOfThisThread()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    }

    // Writes to every page, as the audio thread would (the value it held); the page
    // faults that took.
    long faultsWritingEveryPage (StoreMemory::Block& block)
    {
        auto* bytes = static_cast<volatile unsigned char*> (block.data());
        const long before = pageFaultsOfThisThread();

        for (std::size_t i = 0; i < block.capacity(); i += 4096)
            bytes[i] = bytes[i];

        return pageFaultsOfThisThread() - before;
    }
}

TEST (StoreMemory, EveryBlockIsZeroedAndInMemoryWhenTaken)
{
    for (std::size_t bytes : storeSizes)
    {
        SCOPED_TRACE (bytes);
        StoreMemory::releaseIdle();

        // Fresh from the system, then the same memory again, written all over in between.
        StoreMemory::Block fresh (bytes);
        ASSERT_GE (fresh.capacity(), bytes);
        EXPECT_EQ (faultsWritingEveryPage (fresh), 0);
        EXPECT_TRUE (allZero (fresh));
        std::memset (fresh.data(), 0xa5, fresh.capacity());
        const void* where = fresh.data();
        fresh = StoreMemory::Block();

        StoreMemory::Block again (bytes);
        EXPECT_EQ (again.data(), where);
        EXPECT_EQ (faultsWritingEveryPage (again), 0);
        EXPECT_TRUE (allZero (again));
    }
}

namespace
{
    // Pages read-only until their first write, which the handler counts and lets through.
    char* watchedStart = nullptr;
    std::size_t watchedLength = 0;
    std::atomic<std::size_t> pagesWritten { 0 };

    void letTheWriteThrough (int, siginfo_t* info, void*)
    {
        auto* at = static_cast<char*> (info->si_addr);

        // Any other fault is a real one: the default action ends the test program.
        if (at < watchedStart || at >= watchedStart + watchedLength)
        {
            signal (SIGSEGV, SIG_DFL);
            return;
        }

        auto* page = reinterpret_cast<char*> (reinterpret_cast<std::uintptr_t> (at) & ~std::uintptr_t { 4095 });
        mprotect (page, 4096, PROT_READ | PROT_WRITE);
        ++pagesWritten;
    }
}

// Memory that waited idle may have lost its mapping to the machine's host meanwhile, and
// the first access then costs tens of microseconds: the taker pays it, by a write to every
// page, so that a cart's first block on the audio thread does not.
TEST (StoreMemory, EveryPageOfABlockTakenAgainIsWrittenWhereItIsTaken)
{
    for (std::size_t bytes : { std::size_t { 1536000 }, std::size_t { 6144000 }, std::size_t { 524288 } })
    {
        SCOPED_TRACE (bytes);
        StoreMemory::releaseIdle();
        void* where = nullptr;
        std::size_t capacity = 0;

        {
            StoreMemory::Block first (bytes);
            where = first.data();
            capacity = first.capacity();
        }

        struct sigaction watch {}, before {};
        watch.sa_sigaction = letTheWriteThrough;
        watch.sa_flags = SA_SIGINFO;
        sigemptyset (&watch.sa_mask);
        ASSERT_EQ (sigaction (SIGSEGV, &watch, &before), 0);
        watchedStart = static_cast<char*> (where);
        watchedLength = capacity;
        pagesWritten = 0;
        ASSERT_EQ (mprotect (where, capacity, PROT_READ), 0);

        StoreMemory::Block again (bytes);

        mprotect (where, capacity, PROT_READ | PROT_WRITE);
        sigaction (SIGSEGV, &before, nullptr);
        watchedStart = nullptr;

        ASSERT_EQ (again.data(), where);
        EXPECT_EQ (pagesWritten.load(), capacity / 4096);
        EXPECT_TRUE (allZero (again));
    }
}

TEST (StoreMemory, ABlockGivenBackIsTakenAgainWithoutTheSystem)
{
    StoreMemory::releaseIdle();
    const auto start = StoreMemory::counts();

    {
        // A store at 48 kHz has whole huge pages; a window memory is a quarter of one.
        StoreMemory::Block store (1536000), window (524288);
        const auto inUse = StoreMemory::counts();
        EXPECT_EQ (inUse.takenFromSystem, start.takenFromSystem + 2);
        EXPECT_EQ (inUse.inUseBytes, 2 * MiB + 524288);
        EXPECT_EQ (inUse.idleBytes, 3 * 524288u);
    }

    const auto idle = StoreMemory::counts();
    EXPECT_EQ (idle.givenBackToSystem, start.givenBackToSystem);
    EXPECT_EQ (idle.inUseBytes, 0u);
    EXPECT_EQ (idle.idleBytes, 4 * MiB);
    EXPECT_EQ (idle.idleBlocks, 5u);

    {
        // Sizes that round to the same pages and pieces take them again.
        StoreMemory::Block store (1411200), window (524288 - 100), another (300000);
        EXPECT_EQ (StoreMemory::counts().idleBytes, 2 * 524288u);
    }

    const auto end = StoreMemory::counts();
    EXPECT_EQ (end.takenFromSystem, idle.takenFromSystem);
    EXPECT_EQ (end.givenBackToSystem, idle.givenBackToSystem);
    EXPECT_EQ (end.idleBytes, idle.idleBytes);
}

TEST (StoreMemory, APageOfPiecesGoesBackOnlyWhenNoneIsInUse)
{
    StoreMemory::releaseIdle();
    const auto start = StoreMemory::counts();
    auto pageOf = [] (const StoreMemory::Block& b) { return reinterpret_cast<std::uintptr_t> (b.data()) / (2 * MiB); };

    std::vector<StoreMemory::Block> pieces;

    for (int i = 0; i < 5; ++i)
        pieces.emplace_back (524288);

    // Four share a page, the fifth starts another.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ (pageOf (pieces[(size_t) i]), pageOf (pieces[0]));

    EXPECT_NE (pageOf (pieces[4]), pageOf (pieces[0]));
    EXPECT_EQ (StoreMemory::counts().takenFromSystem, start.takenFromSystem + 2);

    // One piece of each page in use: neither page can go.
    pieces.erase (pieces.begin() + 1, pieces.begin() + 4);
    StoreMemory::releaseIdle();
    EXPECT_EQ (StoreMemory::counts().givenBackToSystem, start.givenBackToSystem);
    EXPECT_EQ (StoreMemory::counts().idleBytes, 6 * 524288u);

    pieces.clear();
    StoreMemory::releaseIdle();
    EXPECT_EQ (StoreMemory::counts().givenBackToSystem, start.givenBackToSystem + 2);
    EXPECT_EQ (StoreMemory::counts().idleBytes, 0u);
    EXPECT_EQ (StoreMemory::counts().idleBlocks, 0u);
}

TEST (StoreMemory, NoMoreThanTheLimitWaitsIdle)
{
    StoreMemory::releaseIdle();
    const auto start = StoreMemory::counts();
    constexpr std::size_t blocks = StoreMemory::idleLimit / (2 * MiB) + 5;

    {
        std::vector<StoreMemory::Block> held;

        for (std::size_t i = 0; i < blocks; ++i)
            held.emplace_back (2 * MiB);

        // Given back in order: the first ones go back to the system once the limit is reached.
        for (auto& block : held)
        {
            block = StoreMemory::Block();
            EXPECT_LE (StoreMemory::counts().idleBytes, StoreMemory::idleLimit);
        }
    }

    const auto full = StoreMemory::counts();
    EXPECT_EQ (full.idleBytes, StoreMemory::idleLimit);
    EXPECT_EQ (full.givenBackToSystem - start.givenBackToSystem, blocks - StoreMemory::idleLimit / (2 * MiB));

    // A block of another size pushes out the longest idle, and one larger than the limit
    // goes straight back.
    {
        StoreMemory::Block other (6 * MiB), huge (StoreMemory::idleLimit + 1);
    }

    const auto end = StoreMemory::counts();
    EXPECT_LE (end.idleBytes, StoreMemory::idleLimit);
    EXPECT_EQ (end.givenBackToSystem - full.givenBackToSystem, 3u + 1u);
    EXPECT_EQ (end.takenFromSystem - full.takenFromSystem, 2u);

    StoreMemory::releaseIdle();
    EXPECT_EQ (StoreMemory::counts().idleBytes, 0u);
    EXPECT_EQ (StoreMemory::counts().idleBlocks, 0u);
}

TEST (StoreMemory, SmallBlocksAreZeroedButNotKept)
{
    StoreMemory::releaseIdle();

    for (std::size_t bytes : { std::size_t { 1 }, std::size_t { 40 }, StoreMemory::smallest - 1 })
    {
        StoreMemory::Block block (bytes);
        ASSERT_GE (block.capacity(), bytes);
        EXPECT_TRUE (allZero (block));
    }

    EXPECT_EQ (StoreMemory::counts().idleBlocks, 0u);
    EXPECT_EQ (StoreMemory::Block (0).data(), nullptr);
}

TEST (StoreArray, EveryValueStartsAsTheFirstGiven)
{
    struct Entry { float phase, value; };
    const Entry unset { std::numeric_limits<float>::quiet_NaN(), 0.25f };

    for (int round = 0; round < 2; ++round)
    {
        // The second round takes the memory the first one wrote.
        StoreArray<Entry> entries (65536, unset);
        StoreArray<float> samples (1536000 / 4);
        ASSERT_EQ (entries.size(), 65536u);
        ASSERT_EQ (samples.size(), 384000u);

        for (std::size_t i = 0; i < entries.size(); ++i)
            ASSERT_TRUE (std::isnan (entries[i].phase) && entries[i].value == 0.25f) << i;

        for (std::size_t i = 0; i < samples.size(); ++i)
            ASSERT_EQ (samples[i], 0.0f) << i;

        for (std::size_t i = 0; i < entries.size(); ++i)
            entries[i] = { 0.5f, 1.0f };

        std::fill (samples.data(), samples.data() + samples.size(), -1.0f);
    }
}
