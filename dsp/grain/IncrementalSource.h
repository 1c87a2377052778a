#pragma once

#include "dsp/StoreMemory.h"
#include "dsp/grain/Source.h"

namespace Grain
{
    // A circular store that the input is appended to, with a read position that
    // the extractor moves grain by grain.
    class IncrementalSource final : public Source
    {
    public:
        // Every page of the store is in memory from here, where the cart is made, so
        // that none is touched for the first time on the audio thread.
        explicit IncrementalSource (unsigned n) : samples (n) {}

        const float* getData() const noexcept override { return samples.data(); }
        unsigned size() const noexcept override { return static_cast<unsigned> (samples.size()); }

        // Of more than the store holds, only the last size() samples stay.
        void append (unsigned n, const float* input) noexcept;

        // Moves the read position by delta, wrapped into 0..size.
        double advance (double delta) noexcept;

    private:
        StoreArray<float> samples;
        double readPosition = 0.0;
        unsigned writeIndex = 0;
    };
}
