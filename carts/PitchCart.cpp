/*
 * Lowers pitch with grains. process turns the parameters into smoothed octave, grain-length and
 * orbit targets, and writes one value of each into the pitch extractor per block. The grain synth
 * then rewrites the output buffer in place. The synth holds the same extractor and interpolator,
 * so settings made on the extractor reach it without any further call.
 */
#include "carts/PitchCart.h"

#include "dsp/CubicInterpolator.h"
#include "dsp/FreshSmoother.h"
#include "dsp/grain/PitchExtractor.h"
#include "dsp/grain/Synth.h"

#include <algorithm>
#include <cmath>

struct PitchCart::impl
{
    explicit impl (float fs)
        : pitch (makeFreshSmoother (0.0f, static_cast<int> (fs * 0.1f))),
          length (makeFreshSmoother (0.03f, static_cast<int> (fs * 0.01f))),
          orbit (makeFreshSmoother (0.0f, static_cast<int> (fs * 0.01f))),
          sampleRate (fs),
          interpolator (std::make_shared<CubicInterpolator>()),
          extractor (std::make_shared<Grain::PitchExtractor> (1, static_cast<int> (static_cast<long long> (fs * 8.0f))))
    {
        // Ten milliseconds of samples until the first block sets the grain length from its
        // smoother.
        extractor->grainLength = static_cast<int> (fs * 0.01f);
        extractor->intervalDivisor = 4.0;
        synth = std::make_shared<Grain::Synth> (1, 200, extractor, interpolator, 0);
    }

    OnePoleSmoother pitch;    // octaves down
    OnePoleSmoother length;   // grain length, seconds
    OnePoleSmoother orbit;    // percent
    float sampleRate;
    std::shared_ptr<CubicInterpolator> interpolator;
    std::shared_ptr<Grain::PitchExtractor> extractor;
    std::shared_ptr<Grain::Synth> synth;
};

PitchCart::~PitchCart() = default;

const std::array<std::string, 3>& PitchCart::getParameterNames()
{
    static const std::array<std::string, 3> names { "GRAVITY", "PARTICULATE", "ORBIT" };
    return names;
}

void PitchCart::process (int numSamples, const float* input, float* output)
{
    auto& p = *impl;
    const auto n = static_cast<unsigned> (numSamples);

    p.pitch.setTarget (2.0f * param[0]);
    p.length.setTarget (0.03f + 0.77000004f * param[1]);
    p.orbit.setTarget (100.0f * param[2]);

    // The settings change once per block; the smoothers still move a sample's worth each.
    const float octaves = p.pitch.getNext();
    p.pitch.skip (n);
    // Octaves down become a ratio: 0 gives 1, one octave (param 0.5) gives 2, and the full two
    // octaves give 4.
    p.extractor->pitchRatio = static_cast<double> (std::pow (2.0f, octaves));

    const float seconds = p.length.getNext();
    p.length.skip (n);
    // At 48 kHz the 0.03 s floor is 1440 samples.
    p.extractor->grainLength = static_cast<int> (std::max (0.03f, seconds) * p.sampleRate);

    const float chance = p.orbit.getNext();
    p.orbit.skip (n);
    p.extractor->orbit = chance;

    // The synth works only on the output buffer, so the input is copied in unless the two are the
    // same buffer.
    if (input != output)
        std::copy (input, input + numSamples, output);

    p.synth->process (n, &output);
}

const Grain::Synth* PitchCart::getGrainSynth() const noexcept
{
    return impl != nullptr ? impl->synth.get() : nullptr;
}

void PitchCart::prepareImpl()
{
    impl = std::make_shared<struct impl> (sampleRate);
}
