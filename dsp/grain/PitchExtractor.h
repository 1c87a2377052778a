#pragma once

#include "dsp/RandomGen.h"
#include "dsp/grain/Extractor.h"
#include "dsp/grain/HannWindow.h"
#include "dsp/grain/IncrementalSource.h"

#include <memory>
#include <vector>

namespace Grain
{
    // Stores the input and cuts a Hann-windowed grain every grain length /
    // intervalDivisor, each reading its stretch of the input pitchRatio times more
    // slowly. A finished grain may be replayed ("orbit") while few are active.
    // Serves at most two channels.
    class PitchExtractor final : public Extractor
    {
    public:
        PitchExtractor (unsigned channels, int sourceSize);

        void process (unsigned count, float** channelBuffers) override;

        int grainLength = 100;          // samples
        double pitchRatio = 1.0;        // grains play 1 / pitchRatio as fast; at least 1
        double intervalDivisor = 2.0;   // grains per grain length
        double orbit = 0.0;             // percent chance that a finished grain replays

    protected:
        void onSetGrainPool() override;

    private:
        unsigned channels;
        std::shared_ptr<HannWindow> window;
        std::vector<std::shared_ptr<IncrementalSource>> sources;
        double step[2] {};             // source movement before the next grain
        double nextGrainTime[2] {};    // from the start of the next block
        RandomGen random;
    };
}
