// The global low-pass/high-pass. Both filters always run so that a type change
// crossfades between two current states; at the open ends of the range the
// filter fades itself out to the unfiltered signal.

#include "engine/WobblecrankAudioProcessor.h"

#include "dsp/FilterMS20.h"
#include "dsp/HighPassSVF.h"
#include "dsp/RMSDetector.h"

#include <algorithm>

void WobblecrankAudioProcessor::applyMainFilter (int n, int channel, float* samples, float cutoffHz, float resonance)
{
    const auto ch = (size_t) channel;
    const int type = filterTypeParam->getIndex();

    auto& typeFade = filterTypeFades[ch];
    auto& bypassFade = filterBypassFades[ch];
    typeFade.setTarget (type == 0 ? 0.0f : 1.0f);

    const bool open = (cutoffHz > 19900.0f && type == 0) || (cutoffHz < 25.0f && type == 1);
    bypassFade.setTarget (open ? 1.0f : 0.0f);

    auto& detector = *filterLevelDetectors[ch];
    auto& lowPass = *lowPassFilters[ch];
    auto& highPass = *highPassFilters[ch];

    for (int i = 0; i < n; ++i)
    {
        const float x = samples[i];
        const float level = detector.process (x);

        // Loud signals push the resonance up and the two cutoffs apart.
        float boost = 0.0f, offset = 0.0f;

        if (level > 0.9f)
        {
            boost = 0.13333f * std::min (level, 1.0f);
            offset = (level - 0.5f) * 100.0f;
        }

        const float q = resonance + boost;
        const float lp = lowPass.process (x, std::min (20000.0f, cutoffHz + offset), q);
        const float hp = highPass.process (x, std::max (20.0f, cutoffHz - offset), q);

        const float t = typeFade.getNext();
        const float d = bypassFade.getNext();
        samples[i] = ((1.0f - t) * lp + t * hp) * (1.0f - d) + d * x;
    }
}
