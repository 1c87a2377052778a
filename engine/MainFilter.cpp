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
    struct FilterControl
    {
        float lowPassHz, highPassHz, resonance;
    };

    // Per sample, from the channel's level: loud signals push the resonance up and
    // the two cutoffs apart.
    inline FilterControl follow (RMSDetector& detector, float x, float cutoffHz, float baseResonance) noexcept
    {
        const float level = detector.process (x);
        float boost = 0.0f, offset = 0.0f;

        if (level > 0.9f)
        {
            boost = 0.13333f * std::min (level, 1.0f);
            offset = (level - 0.5f) * 100.0f;
        }

        return { std::min (20000.0f, cutoffHz + offset), std::max (20.0f, cutoffHz - offset), baseResonance + boost };
    }

    // The crossfade from low-pass to high-pass, then from the filter to the unfiltered input.
    inline float mix (OnePoleSmoother& typeFade, OnePoleSmoother& bypassFade, float x, float lp, float hp) noexcept
    {
        const float t = typeFade.getNext();
        const float d = bypassFade.getNext();
        return ((1.0f - t) * lp + t * hp) * (1.0f - d) + d * x;
    }
}

void WobblecrankAudioProcessor::setMainFilterTargets (int channel, float cutoffHz)
{
    const int type = filterTypeParam->getIndex();
    filterTypeFades[(size_t) channel].setTarget (type == 0 ? 0.0f : 1.0f);

    const bool open = (cutoffHz > 19900.0f && type == 0) || (cutoffHz < 25.0f && type == 1);
    filterBypassFades[(size_t) channel].setTarget (open ? 1.0f : 0.0f);
}

void WobblecrankAudioProcessor::applyMainFilter (int n, int channel, float* samples, float cutoffHz, float resonance)
{
    const auto ch = (size_t) channel;
    setMainFilterTargets (channel, cutoffHz);

    auto& detector = *filterLevelDetectors[ch];
    auto& lowPass = *lowPassFilters[ch];
    auto& highPass = *highPassFilters[ch];
    auto& typeFade = filterTypeFades[ch];
    auto& bypassFade = filterBypassFades[ch];

    for (int i = 0; i < n; ++i)
    {
        const float x = samples[i];
        const auto control = follow (detector, x, cutoffHz, resonance);
        const float lp = lowPass.process (x, control.lowPassHz, control.resonance);
        const float hp = highPass.process (x, control.highPassHz, control.resonance);
        samples[i] = mix (typeFade, bypassFade, x, lp, hp);
    }
}

// Both channels' levels, filters and mixes in one loop: each channel's steps are
// those of the loop above, and the short level and mix work overlaps the filters'.
void WobblecrankAudioProcessor::applyMainFilter (int n, int numChannels, float* const* samples, float cutoffHz, float resonance)
{
    if (numChannels < 2)
    {
        applyMainFilter (n, 0, samples[0], cutoffHz, resonance);
        return;
    }

    setMainFilterTargets (0, cutoffHz);
    setMainFilterTargets (1, cutoffHz);

    auto& detectorL = *filterLevelDetectors[0];
    auto& detectorR = *filterLevelDetectors[1];
    auto typeL = filterTypeFades[0], typeR = filterTypeFades[1];
    auto bypassL = filterBypassFades[0], bypassR = filterBypassFades[1];

    {
        FilterMS20::Pair lowPass (*lowPassFilters[0], *lowPassFilters[1]);
        HighPassSVF::Pair highPass (*highPassFilters[0], *highPassFilters[1]);

        for (int i = 0; i < n; ++i)
        {
            const float left = samples[0][i], right = samples[1][i];
            const auto l = follow (detectorL, left, cutoffHz, resonance);
            const auto r = follow (detectorR, right, cutoffHz, resonance);
            const auto low = lowPass.process (left, right, l.lowPassHz, r.lowPassHz, l.resonance, r.resonance);
            const auto high = highPass.process (left, right, l.highPassHz, r.highPassHz, l.resonance, r.resonance);
            samples[0][i] = mix (typeL, bypassL, left, low[0], high[0]);
            samples[1][i] = mix (typeR, bypassR, right, low[1], high[1]);
        }
    }

    filterTypeFades[0] = typeL;
    filterTypeFades[1] = typeR;
    filterBypassFades[0] = bypassL;
    filterBypassFades[1] = bypassR;
}
