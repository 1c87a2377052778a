#include "carts/DSOne.h"

#include "dsp/CurveTable.h"
#include "dsp/HighPassSVF.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/PinkNoiseGen.h"
#include "dsp/RandomGen.h"

#include <cmath>
#include <iterator>
#include <vector>

namespace
{
    // Measured points of the curve; flat below sample 46 and above 4049, highest at 3575.
    struct CurveRow { int index; double value; };

    constexpr CurveRow curveRows[] {
        { 0, -0.619363 }, { 46, -0.619363 }, { 64, -0.588687 }, { 128, -0.550552 }, { 256, -0.505884 },
        { 512, -0.442448 }, { 768, -0.389230 }, { 1024, -0.336562 }, { 1280, -0.278077 }, { 1536, -0.205959 },
        { 1792, -0.112731 }, { 2048, 0.001554 }, { 2304, 0.133192 }, { 2560, 0.282135 }, { 2816, 0.447326 },
        { 3072, 0.615663 }, { 3328, 0.723463 }, { 3575, 0.751110 }, { 3840, 0.722618 }, { 3968, 0.686610 },
        { 4032, 0.651000 }, { 4049, 0.621974 }, { 4095, 0.621974 },
    };

    float powerOfTen (double exponent) { return static_cast<float> (std::pow (10.0, exponent)); }

    // The tone filter: the state-variable low-pass output, with the same tangent
    // as the high-pass and no NaN handling.
    struct ToneFilter
    {
        explicit ToneFilter (float fs)
            : sampleRate (fs), piOverSampleRate (static_cast<float> (3.141592653589793 / static_cast<double> (fs)))
        {
        }

        double process (float x, float cutoffHz) noexcept
        {
            constexpr double damping = 0.4666;

            if (cutoffHz != cachedCutoff)
            {
                cachedCutoff = cutoffHz;
                g = HighPassSVF::approximateTan (static_cast<double> (piOverSampleRate) * cutoffHz);
                gPlusDamping = g + damping;
                denominator = g * g + 1.0 + g * damping;
            }

            const double hp = (x - gPlusDamping * s1 - s2) / denominator;
            const double bp = hp * g + s1;
            const double lp = bp * g + s2;
            s1 = s1 + 2.0 * g * hp;
            s2 = s2 + 2.0 * g * bp;
            return lp;
        }

        float sampleRate;
        float piOverSampleRate;
        double s1 = 0.0, s2 = 0.0;

        float cachedCutoff = -1.0f;
        double g = 0.0, gPlusDamping = 0.0, denominator = 1.0;
    };
}

const std::array<float, 4096>& DSOne::getTransferCurve()
{
    // A monotone cubic through the rows: smooth, and without overshoot the flat
    // ends stay flat and the highest row stays the highest point.
    static const auto curve = []
    {
        constexpr size_t rows = std::size (curveRows);
        double slope[rows] {};

        for (size_t k = 1; k + 1 < rows; ++k)
        {
            const double h0 = curveRows[k].index - curveRows[k - 1].index;
            const double h1 = curveRows[k + 1].index - curveRows[k].index;
            const double d0 = (curveRows[k].value - curveRows[k - 1].value) / h0;
            const double d1 = (curveRows[k + 1].value - curveRows[k].value) / h1;

            if (d0 * d1 > 0.0)
            {
                const double w0 = 2.0 * h1 + h0;
                const double w1 = h1 + 2.0 * h0;
                slope[k] = (w0 + w1) / (w0 / d0 + w1 / d1);
            }
        }

        std::array<float, 4096> c {};

        for (size_t k = 0; k + 1 < rows; ++k)
        {
            const auto& left = curveRows[k];
            const auto& right = curveRows[k + 1];
            const double h = right.index - left.index;
            const double rise = right.value - left.value;

            for (int i = left.index; i <= right.index; ++i)
            {
                const double t = (i - left.index) / h;
                const double t2 = t * t, t3 = t2 * t;
                const double towardRight = 3.0 * t2 - 2.0 * t3;
                const double bend = (t3 - 2.0 * t2 + t) * slope[k] + (t3 - t2) * slope[k + 1];
                c[(size_t) i] = static_cast<float> (left.value + rise * towardRight + h * bend);
            }
        }

        return c;
    }();

    return curve;
}

struct DSOne::impl
{
    explicit impl (float fs)
        : humFilter (fs),
          toneFilter (fs)
    {
        // The curve less the straight line it would be on a clean signal.
        const auto& raw = getTransferCurve();
        CurveTable curve;
        curve.setSamples (raw.data(), (unsigned) raw.size());

        std::vector<float> deviation (curve.samples.size());
        const float scale = powerOfTen (0.15);

        for (size_t i = 0; i < deviation.size(); ++i)
            deviation[i] = curve.samples[i] * scale - (static_cast<float> (i) * (2.0f / 4096.0f) - 1.0f);

        shaping.setSamples (deviation.data(), (unsigned) deviation.size());

        cutoff.reset (20000.0, fs, 0.1);
        drive.reset (1.0, fs, 0.02);
    }

    void process (int numSamples, const float* input, float* output) noexcept
    {
        for (int n = 0; n < numSamples; ++n)
        {
            const float a = drive.getNext();
            const float c = a * input[n];
            const float makeup = 1.34f / a;

            const float u = white.next();
            const float e = ((u * noiseAmount) * a + 1.0f) * c;
            const float s = shaping.lookup (e);

            const float fc = cutoff.getNext();
            const float y = static_cast<float> (toneFilter.process (s, fc)) + e;

            const float h = humFilter.process (pink.next(), 60.0, 1.0);
            output[n] = (h * pinkAmount + 1.0f) * y * makeup;
        }
    }

    CurveTable shaping;
    PinkNoiseGen pink { 666 };
    RandomGen white;
    HighPassSVF humFilter;
    ToneFilter toneFilter;
    const float pinkAmount = powerOfTen (-2.45);
    float noiseAmount = 0.0f;
    OnePoleSmoother cutoff;   // Hz
    OnePoleSmoother drive;

    const float lowestDrive = powerOfTen (0.077), highestDrive = powerOfTen (1.35);
    const float leastNoise = powerOfTen (-2.15), mostNoise = powerOfTen (-1.2);
};

DSOne::~DSOne() = default;

const std::array<std::string, 3>& DSOne::getParameterNames()
{
    static const std::array<std::string, 3> names { "HAMMER", "BLAST FORCE", "NEUTER" };
    return names;
}

void DSOne::process (int numSamples, const float* input, float* output)
{
    auto& p = *impl;
    p.drive.setTarget (p.lowestDrive + (p.highestDrive - p.lowestDrive) * param[0]);
    p.noiseAmount = p.leastNoise + (p.mostNoise - p.leastNoise) * param[1];
    p.cutoff.setTarget (100.0f + 2900.0f * param[2]);
    p.process (numSamples, input, output);
}

void DSOne::prepareImpl()
{
    impl = std::make_shared<struct impl> (sampleRate);
}
