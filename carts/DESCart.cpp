/*
 * Shapes each sample with one of two morphing curve sets, chosen by how far the input rose since
 * the previous sample. prepareImpl builds the impl from the sample rate and loads each CurveSet
 * with interleaved x,y point lists. process then maps the three macros to the two morph targets
 * and the slew threshold, and runs the per-sample loop and a closing DC blocker. process needs a
 * prepare first, since the impl exists only afterwards, and every prepare starts the state afresh.
 */
#include "carts/DESCart.h"

#include "dsp/CurveSet.h"
#include "dsp/DCBlocker.h"

#include <array>
#include <cmath>

namespace
{
    constexpr unsigned curveSize = 4096;

    // Interleaved x,y pairs on the identity line y = x, at five points from -1 to +1.
    const float straightLine[] { -1.0f, -1.0f, -0.5f, -0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f };

    const float curveR[] {
        -1.0f, -0.93827444f, -0.6582399f, -0.8960279f, -0.49005136f, -0.8778334f, -0.40695858f, -0.85340095f,
        -0.34206918f, -0.8240334f, -0.2589784f, -0.834304f, -0.17857291f, -0.81703794f, -0.14298394f, -0.83068895f,
        -0.13046324f, -0.81339544f, -0.11917181f, -0.7995592f, -0.10419735f, -0.7248263f, -0.09352649f, -0.6706392f,
        -0.08085143f, -0.5869464f, -0.06367455f, -0.4800588f, -0.048443504f, -0.35371655f, -0.034642562f, -0.27799278f,
        -0.018722255f, -0.15710229f, 0.014938981f, 0.11797659f, 0.0781497f, 0.56948787f, 0.08702059f, 0.66158384f,
        0.101345874f, 0.7196165f, 0.11298078f, 0.742854f, 0.12407226f, 0.7544721f, 0.13859478f, 0.7616269f,
        0.15486282f, 0.78891003f, 0.17858438f, 0.80475336f, 0.24231865f, 0.8026046f, 0.2777779f, 0.8049143f,
        0.34477168f, 0.82055986f, 0.42816442f, 0.8182268f, 0.7138468f, 0.80018216f, 0.85812366f, 0.81063074f,
        1.0f, 0.8067191f,
    };

    const float curveF[] {
        -1.0f, -0.99739045f, -0.8131278f, -0.97515476f, -0.64333385f, -0.98323417f, -0.38619813f, -0.9229966f,
        -0.21302718f, -0.8186157f, -0.15638013f, -0.75192475f, -0.10194619f, -0.7187788f, -0.06755069f, -0.59200525f,
        -0.055085927f, -0.5553985f, -0.031417266f, -0.39337793f, -0.024821993f, -0.27905428f, -0.01682495f, -0.17721175f,
        -0.012205396f, -0.12990588f, -0.009392363f, -0.10349304f, -0.0012429531f, -0.015674869f, 0.0063196197f, 0.046053853f,
        0.0076293196f, 0.07750046f, 0.008675624f, 0.07856489f, 0.00934688f, 0.09419369f, 0.011243622f, 0.13945436f,
        0.014050272f, 0.1878917f, 0.020308014f, 0.22187611f, 0.024463339f, 0.26996332f, 0.027898358f, 0.32752138f,
        0.03412028f, 0.3986772f, 0.04965636f, 0.49189335f, 0.071951754f, 0.5913724f, 0.086786024f, 0.6370208f,
        0.108058356f, 0.6016346f, 0.12896432f, 0.61936593f, 0.16935676f, 0.6266463f, 0.25383687f, 0.6383577f,
        0.28924882f, 0.63741624f, 0.33348322f, 0.6228127f, 0.38615415f, 0.6244917f, 0.46322235f, 0.62708825f,
        0.5304937f, 0.6083375f, 0.6479687f, 0.6091913f, 0.8244036f, 0.6544609f, 1.0f, 0.6592698f,
    };

    // A steeper parabola below zero than above, sampled at 65 points.
    const std::array<float, 130>& curveQ()
    {
        static const auto points = []
        {
            std::array<float, 130> p {};

            for (int k = 0; k <= 64; ++k)
            {
                // x runs from -1 to +1 in steps of 1/32. For example, k = 16 gives x = -0.5 and y
                // = 0.9969 * (0.25 - 1) = -0.7477, and k = 48 gives x = 0.5 and y = 0.63175 * 0.25
                // = 0.1579. Both halves reach 0 at x = 0, so the curve has no jump.
                const double x = -1.0 + k / 32.0;
                const double y = x <= 0.0 ? 0.9969 * (x * x + 2.0 * x) : 0.63175 * (x * x);
                p[(size_t) (2 * k)] = static_cast<float> (x);
                p[(size_t) (2 * k + 1)] = static_cast<float> (y);
            }

            return p;
        }();

        return points;
    }
}

struct DESCart::impl
{
    explicit impl (float sampleRate) : rising (sampleRate), other (sampleRate)
    {
        rising.addCurve (straightLine, std::size (straightLine), curveSize, false, true);
        rising.addCurve (curveR, std::size (curveR), curveSize, true, true);
        other.addCurve (straightLine, std::size (straightLine), curveSize, false, true);
        other.addCurve (curveF, std::size (curveF), curveSize, true, true);
        other.addCurve (curveQ().data(), (unsigned) curveQ().size(), curveSize, true, true);
    }

    void process (int numSamples, const float* input, float* output) noexcept
    {
        for (int k = 0; k < numSamples; ++k)
        {
            // x is read before output[k] is written, and previousInput keeps the raw input, so
            // in-place calls see the same slews as separate buffers would.
            const float x = input[k];
            const float slew = x - previousInput;

            // Only a real rise counts: flat, falling and subnormal steps take the other set.
            output[k] = std::isnormal (slew) && slew >= slewThreshold
                            ? rising.process (risingTarget, x)
                            : other.process (otherTarget, x);
            // Kept across calls, so a block's first sample is measured against the last sample of
            // the previous block; after prepare it starts at 0.
            previousInput = x;
        }

        dcBlocker.run (numSamples, output);
    }

    float previousInput = 0.0f;
    CurveSet rising;
    CurveSet other;
    DCBlocker dcBlocker { 0.98f };
    float risingTarget = 0.0f;
    float otherTarget = 0.0f;
    float slewThreshold = 0.0f;
};

DESCart::~DESCart() = default;

const std::array<std::string, 3>& DESCart::getParameterNames()
{
    static const std::array<std::string, 3> names { "THE THRILL", "THE HUNT", "SPORTING" };
    return names;
}

void DESCart::process (int numSamples, const float* input, float* output)
{
    // Both targets span 0.01..0.99; for example, a macro of 0.5 gives 0.5.
    impl->risingTarget = 0.01f + 0.98f * param[0];
    impl->otherTarget = 0.01f + 0.98f * param[1];
    // At 0, every normal positive step counts as rising. At 1, a rise must be at least 0.00666, so
    // a step from 0.100 to 0.105 (slew 0.005) goes to the other set.
    impl->slewThreshold = 0.00666f * param[2];
    impl->process (numSamples, input, output);
}

void DESCart::prepareImpl()
{
    impl = std::make_shared<struct impl> (sampleRate);
}
