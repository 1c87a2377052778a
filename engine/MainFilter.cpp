// The global low-pass/high-pass. Both filters always run so that a type change
// crossfades between two current states; at the open ends of the range the
// filter fades itself out to the unfiltered signal. Two channels run side by side.

#include "engine/MainFilter.h"
#include "engine/WobblecrankAudioProcessor.h"

#include "dsp/FilterMS20.h"
#include "dsp/HighPassSVF.h"
#include "dsp/Lanes.h"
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
    inline FilterControl follow (float level, float cutoffHz, float baseResonance) noexcept
    {
        float boost = 0.0f, offset = 0.0f;

        if (level > 0.9f)
        {
            boost = 0.13333f * std::min (level, 1.0f);
            offset = (level - 0.5f) * 100.0f;
        }

        return { std::min (20000.0f, cutoffHz + offset), std::max (20.0f, cutoffHz - offset), baseResonance + boost };
    }

    // The crossfade from low-pass to high-pass, then from the filter to the unfiltered input.
    inline float mix (float t, float d, float x, float lp, float hp) noexcept
    {
        return ((1.0f - t) * lp + t * hp) * (1.0f - d) + d * x;
    }
}

void WobblecrankAudioProcessor::setMainFilterTargets (int channel, float cutoffHz)
{
    const int type = chainRunning ? chainSettings.filterType : filterTypeParam->getIndex();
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
        const auto control = follow (detector.process (x), cutoffHz, resonance);
        const float lp = lowPass.process (x, control.lowPassHz, control.resonance);
        const float hp = highPass.process (x, control.highPassHz, control.resonance);
        const float t = typeFade.getNext();
        const float d = bypassFade.getNext();
        samples[i] = mix (t, d, x, lp, hp);
    }
}

namespace
{
    // Both channels' levels, filters and mixes in one loop: each channel's steps are
    // those of the loop above, and the short level and mix work overlaps the filters'
    // long chain of dependent divisions. Below the loudness threshold the controls do
    // not depend on the level, so once both channels have had them, the filters keep
    // their coefficients until a loud sample comes.
    LANES_INLINE void runBoth (const MainFilterChannels& channels, int n, float* const* samples,
                               float cutoffHz, float resonance) noexcept
    {
        auto detectorL = channels.detectorL, detectorR = channels.detectorR;
        auto typeL = channels.typeL, typeR = channels.typeR;
        auto bypassL = channels.bypassL, bypassR = channels.bypassR;
        const auto quiet = follow (0.0f, cutoffHz, resonance);
        bool quietControls = false;

        {
            FilterMS20::Pair lowPass (channels.lowPassL, channels.lowPassR);
            HighPassSVF::Pair highPass (channels.highPassL, channels.highPassR);

            for (int i = 0; i < n; ++i)
            {
                const float left = samples[0][i], right = samples[1][i];
                const float levelL = detectorL.process (left), levelR = detectorR.process (right);
                const bool loud = levelL > 0.9f || levelR > 0.9f;

                if (loud || ! quietControls)
                {
                    const auto l = loud ? follow (levelL, cutoffHz, resonance) : quiet;
                    const auto r = loud ? follow (levelR, cutoffHz, resonance) : quiet;
                    lowPass.follow (l.lowPassHz, r.lowPassHz, l.resonance, r.resonance);
                    highPass.follow (l.highPassHz, r.highPassHz, l.resonance, r.resonance);
                    quietControls = ! loud;
                }

                const Lanes::Double2 in { (double) left, (double) right };
                const auto low = Lanes::toFloat (lowPass.step (in));
                const auto high = Lanes::toFloat (highPass.step (in));
                samples[0][i] = mix (typeL.getNext(), bypassL.getNext(), left, low[0], high[0]);
                samples[1][i] = mix (typeR.getNext(), bypassR.getNext(), right, low[1], high[1]);
            }
        }

        channels.detectorL = detectorL;
        channels.detectorR = detectorR;
        channels.typeL = typeL;
        channels.typeR = typeR;
        channels.bypassL = bypassL;
        channels.bypassR = bypassR;
    }
}

// The filters' and levels' memories fit the 32 registers of AVX-512VL.
LANES_MANY_REGISTERS void MainFilterChannels::runWithManyRegisters (int n, float* const* samples, float cutoffHz, float resonance) const noexcept
{
    runBoth (*this, n, samples, cutoffHz, resonance);
}

void MainFilterChannels::runPlain (int n, float* const* samples, float cutoffHz, float resonance) const noexcept
{
    runBoth (*this, n, samples, cutoffHz, resonance);
}

bool MainFilterChannels::canRunWithManyRegisters() noexcept
{
    return Lanes::hasManyRegisters();
}

void MainFilterChannels::run (int n, float* const* samples, float cutoffHz, float resonance) const noexcept
{
    if (canRunWithManyRegisters())
        runWithManyRegisters (n, samples, cutoffHz, resonance);
    else
        runPlain (n, samples, cutoffHz, resonance);
}

void WobblecrankAudioProcessor::applyMainFilter (int n, int numChannels, float* const* samples, float cutoffHz, float resonance)
{
    if (numChannels < 2)
    {
        applyMainFilter (n, 0, samples[0], cutoffHz, resonance);
        return;
    }

    setMainFilterTargets (0, cutoffHz);
    setMainFilterTargets (1, cutoffHz);

    const MainFilterChannels channels { *filterLevelDetectors[0], *filterLevelDetectors[1],
                                        filterTypeFades[0], filterTypeFades[1], filterBypassFades[0], filterBypassFades[1],
                                        *lowPassFilters[0], *lowPassFilters[1], *highPassFilters[0], *highPassFilters[1] };

    channels.run (n, samples, cutoffHz, resonance);
}
