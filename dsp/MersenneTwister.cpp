#include "dsp/MersenneTwister.h"

namespace
{
    constexpr std::uint32_t upperBit = 0x80000000u;
    constexpr std::uint32_t lowerBits = 0x7fffffffu;
    constexpr std::uint32_t matrix = 0x9908b0dfu;

    // The twist of one word: the matrix enters where the combined word is odd.
    inline std::uint32_t twist (std::uint32_t word, std::uint32_t next, std::uint32_t far) noexcept
    {
        const std::uint32_t y = (word & upperBit) | (next & lowerBits);
        return far ^ (y >> 1) ^ ((0u - (y & 1u)) & matrix);
    }
}

MersenneTwister::MersenneTwister (std::uint32_t seed) noexcept
{
    state[0] = seed;

    for (int i = 1; i < size; ++i)
        state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + static_cast<std::uint32_t> (i);
}

void MersenneTwister::refill() noexcept
{
    // The same three stretches as the standard's refill; each reads words that are
    // either not yet refilled or refilled at least 227 words earlier.
    for (int k = 0; k < size - shift; ++k)
        state[k] = twist (state[k], state[k + 1], state[k + shift]);

    for (int k = size - shift; k < size - 1; ++k)
        state[k] = twist (state[k], state[k + 1], state[k + shift - size]);

    state[size - 1] = twist (state[size - 1], state[0], state[shift - 1]);
    index = 0;
}
