// The global low-pass/high-pass. Both filters always run so that a type change
// crossfades between two current states; at the open ends of the range the
// filter fades itself out to the unfiltered signal. Two channels run side by side.

#include "engine/WobblecrankAudioProcessor.h"

#include "dsp/FilterMS20.h"
#include "dsp/HighPassSVF.h"
#include "dsp/RMSDetector.h"

#include <algorithm>

namespace
{
    using SubBlock = std::array<float, 16>;

    // Per sample, from the channel's level: loud signals push the resonance up and
    // the two cutoffs apart.
    struct FilterControls
    {
        SubBlock lowPassHz, highPassHz, resonance;

        void follow (RMSDetector& detector, int n, const float* samples, float cutoffHz, float baseResonance) noexcept
        {
            for (int i = 0; i < n; ++i)
            {
                const float level = detector.process (samples[i]);
                float boost = 0.0f, offset = 0.0f;

                if (level > 0.9f)
                {
                    boost = 0.13333f * std::min (level, 1.0f);
                    offset = (level - 0.5f) * 100.0f;
                }

                resonance[(size_t) i] = baseResonance + boost;
                lowPassHz[(size_t) i] = std::min (20000.0f, cutoffHz + offset);
                highPassHz[(size_t) i] = std::max (20.0f, cutoffHz - offset);
            }
        }
    };
}

void WobblecrankAudioProcessor::setMainFilterTargets (int channel, float cutoffHz)
{
    const int type = filterTypeParam->getIndex();
    filterTypeFades[(size_t) channel].setTarget (type == 0 ? 0.0f : 1.0f);

    const bool open = (cutoffHz > 19900.0f && type == 0) || (cutoffHz < 25.0f && type == 1);
    filterBypassFades[(size_t) channel].setTarget (open ? 1.0f : 0.0f);
}

void WobblecrankAudioProcessor::mixMainFilter (int n, int channel, float* samples, const float* lp, const float* hp)
{
    auto& typeFade = filterTypeFades[(size_t) channel];
    auto& bypassFade = filterBypassFades[(size_t) channel];

    for (int i = 0; i < n; ++i)
    {
        const float x = samples[i];
        const float t = typeFade.getNext();
        const float d = bypassFade.getNext();
        samples[i] = ((1.0f - t) * lp[i] + t * hp[i]) * (1.0f - d) + d * x;
    }
}

void WobblecrankAudioProcessor::applyMainFilter (int n, int channel, float* samples, float cutoffHz, float resonance)
{
    const auto ch = (size_t) channel;
    setMainFilterTargets (channel, cutoffHz);

    FilterControls controls;
    controls.follow (*filterLevelDetectors[ch], n, samples, cutoffHz, resonance);

    auto& lowPass = *lowPassFilters[ch];
    auto& highPass = *highPassFilters[ch];
    SubBlock lp, hp;

    for (int i = 0; i < n; ++i)
    {
        const auto k = (size_t) i;
        lp[k] = lowPass.process (samples[i], controls.lowPassHz[k], controls.resonance[k]);
        hp[k] = highPass.process (samples[i], controls.highPassHz[k], controls.resonance[k]);
    }

    mixMainFilter (n, channel, samples, lp.data(), hp.data());
}

void WobblecrankAudioProcessor::applyMainFilter (int n, int numChannels, float* const* samples, float cutoffHz, float resonance)
{
    if (numChannels < 2)
    {
        applyMainFilter (n, 0, samples[0], cutoffHz, resonance);
        return;
    }

    FilterControls controls[2];
    SubBlock lp[2], hp[2];

    for (int c = 0; c < 2; ++c)
    {
        setMainFilterTargets (c, cutoffHz);
        controls[c].follow (*filterLevelDetectors[(size_t) c], n, samples[c], cutoffHz, resonance);
    }

    {
        FilterMS20::Pair lowPass (*lowPassFilters[0], *lowPassFilters[1]);
        HighPassSVF::Pair highPass (*highPassFilters[0], *highPassFilters[1]);
        const auto& l = controls[0];
        const auto& r = controls[1];

        for (size_t i = 0; i < (size_t) n; ++i)
        {
            const float left = samples[0][i], right = samples[1][i];
            const auto low = lowPass.process (left, right, l.lowPassHz[i], r.lowPassHz[i], l.resonance[i], r.resonance[i]);
            const auto high = highPass.process (left, right, l.highPassHz[i], r.highPassHz[i], l.resonance[i], r.resonance[i]);
            lp[0][i] = low[0];
            lp[1][i] = low[1];
            hp[0][i] = high[0];
            hp[1][i] = high[1];
        }
    }

    for (int c = 0; c < 2; ++c)
        mixMainFilter (n, c, samples[c], lp[c].data(), hp[c].data());
}
