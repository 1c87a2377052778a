#pragma once

#include <cmath>
#include <complex>
#include <vector>

// Steady-state complex response of a per-sample process to a cosine of hz: runs
// `settle` samples, then fits p cos + q sin to the next `measure` output samples by
// least squares (exact for a pure tone over any window). hz = 0 measures DC.
template <typename Process>
std::complex<double> measureToneResponse (Process&& process, double sampleRate, double hz,
                                          int settle, int measure, double amplitude = 0.5)
{
    const double step = 2.0 * 3.141592653589793 * hz / sampleRate;
    double cc = 0.0, ss = 0.0, cs = 0.0, yc = 0.0, ys = 0.0, sum = 0.0;

    for (int n = 0; n < settle + measure; ++n)
    {
        const double phase = std::fmod (step * n, 2.0 * 3.141592653589793);
        const double c = std::cos (phase), s = std::sin (phase);
        const double y = static_cast<double> (process (static_cast<float> (amplitude * c)));

        if (n < settle)
            continue;

        cc += c * c;
        ss += s * s;
        cs += c * s;
        yc += y * c;
        ys += y * s;
        sum += y;
    }

    if (hz == 0.0)
        return { sum / measure / amplitude, 0.0 };

    const double det = cc * ss - cs * cs;
    const double p = (yc * ss - ys * cs) / det;
    const double q = (ys * cc - yc * cs) / det;

    // y = |H| A cos (wn + phi) = Re (H) A cos wn - Im (H) A sin wn
    return { p / amplitude, -q / amplitude };
}

inline double toDecibels (double gain)
{
    return 20.0 * std::log10 (gain);
}

// The input that measureToneResponse feeds, for processes that take whole blocks.
inline std::vector<float> toneInput (double sampleRate, double hz, int count, double amplitude = 0.5)
{
    const double step = 2.0 * 3.141592653589793 * hz / sampleRate;
    std::vector<float> x ((size_t) count);

    for (int n = 0; n < count; ++n)
        x[(size_t) n] = static_cast<float> (amplitude * std::cos (std::fmod (step * n, 2.0 * 3.141592653589793)));

    return x;
}

// The response fitted to the output of a block process fed toneInput (the first
// `settle` samples skipped).
inline std::complex<double> fitToneResponse (const std::vector<float>& output, double sampleRate, double hz,
                                             int settle, double amplitude = 0.5)
{
    size_t n = 0;
    return measureToneResponse ([&] (float) { return output[n++]; }, sampleRate, hz, settle,
                                (int) output.size() - settle, amplitude);
}
