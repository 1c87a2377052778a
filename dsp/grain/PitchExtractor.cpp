#include "dsp/grain/PitchExtractor.h"

namespace Grain
{
    PitchExtractor::PitchExtractor (unsigned numChannels, int sourceSize)
        : channels (numChannels),
          window (std::make_shared<HannWindow>()),
          random (0.0f, 100.0f, 0)
    {
        for (unsigned c = 0; c < channels; ++c)
            sources.push_back (std::make_shared<IncrementalSource> (static_cast<unsigned> (sourceSize)));
    }

    void PitchExtractor::process (unsigned count, float** channelBuffers)
    {
        for (unsigned i = 0; i < channels; ++i)
            sources[i]->append (count, channelBuffers[i]);

        const auto blockEnd = static_cast<double> (count);

        // A grain of 0 samples (a few hertz rounds a length down) would never move the clock on.
        const int grainSamples = grainLength > 0 ? grainLength : 1;

        for (unsigned j = 0; j < channels; ++j)
        {
            double c = nextGrainTime[j];

            while (blockEnd > c)
            {
                const double start = sources[j]->advance (step[j]);
                const auto length = static_cast<double> (grainSamples);
                double span = pitchRatio >= 1.0 ? length / pitchRatio : length;

                // A shift of less than ten samples over the grain is not made.
                if (length - span < 10.0)
                    span = length;

                // With every granule in use the grain is skipped; the timing runs on.
                if (Granule* g = pool->acquire())
                {
                    g->sourceStart = start;
                    g->sourceSpan = span;
                    g->startTime = c;
                    g->duration = length;
                    g->channel = j;
                    g->source = sources[j].get();
                    g->window = window.get();
                }

                const double interval = static_cast<double> (static_cast<float> (grainSamples)) / intervalDivisor;
                c += interval;
                step[j] = interval;
            }

            nextGrainTime[j] = c - blockEnd;
        }
    }

    void PitchExtractor::onSetGrainPool()
    {
        // A plain pointer back: the pool must not keep its extractor alive.
        pool->setPredicate ([this] (Granule* g)
        {
            if (! (pool->freePercent() > 80.0f))
                return true;

            const float u = random.next();

            if (orbit > static_cast<double> (u))
            {
                g->startTime = u;
                return false;
            }

            return true;
        });
    }
}
