#include "dsp/grain/Synth.h"

#include "dsp/Interpolator.h"
#include "dsp/grain/Source.h"
#include "dsp/grain/Window.h"

#include <cmath>

namespace Grain
{
    namespace
    {
        OnePoleSmoother constantSmoother (float value, int smoothingSamples)
        {
            OnePoleSmoother s;
            s.current = s.target = value;
            s.coefficient = smoothingSamples < 1
                                ? 1.0f
                                : static_cast<float> (1.0 - std::exp (-1.0 / static_cast<double> (static_cast<float> (smoothingSamples))));
            s.fresh = true;
            return s;
        }
    }

    Synth::Synth (unsigned numChannels, unsigned perChannel, std::shared_ptr<Extractor> newExtractor,
                  std::shared_ptr<Interpolator> interpolator, int smoothingSamples)
        : pool (std::make_shared<Pool> (numChannels, perChannel)),
          player { numChannels, std::move (interpolator), pool, constantSmoother (1.0f, smoothingSamples) },
          extractor (std::move (newExtractor)),
          channels (numChannels),
          dryLevel (constantSmoother (0.0f, smoothingSamples))
    {
        extractor->setGrainPool (pool);
    }

    void Synth::process (unsigned count, float** channelBuffers)
    {
        extractor->process (count, channelBuffers);

        for (unsigned c = 0; c < channels; ++c)
            for (unsigned i = 0; i < count; ++i)
                channelBuffers[c][i] *= dryLevel.getNext();

        player.render (count, channelBuffers);
    }

    void Player::render (unsigned count, float** channelBuffers)
    {
        const auto& active = pool->getActive();

        for (unsigned i = 0; i < count; ++i)
        {
            const auto d = static_cast<double> (i);
            const float b = gain.getNext();
            size_t j = 0;

            while (j < active.size())
            {
                Granule& g = *active[j];
                const double end = g.startTime + g.duration;

                if (! g.playing)
                {
                    if (g.startTime <= d && d < g.startTime + 1.0)
                    {
                        g.start();
                    }
                    else
                    {
                        // Waiting: either not yet due or its start has passed unheard.
                        if (d + 2.0 > end)
                            pool->release (j);
                        else
                            ++j;

                        continue;
                    }
                }

                double position = g.sourceStart;

                if (end != g.startTime)
                    position += (d - g.startTime) / (end - g.startTime) * ((g.sourceStart + g.sourceSpan) - g.sourceStart);

                const unsigned n = g.source->size();
                const double x = position < n ? position : position - n;
                const float v = interpolator->read (n, x, g.source->getData());
                const float w = g.window->value (static_cast<float> ((position - g.sourceStart) / g.sourceSpan));
                channelBuffers[g.channel][i] += v * w * g.gain * b;

                if (d + 2.0 > end)
                    pool->release (j);
                else
                    ++j;
            }
        }

        for (auto* g : active)
            g->startTime -= count;
    }
}
