// The real-time resets the engine gives its chain when a whole change lands: each
// leaves its object as a new one, whatever it held, and the brickwall settled on a
// value meets that value without a step.

#include "dsp/CrossoverLR.h"
#include "dsp/EllipticalBrickwall.h"
#include "dsp/FilterMS20.h"
#include "dsp/FractionalDelay.h"
#include "dsp/HighPassSVF.h"
#include "dsp/Limiter.h"
#include "dsp/RMSDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace
{
    constexpr float rate = 48000.0f;

    std::vector<float> noise (int n, float level, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-level, level);
        std::vector<float> x ((size_t) n);

        for (auto& v : x)
            v = dist (rng);

        return x;
    }

    // Loud noise through `used`, then its reset; then the same signal, now and then
    // above full scale, through it and through `fresh`, sample by sample.
    template <typename Object>
    void expectResetGivesANewOne (Object used, Object fresh, const std::function<float (Object&, float)>& step,
                                  const std::function<void (Object&)>& reset)
    {
        for (float v : noise (4800, 8.0f, 1))
            step (used, v);

        reset (used);

        for (float v : noise (4800, 1.5f, 2))
            ASSERT_EQ (step (used, v), step (fresh, v));
    }
}

TEST (Resets, LeaveEachObjectAsANewOne)
{
    {
        SCOPED_TRACE ("FilterMS20");
        FilterMS20 used, fresh;
        used.prepare (rate);
        fresh.prepare (rate);
        expectResetGivesANewOne<FilterMS20> (used, fresh, [] (FilterMS20& f, float x) { return f.process (x, 40.0, 1.0); },
                                             [] (FilterMS20& f) { f.reset(); });
    }
    {
        SCOPED_TRACE ("HighPassSVF");
        expectResetGivesANewOne<HighPassSVF> (HighPassSVF (rate), HighPassSVF (rate),
                                              [] (HighPassSVF& f, float x) { return f.process (x, 40.0, 1.0); },
                                              [] (HighPassSVF& f) { f.reset(); });
    }
    {
        SCOPED_TRACE ("RMSDetector");
        RMSDetector used, fresh;
        used.prepare (rate, 0.25f);
        fresh.prepare (rate, 0.25f);
        expectResetGivesANewOne<RMSDetector> (used, fresh, [] (RMSDetector& d, float x) { return d.process (x); },
                                              [] (RMSDetector& d) { d.reset(); });
    }
    {
        SCOPED_TRACE ("CrossoverLR");
        auto allBands = [] (CrossoverLR& c, float x)
        {
            float low, mid, high;
            c.process (x, low, mid, high);
            return low + 2.0f * mid + 4.0f * high;
        };
        expectResetGivesANewOne<CrossoverLR> (CrossoverLR (48000, 75.0f, 400.0f), CrossoverLR (48000, 75.0f, 400.0f),
                                              allBands, [] (CrossoverLR& c) { c.reset(); });
    }
    {
        SCOPED_TRACE ("Limiter");
        expectResetGivesANewOne<Limiter> (Limiter (rate, 64), Limiter (rate, 64),
                                          [] (Limiter& l, float x) { return l.process (x); },
                                          [] (Limiter& l) { l.reset(); });
    }
    {
        SCOPED_TRACE ("FractionalDelay");
        // Read from far back: the first reads after the reset cover the whole line.
        auto write = [] (FractionalDelay& d, float x) { d.setDelay (2000.5f); const float y = d.read(); d.write (x); return y; };
        expectResetGivesANewOne<FractionalDelay> (FractionalDelay (2048), FractionalDelay (2048), write,
                                                  [] (FractionalDelay& d) { d.clear(); });
    }
}

// The engine's loop brickwall (edge 2 Hz) and one with its edge far up: settled on a
// value, a constant run of it comes out at the filter's DC gain (below -80 dB) from the
// first sample, where a new filter passes the step whole and rings for long.
TEST (EllipticalBrickwall, SettledOnAValueMeetsItWithoutAStep)
{
    for (float edge : { 2.0f, 500.0f })
    {
        SCOPED_TRACE (edge);
        constexpr float value = 0.123f;

        EllipticalBrickwall settled (rate, 1), fresh (rate, 1);

        for (float v : noise (48000, 2.0f, 3))
            settled.process (v, edge);

        settled.settle (value);

        float loudestSettled = 0.0f, firstFresh = fresh.process (value, edge);

        for (int i = 0; i < 48000; ++i)
            loudestSettled = std::max (loudestSettled, std::abs (settled.process (value, edge)));

        EXPECT_LT (loudestSettled, value * 1.0e-4f);
        EXPECT_GT (std::abs (firstFresh), value * 0.5f);
    }
}

// Before it has run, there is no edge to settle at: it starts silent, as a new one.
TEST (EllipticalBrickwall, SettledBeforeItsFirstCallIsANewOne)
{
    EllipticalBrickwall settled (rate, 1), fresh (rate, 1);
    settled.settle (0.5f);

    for (float v : noise (4800, 0.5f, 4))
        ASSERT_EQ (settled.process (v, 2.0f), fresh.process (v, 2.0f));
}
