#pragma once

#include <cstdint>

// The 32-bit Mersenne Twister, output for output the standard library's
// std::mt19937 (same seeding, twist and tempering). The table is refilled without
// a branch on each word's random low bit, so the refill runs as vector code; the
// library's refill branches on that bit and mispredicts half the time.
class MersenneTwister
{
public:
    using result_type = std::uint32_t;

    explicit MersenneTwister (std::uint32_t seed = 5489u) noexcept;

    std::uint32_t operator()() noexcept
    {
        if (index >= size)
            refill();

        return temper (state[index++]);
    }

    // A run of draws with the place in the table held in a local meanwhile, so that
    // draw after draw need not store it and load it back; the engine gets it back
    // when the run ends. No other draws from the engine while a run lasts.
    class Run
    {
    public:
        explicit Run (MersenneTwister& e) noexcept : engine (e), index (e.index) {}
        ~Run() { engine.index = index; }
        Run (const Run&) = delete;
        Run& operator= (const Run&) = delete;

        std::uint32_t operator()() noexcept
        {
            if (index >= size)
            {
                engine.refill();
                index = 0;
            }

            return temper (engine.state[index++]);
        }

    private:
        MersenneTwister& engine;
        int index;
    };

    // Equal when the table and the place in it are: the same outputs follow.
    bool operator== (const MersenneTwister& other) const noexcept
    {
        if (index != other.index)
            return false;

        for (int i = 0; i < size; ++i)
            if (state[i] != other.state[i])
                return false;

        return true;
    }

    static constexpr result_type min() noexcept { return 0; }
    static constexpr result_type max() noexcept { return 0xffffffffu; }

private:
    void refill() noexcept;

    static std::uint32_t temper (std::uint32_t y) noexcept
    {
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        y ^= y >> 18;
        return y;
    }

    static constexpr int size = 624;
    static constexpr int shift = 397;
    std::uint32_t state[size];
    int index = size;
};
