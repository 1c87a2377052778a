#include "carts/DSOne.h"

#include "dsp/CurveTable.h"
#include "dsp/HighPassSVF.h"
#include "dsp/Lanes.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/PinkNoiseGen.h"
#include "dsp/RandomGen.h"

#include <algorithm>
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

    // Two state-variable filters side by side in the lanes of one vector, so that one
    // division serves both: lane 0 the tone filter (its low-pass output, with the
    // same tangent as the high-pass and no NaN handling), lane 1 the hum filter (a
    // high-pass at 60 Hz, Q 1, with the high-pass filter's NaN handling). Both take
    // the same steps, each lane on its own, so each gives what it would alone.
    struct ToneAndHumFilters
    {
        using Double2 = Lanes::Double2;

        explicit ToneAndHumFilters (float fs)
            : piOverSampleRate (static_cast<float> (3.141592653589793 / static_cast<double> (fs)))
        {
            // The high-pass filter's own coefficients at 60 Hz with damping 1.
            const auto hum = HighPassSVF (fs).coefficientsFor (60.0, 1.0);
            g[1] = hum.g;
            gPlusDamping[1] = hum.gPlusDamping;
            denominator[1] = hum.denominator;
        }

        // The tone filter's low-pass of x at cutoffHz, and the hum filter's high-pass of pinkNoise.
        Lanes::Float2 process (float x, float cutoffHz, float pinkNoise) noexcept
        {
            constexpr double damping = 0.4666;

            if (cutoffHz != cachedCutoff)
            {
                cachedCutoff = cutoffHz;
                const double toneG = HighPassSVF::approximateTan (static_cast<double> (piOverSampleRate) * cutoffHz);
                g[0] = toneG;
                gPlusDamping[0] = toneG + damping;
                denominator[0] = toneG * toneG + 1.0 + toneG * damping;
            }

            const double hum = pinkNoise;
            const Double2 in { static_cast<double> (x), std::isnan (hum) ? 0.0 : hum };
            const Double2 hp = (in - gPlusDamping * s1 - s2) / denominator;
            const Double2 bp = hp * g + s1;
            const Double2 lp = bp * g + s2;
            s1 = s1 + 2.0 * g * hp;
            s2 = s2 + 2.0 * g * bp;

            // Once either hum state is NaN both must go.
            if (std::isnan (s1[1]) || std::isnan (s2[1]))
            {
                s1[1] = 0.0;
                s2[1] = 0.0;
            }

            return Lanes::toFloat (Double2 { lp[0], hp[1] });
        }

        float piOverSampleRate;
        Double2 s1 {}, s2 {};
        float cachedCutoff = -1.0f;
        Double2 g {}, gPlusDamping {}, denominator { 1.0, 1.0 };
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
        : sampleRate (fs),
          filters (fs)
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
        constexpr int chunk = 32;
        float whiteDraws[chunk], pinkDraws[chunk];
        const auto curve = shaping.reader();

        for (int done = 0; done < numSamples; done += chunk)
        {
            const int m = std::min (chunk, numSamples - done);

            // The two noises are drawn first, apart: their draws branch on random bits,
            // and the filters' long chains need not wait on those branches.
            for (int i = 0; i < m; ++i)
                whiteDraws[i] = white.next();

            pink.nextBlock (m, pinkDraws);

            for (int i = 0; i < m; ++i)
            {
                const int n = done + i;
                const float a = drive.getNext();
                const float c = a * input[n];
                const float makeup = 1.34f / a;

                const float e = ((whiteDraws[i] * noiseAmount) * a + 1.0f) * c;
                const float s = curve.lookup (e);

                const float fc = cutoff.getNext();
                const auto filtered = filters.process (s, fc, pinkDraws[i]);
                const float y = filtered[0] + e;

                const float h = filtered[1];
                output[n] = (h * pinkAmount + 1.0f) * y * makeup;
            }
        }
    }

    float sampleRate;
    CurveTable shaping;
    PinkNoiseGen pink { 666 };
    RandomGen white;
    ToneAndHumFilters filters;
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
    // Below Nyquist, or at a rate of a few kHz the tone filter turns unstable.
    p.cutoff.setTarget (std::min (100.0f + 2900.0f * param[2], 0.49f * p.sampleRate));
    p.process (numSamples, input, output);
}

void DSOne::prepareImpl()
{
    impl = std::make_shared<struct impl> (sampleRate);
}
