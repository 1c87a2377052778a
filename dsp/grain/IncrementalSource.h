#pragma once

#include "dsp/grain/Source.h"

#include <vector>

namespace Grain
{
    // A circular store that the input is appended to, with a read position that
    // the extractor moves grain by grain.
    class IncrementalSource final : public Source
    {
    public:
        // Every sample is written here, where the cart is made, so that no page of the
        // store is touched for the first time on the audio thread.
        explicit IncrementalSource (unsigned n) : samples (n, 0.0f) {}

        const float* getData() const noexcept override { return samples.data(); }
        unsigned size() const noexcept override { return static_cast<unsigned> (samples.size()); }

        // Of more than the store holds, only the last size() samples stay.
        void append (unsigned n, const float* input) noexcept;

        // Moves the read position by delta, wrapped into 0..size.
        double advance (double delta) noexcept;

    private:
        std::vector<float> samples;
        double readPosition = 0.0;
        unsigned writeIndex = 0;
    };
}
