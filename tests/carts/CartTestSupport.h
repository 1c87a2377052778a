/*
 * Helpers that drive a cart the way the tests need: they build input signals (a constant, a sine
 * at a given rate, seeded uniform noise), set the three macros, prepare a cart and push a signal
 * through process in place, block after block. makePrepared calls prepare before setMacros, and
 * run expects a prepared cart. amplitudeAt then reads one frequency's amplitude from the output.
 * Noise from the same seed repeats the same samples, so two runs can be compared sample by sample.
 */
#pragma once

#include "carts/HardCart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace CartTest
{
    struct Macros { float a, b, c; };

    // Macros a, b and c go to parameter indices 0, 1 and 2, in that order.
    inline void setMacros (HardCart& cart, Macros m)
    {
        cart.setParameter (0, m.a);
        cart.setParameter (1, m.b);
        cart.setParameter (2, m.c);
    }

    template <typename Cart>
    std::unique_ptr<Cart> makePrepared (float sampleRate, Macros m, int blockSize = 16)
    {
        auto cart = std::make_unique<Cart>();
        cart->prepare (sampleRate, blockSize);
        setMacros (*cart, m);
        return cart;
    }

    // Runs the whole signal in place, in consecutive blocks of the given size, as the engine does.
    inline std::vector<float> run (HardCart& cart, std::vector<float> signal, int blockSize = 16)
    {
        const int total = (int) signal.size();

        // The last block is shorter when blockSize does not divide the length: 100 samples in
        // blocks of 16 end with a block of 4. Input and output pointers are the same, so the cart
        // processes in place and the returned copy holds its output.
        for (int start = 0; start < total; start += blockSize)
        {
            float* block = signal.data() + start;
            cart.process (std::min (blockSize, total - start), block, block);
        }

        return signal;
    }

    inline std::vector<float> constant (size_t n, float value) { return std::vector<float> (n, value); }

    inline std::vector<float> sine (size_t n, double frequency, double sampleRate, double amplitude = 1.0)
    {
        std::vector<float> s (n);

        for (size_t i = 0; i < n; ++i)
            s[i] = (float) (amplitude * std::sin (2.0 * M_PI * frequency * (double) i / sampleRate));

        return s;
    }

    // A fixed mt19937 seed gives the same samples on every call, drawn evenly from -amplitude to
    // amplitude.
    inline std::vector<float> noise (size_t n, std::uint32_t seed, float amplitude = 1.0f)
    {
        std::mt19937 generator (seed);
        std::uniform_real_distribution<float> draw (-amplitude, amplitude);
        std::vector<float> s (n);

        for (auto& x : s)
            x = draw (generator);

        return s;
    }

    // Amplitude of the steady-state response at one frequency: least-squares fit of
    // a sine and a cosine over whole periods of the given tail.
    inline double amplitudeAt (const std::vector<float>& y, size_t start, double frequency, double sampleRate)
    {
        double sinSum = 0.0, cosSum = 0.0;
        const size_t n = y.size() - start;

        for (size_t i = start; i < y.size(); ++i)
        {
            const double phase = 2.0 * M_PI * frequency * (double) i / sampleRate;
            sinSum += y[i] * std::sin (phase);
            cosSum += y[i] * std::cos (phase);
        }

        // Twice the correlation magnitude over n samples: for y = A sin at that frequency, sinSum
        // is about A n / 2 and cosSum about 0, giving A. The fit is exact only when the tail from
        // start spans whole periods, which the caller picks.
        return 2.0 * std::sqrt (sinSum * sinSum + cosSum * cosSum) / (double) n;
    }
}
