#pragma once

// Measuring tools for cart tests: a fixed stand-in for the random device, macro
// schedules, the undoing of a DC blocker, glide times and a reference glide.

#include "carts/HardCart.h"
#include "dsp/RandomGen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace CartProbe
{
    // While alive, carts that would ask the random device get this seed instead.
    struct FixedDeviceSeed
    {
        explicit FixedDeviceSeed (std::uint32_t seed = 0x5eed1234u) { RandomGen::deviceSeedForTests = seed; }
        ~FixedDeviceSeed() { RandomGen::deviceSeedForTests = 0; }
        FixedDeviceSeed (const FixedDeviceSeed&) = delete;
        FixedDeviceSeed& operator= (const FixedDeviceSeed&) = delete;
    };

    struct Settings { float a, b, c; };

    // Runs the signal in place in blocks of blockSize; before block k the macros are
    // settingsFor (k), as the engine writes them before every sub-block.
    inline std::vector<float> runWithSchedule (HardCart& cart, std::vector<float> signal,
                                               const std::function<Settings (size_t)>& settingsFor,
                                               int blockSize = 16)
    {
        const size_t total = signal.size();

        for (size_t start = 0, block = 0; start < total; start += (size_t) blockSize, ++block)
        {
            const auto s = settingsFor (block);
            cart.setParameter (0, s.a);
            cart.setParameter (1, s.b);
            cart.setParameter (2, s.c);
            const int n = (int) std::min<size_t> ((size_t) blockSize, total - start);
            cart.process (n, signal.data() + start, signal.data() + start);
        }

        return signal;
    }

    // The signal before a blocker y = R y1 + v - v1, recovered from its output; from
    // `start` on it is the change since the sample before start. Each output sample
    // carries the rounding of the blocker's sum, so a recovery over a long stretch of
    // a steady signal drifts: recover changes from just before them.
    inline std::vector<double> undoDCBlocker (const std::vector<float>& y, double r, size_t start = 0)
    {
        std::vector<double> v (y.size(), 0.0);
        double previousY = start > 0 ? (double) y[start - 1] : 0.0, previousV = 0.0;

        for (size_t i = start; i < y.size(); ++i)
        {
            v[i] = (double) y[i] - r * previousY + previousV;
            previousY = y[i];
            previousV = v[i];
        }

        return v;
    }

    // The same for a blocker that works in single precision with R = r, from the
    // start of its output: each input sample is the float near the estimate that
    // gives that output sample exactly, so the recovery does not drift. Where no
    // float does, the estimate stands.
    inline std::vector<double> undoFloatDCBlocker (const std::vector<float>& y, float r)
    {
        std::vector<double> v (y.size());
        float previousY = 0.0f, previousV = 0.0f;

        for (size_t i = 0; i < y.size(); ++i)
        {
            const double estimate = (double) y[i] - (double) r * previousY + previousV;
            float best = (float) estimate;
            float below = best, above = best;

            for (int step = 0; step < 8; ++step)
            {
                if ((r * previousY + below) - previousV == y[i]) { best = below; break; }
                if ((r * previousY + above) - previousV == y[i]) { best = above; break; }
                below = std::nextafter (below, -1.0f);
                above = std::nextafter (above, 1.0f);
            }

            v[i] = best;
            previousY = y[i];
            previousV = best;
        }

        return v;
    }

    // Steps until y has covered 1 - 1/e of the way from `from` to `to`; y[start] is
    // the value after the first step.
    inline double timeToOneOverE (const std::vector<double>& y, size_t start, double from, double to)
    {
        const double goal = from + (to - from) * (1.0 - std::exp (-1.0));

        for (size_t i = start; i < y.size(); ++i)
            if ((to - from) * (y[i] - goal) >= 0.0)
                return (double) (i - start + 1);

        return -1.0;
    }

    // Steps for 1 - 1/e of a step through two one-pole glides of n1 and n2 steps in
    // series, from the exact response of the pair.
    inline double seriesTimeToOneOverE (double n1, double n2)
    {
        const double a1 = 1.0 - std::exp (-1.0 / n1), a2 = 1.0 - std::exp (-1.0 / n2);
        double first = 0.0, second = 0.0;

        for (int k = 1; k < 1000000; ++k)
        {
            first += (1.0 - first) * a1;
            second += (first - second) * a2;

            if (second >= 1.0 - std::exp (-1.0))
                return (double) k;
        }

        return -1.0;
    }
}
