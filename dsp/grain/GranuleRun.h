#pragma once

#include "dsp/CubicInterpolator.h"
#include "dsp/Lanes.h"
#include "dsp/StoreMemory.h"
#include "dsp/grain/HannWindow.h"

#include <type_traits>

namespace Grain
{
    // One granule's samples first to count - 1 of a block, added to out: its source
    // positions, window phases and values, read and windowed, times the granule's
    // gain and the block's levels. The divisions and the window's cosines go in
    // vectors, each stage over the whole run.
    // Window values by a granule's whole samples since its start, each with the phase
    // it was worked out for. Granules of one length, started on whole samples, meet
    // the same phases at the same distances from their starts again and again.
    struct WindowMemory
    {
        static constexpr unsigned size = 1u << 16;
        static constexpr unsigned mask = size - 1;

        struct Entry
        {
            float phase, value;
        };

        // Zeroed, every entry holds what the window gives phase 0 (and -0), 0: a true
        // memory, so the store memory's zeroed pages serve without a write.
        StoreArray<Entry> entries { size };
    };

    struct GranuleRun
    {
        const float* data;     // the source's samples
        unsigned size;         // and their count
        double sourceStart, sourceSpan, startTime, end, travel;
        float gain;
        unsigned first, count;
        const float* levels;
        float* out;
        WindowMemory* remembered = nullptr;   // for a granule that started on a whole sample
        unsigned long long rememberedOffset = 0;   // its distance from the start at sample 0

        static constexpr unsigned longest = 256;

        // The stages, for any reader and window; inlined into each build that uses them.
        template <typename Reader, typename Shape>
        LANES_INLINE void render (const Reader& reader, const Shape& window) const noexcept
        {
            double positions[longest];
            float phases[longest];
            float windowed[longest];
            float values[longest];

            for (unsigned k = first; k < count; ++k)
                positions[k] = sourceStart;

            const double length = end - startTime;

            if (end != startTime)
                for (unsigned k = first; k < count; ++k)
                    positions[k] += (static_cast<double> (k) - startTime) / length * travel;

            for (unsigned k = first; k < count; ++k)
                phases[k] = static_cast<float> ((positions[k] - sourceStart) / sourceSpan);

            if constexpr (std::is_same_v<Shape, HannWindow>)
            {
                if (remembered == nullptr)
                    window.values (static_cast<int> (count - first), phases + first, windowed + first);
                else
                    rememberOrWorkOut (window, phases, windowed);
            }
            else
            {
                for (unsigned k = first; k < count; ++k)
                    windowed[k] = window.value (phases[k]);
            }

            // With travel and length above or at 0 the positions never fall along a run:
            // when its first and last read inside the store without wrapping, so does
            // every one.
            const unsigned n = size;
            const auto inside = [n] (double position) { return position >= 1.0 && position < static_cast<double> (n) - 2.0; };

            if (std::is_same_v<Reader, CubicInterpolator> && travel >= 0.0 && length > 0.0 && inside (positions[first]) && inside (positions[count - 1]))
            {
                for (unsigned k = first; k < count; ++k)
                    values[k] = CubicInterpolator::readInside (positions[k], data);
            }
            else
            {
                for (unsigned k = first; k < count; ++k)
                {
                    const double position = positions[k];
                    values[k] = reader.read (n, position < n ? position : position - n, data);
                }
            }

            for (unsigned k = first; k < count; ++k)
                out[k] += values[k] * windowed[k] * gain * levels[k];
        }

        // A phase met at this distance from a start before takes the value the window
        // gave it then: the same function of the same float. The others are worked
        // out together, and remembered.
        LANES_INLINE void rememberOrWorkOut (const HannWindow& window, const float* phases, float* windowed) const noexcept
        {
            unsigned missing[longest];
            float missingPhases[longest], missingValues[longest];
            int misses = 0;

            for (unsigned k = first; k < count; ++k)
            {
                const auto& entry = remembered->entries[slot (k)];

                if (entry.phase == phases[k])
                {
                    windowed[k] = entry.value;
                }
                else
                {
                    missing[misses] = k;
                    missingPhases[misses++] = phases[k];
                }
            }

            window.values (misses, missingPhases, missingValues);

            for (int j = 0; j < misses; ++j)
            {
                windowed[missing[j]] = missingValues[j];
                remembered->entries[slot (missing[j])] = { missingPhases[j], missingValues[j] };
            }
        }

        size_t slot (unsigned k) const noexcept
        {
            return (static_cast<unsigned long long> (k) + rememberedOffset) & WindowMemory::mask;
        }

        // The Pitch cart's reader and window, in the widest build this processor runs.
        void renderCubicHann() const noexcept;

        // Both builds, for the tests; the wide one needs AVX2.
        void renderCubicHannPlain() const noexcept;
        void renderCubicHannWide() const noexcept;
        static bool canRenderWide() noexcept { return Lanes::hasWideVectors(); }
    };
}
