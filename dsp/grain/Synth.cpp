#include "dsp/grain/Synth.h"

#include "dsp/CubicInterpolator.h"
#include "dsp/grain/GranuleRun.h"
#include "dsp/grain/HannWindow.h"
#include "dsp/grain/IncrementalSource.h"

#include <cmath>
#include <type_traits>
#include <typeinfo>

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
          player { numChannels, std::move (interpolator), pool, constantSmoother (1.0f, smoothingSamples), {} },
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
        // The Pitch cart's parts are final classes: known here, they are called
        // directly and inlined. Any other combination goes through the interfaces.
        // Both give the same values.
        const auto* cubic = dynamic_cast<const CubicInterpolator*> (interpolator.get());
        bool pitchCartParts = cubic != nullptr;

        for (const auto* g : pool->getActive())
            pitchCartParts = pitchCartParts && g->window != nullptr && g->source != nullptr
                          && typeid (*g->window) == typeid (HannWindow) && typeid (*g->source) == typeid (IncrementalSource);

        if (pitchCartParts)
            renderWith<CubicInterpolator, HannWindow, IncrementalSource> (count, channelBuffers, *cubic);
        else
            renderWith<Interpolator, Window, Source> (count, channelBuffers, *interpolator);
    }

    template <typename Reader, typename Shape, typename Store>
    void Player::renderWith (unsigned count, float** channelBuffers, const Reader& reader)
    {
        const auto& active = pool->getActive();

        // A granule is released at the first sample d with d + 2 past its end. When that
        // happens to none in this block, the list of granules stays as it is, each block
        // sample still receives the granules' values in list order, and the granules
        // can be rendered one after the other.
        const double lastSample = static_cast<double> (count) - 1.0;
        bool anyReleased = count > longestGranuleRun;

        for (const auto* g : active)
            anyReleased = anyReleased || lastSample + 2.0 > g->startTime + g->duration;

        if (count > 0 && ! anyReleased)
        {
            renderEachGranule<Reader, Shape, Store> (count, channelBuffers, reader);
            return;
        }

        for (unsigned i = 0; i < count; ++i)
        {
            const auto d = static_cast<double> (i);
            const float b = gain.getNext();
            size_t j = 0;

            // Whether active[j] has just been kept by the predicate at this sample. It is
            // looked at again (it may be due at once) but not judged again before the next
            // sample: with a start drawn too early to ever play, it would be kept and
            // judged again without end.
            bool keptNow = false;

            auto judgeOrMoveOn = [&] (double end)
            {
                if (d + 2.0 > end && ! keptNow)
                {
                    keptNow = ! pool->release (j);
                    return;
                }

                if (d + 2.0 > end)
                    ++keptBeyondSample;

                ++j;
                keptNow = false;
            };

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
                        judgeOrMoveOn (end);
                        continue;
                    }
                }

                double position = g.sourceStart;

                if (end != g.startTime)
                    position += (d - g.startTime) / (end - g.startTime) * ((g.sourceStart + g.sourceSpan) - g.sourceStart);

                const auto& source = static_cast<const Store&> (*g.source);
                const unsigned n = source.size();
                const double x = position < n ? position : position - n;
                const float v = reader.read (n, x, source.getData());
                const float w = static_cast<const Shape&> (*g.window).value (static_cast<float> ((position - g.sourceStart) / g.sourceSpan));
                channelBuffers[g.channel][i] += v * w * g.gain * b;
                judgeOrMoveOn (end);
            }
        }

        for (auto* g : active)
            g->startTime -= count;
    }

    template <typename Reader, typename Shape, typename Store>
    void Player::renderEachGranule (unsigned count, float** channelBuffers, const Reader& reader)
    {
        static_assert (longestGranuleRun <= GranuleRun::longest);
        float levels[longestGranuleRun];

        for (unsigned i = 0; i < count; ++i)
            levels[i] = gain.getNext();

        for (auto* g : pool->getActive())
        {
            const double startTime = g->startTime;
            const double end = startTime + g->duration;
            unsigned i = 0;

            // A waiting granule starts at the one sample d with startTime <= d < startTime + 1.
            if (! g->playing)
            {
                while (i < count && ! (startTime <= static_cast<double> (i) && static_cast<double> (i) < startTime + 1.0))
                    ++i;

                if (i == count)
                    continue;

                g->start();
            }

            const auto& source = static_cast<const Store&> (*g->source);
            GranuleRun run { source.getData(), source.size(), g->sourceStart, g->sourceSpan, startTime, end,
                             (g->sourceStart + g->sourceSpan) - g->sourceStart, g->gain, i, count, levels,
                             channelBuffers[g->channel] };

            if constexpr (std::is_same_v<Reader, CubicInterpolator> && std::is_same_v<Shape, HannWindow>)
            {
                // Every granule here has the one window, so its values can be remembered.
                if (startTime == std::floor (startTime) && std::abs (startTime) < 1.0e15)
                {
                    run.remembered = &windowMemory;
                    run.rememberedOffset = static_cast<unsigned long long> (static_cast<long long> (-startTime));
                }

                run.renderCubicHann();
            }
            else
            {
                run.render (reader, static_cast<const Shape&> (*g->window));
            }
        }

        for (auto* g : pool->getActive())
            g->startTime -= count;
    }
}
