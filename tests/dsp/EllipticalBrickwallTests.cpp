#include "dsp/EllipticalBrickwall.h"
#include "EveryBuild.h"
#include "ToneResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

// A tenth-order elliptic high-pass with 0.5 dB ripple and 85 dB stop band, without
// gain normalisation: the pass band lies between 0 and +0.5 dB (0 dB at the edge and
// towards Nyquist), the stop band at or below -84.5 dB (reached at DC, an even order's
// stop-band peak), and the selectivity k = 0.8683 puts the stop-band edge where
// tan (pi f / fs) = k tan (pi edge / fs).
namespace
{
    double responseDecibels (EllipticalBrickwall& filter, double rate, float edgeHz, double hz)
    {
        const int settle = (int) (rate * (80.0 / edgeHz + 0.05));   // the slowest poles sit near the edge
        const int measure = (int) std::max ({ rate / 10.0, 4.0 * rate / edgeHz, hz > 0.0 ? 4.0 * rate / hz : 0.0 });
        return toDecibels (std::abs (measureToneResponse ([&] (float x) { return filter.process (x, edgeHz); },
                                                          rate, hz, settle, measure)));
    }
}

TEST (EllipticalBrickwall, HighPassResponse)
{
    constexpr double passLow = -0.02, passHigh = 0.52, stop = -84.4;

    struct Case { double rate; float edgeHz; double hz, lowestDb, highestDb; };
    const Case cases[] {
        { 48000.0, 2.0f, 0.0, -84.6, -84.4 },       // the feedback path's constant bias
        { 48000.0, 2.0f, 0.5, -200.0, stop },
        { 48000.0, 2.0f, 1.0, -200.0, stop },
        { 48000.0, 2.0f, 1.6, -200.0, stop },       // stop-band edge 1.74 Hz
        { 48000.0, 2.0f, 2.0, -0.2, passHigh },
        { 48000.0, 2.0f, 2.1, passLow, passHigh },
        { 48000.0, 2.0f, 4.0, passLow, passHigh },
        { 48000.0, 2.0f, 10.0, passLow, passHigh },
        { 48000.0, 2.0f, 1000.0, passLow, passHigh },
        { 48000.0, 1000.0f, 0.0, -84.6, -84.4 },
        { 48000.0, 1000.0f, 100.0, -200.0, stop },
        { 48000.0, 1000.0f, 800.0, -200.0, stop },  // stop-band edge 869 Hz
        { 48000.0, 1000.0f, 1000.0, -0.2, passHigh },
        { 48000.0, 1000.0f, 1100.0, passLow, passHigh },
        { 48000.0, 1000.0f, 5000.0, passLow, passHigh },
        { 48000.0, 1000.0f, 20000.0, passLow, passHigh },
        { 44100.0, 15000.0f, 12000.0, -200.0, stop },   // an edge above fs / 4: stop-band edge 14055 Hz
        { 44100.0, 15000.0f, 13500.0, -200.0, stop },
        { 44100.0, 15000.0f, 16000.0, passLow, passHigh },
        { 44100.0, 15000.0f, 21000.0, passLow, passHigh },
        { 96000.0, 20.0f, 10.0, -200.0, stop },
        { 96000.0, 20.0f, 25.0, passLow, passHigh },
    };

    inEveryBuild ([&] {
    for (const auto& c : cases)
    {
        EllipticalBrickwall filter (c.rate, 1);
        const double db = responseDecibels (filter, c.rate, c.edgeHz, c.hz);
        EXPECT_GE (db, c.lowestDb) << c.rate << " Hz rate, edge " << c.edgeHz << ", at " << c.hz;
        EXPECT_LE (db, c.highestDb) << c.rate << " Hz rate, edge " << c.edgeHz << ", at " << c.hz;
    }
    });
}

// The edge is a per-call argument: a running filter follows a new edge.
TEST (EllipticalBrickwall, EdgeMovesWhileRunning)
{
    EllipticalBrickwall filter (48000.0, 1);
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (int i = 0; i < 48000; ++i)
        (void) filter.process (noise (random), 2.0f);

    EXPECT_LE (responseDecibels (filter, 48000.0, 1000.0f, 700.0), -84.4);

    // A slow sweep back down to 100 Hz.
    for (int i = 0; i < 48000; ++i)
        (void) filter.process (noise (random), 1000.0f - 900.0f * (float) i / 48000.0f);

    const double db = responseDecibels (filter, 48000.0, 100.0f, 700.0);
    EXPECT_GE (db, -0.02);
    EXPECT_LE (db, 0.52);
}
