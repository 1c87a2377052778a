// The grain engine: sources, windows, the granule pool, the player's timing
// and the pitch extractor's grain schedule.

#include "dsp/CubicInterpolator.h"
#include "dsp/grain/GranuleRun.h"
#include "dsp/grain/HannWindow.h"
#include "dsp/grain/IncrementalSource.h"
#include "dsp/grain/PitchExtractor.h"
#include "dsp/grain/Synth.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <vector>

using namespace Grain;

namespace
{
    struct FlatWindow final : public Window
    {
        float value (float) const noexcept override { return 1.0f; }
    };

    // Lets a test place granules by hand; the synth still clears the dry signal.
    struct HandExtractor final : public Extractor
    {
        void process (unsigned, float**) override {}
        Pool& getPool() { return *pool; }
    };

    struct HandSynth
    {
        HandSynth()
        {
            const float ones[64] { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                   1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                   1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                   1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
            source.append (64, ones);
        }

        Granule& add (double startTime, double duration)
        {
            Granule* g = extractor->getPool().acquire();
            g->startTime = startTime;
            g->duration = duration;
            g->sourceSpan = duration;
            g->source = &source;
            g->window = &window;
            return *g;
        }

        // A block of 0.5s in, the grains out.
        std::vector<float> block (unsigned count = 16)
        {
            std::vector<float> buffer (count, 0.5f);
            float* channels[] { buffer.data() };
            synth.process (count, channels);
            return buffer;
        }

        IncrementalSource source { 64 };
        FlatWindow window;
        std::shared_ptr<HandExtractor> extractor = std::make_shared<HandExtractor>();
        Synth synth { 1, 8, extractor, std::make_shared<CubicInterpolator>(), 0 };
    };

    // An extractor feeding a pool of its own, run on silent blocks.
    struct ExtractorWithPool
    {
        ExtractorWithPool (unsigned granules, int sourceSize = 1000)
            : extractor (std::make_shared<PitchExtractor> (1, sourceSize)),
              pool (std::make_shared<Pool> (1, granules))
        {
            extractor->setGrainPool (pool);
        }

        void block (unsigned count = 16)
        {
            std::vector<float> buffer (count, 0.0f);
            float* channels[] { buffer.data() };
            extractor->process (count, channels);
        }

        std::shared_ptr<PitchExtractor> extractor;
        std::shared_ptr<Pool> pool;
    };

    std::vector<int> soundingIndexes (const std::vector<float>& buffer)
    {
        std::vector<int> indexes;

        for (size_t i = 0; i < buffer.size(); ++i)
            if (buffer[i] != 0.0f)
                indexes.push_back ((int) i);

        return indexes;
    }
}

TEST (GrainSource, AdvanceWrapsIntoTheStore)
{
    IncrementalSource back (100);
    EXPECT_EQ (back.advance (-30.0), 70.0);
    EXPECT_EQ (back.advance (-250.0), 20.0);

    IncrementalSource ahead (100);
    EXPECT_EQ (ahead.advance (250.0), 50.0);
    EXPECT_EQ (ahead.advance (49.5), 99.5);
}

TEST (GrainSource, AppendWrapsAroundTheEnd)
{
    IncrementalSource source (5);
    const float first[] { 1.0f, 2.0f, 3.0f, 4.0f };
    const float second[] { 5.0f, 6.0f, 7.0f };
    source.append (4, first);
    source.append (3, second);

    EXPECT_EQ (std::vector<float> (source.getData(), source.getData() + 5), (std::vector<float> { 6.0f, 7.0f, 3.0f, 4.0f, 5.0f }));
}

// At a few hertz the store is shorter than a block: of a longer append, each sample
// lands where it would one by one, so the store keeps the last samples.
TEST (GrainSource, AppendLongerThanTheStoreKeepsItsLastSamples)
{
    IncrementalSource source (5);
    std::vector<float> block;

    for (int k = 1; k <= 12; ++k)
        block.push_back ((float) k);

    source.append (12, block.data());
    EXPECT_EQ (std::vector<float> (source.getData(), source.getData() + 5), (std::vector<float> { 11.0f, 12.0f, 8.0f, 9.0f, 10.0f }));

    const float next[] { 13.0f };
    source.append (1, next);
    EXPECT_EQ (std::vector<float> (source.getData(), source.getData() + 5), (std::vector<float> { 11.0f, 12.0f, 13.0f, 9.0f, 10.0f }));
}

TEST (GrainWindow, HannIsZeroAtTheEndsAndOneInTheMiddle)
{
    HannWindow hann;
    EXPECT_EQ (hann.value (0.0f), 0.0f);
    EXPECT_EQ (hann.value (1.0f), 0.0f);
    EXPECT_EQ (hann.value (0.5f), 1.0f);
    EXPECT_FLOAT_EQ (hann.value (0.25f), 0.5f);
    EXPECT_EQ (hann.value (-0.1f), 0.0f);
    EXPECT_EQ (hann.value (1.1f), 0.0f);
}

TEST (GrainPool, AcquireAndReleaseMoveGranulesBetweenTheLists)
{
    Pool pool (2, 2);
    EXPECT_EQ (pool.freePercent(), 100.0f);

    Granule* a = pool.acquire();
    a->gain = 0.25f;
    a->playing = true;
    Granule* b = pool.acquire();
    Granule* c = pool.acquire();
    EXPECT_EQ (pool.freePercent(), 25.0f);
    EXPECT_EQ (pool.getActive(), (std::vector<Granule*> { a, b, c }));

    // The last active granule takes the released one's place.
    pool.release (0);
    EXPECT_EQ (pool.getActive(), (std::vector<Granule*> { c, b }));

    // Freed last, taken first, and reset.
    Granule* again = pool.acquire();
    EXPECT_EQ (again, a);
    EXPECT_EQ (again->gain, 1.0f);
    EXPECT_FALSE (again->playing);

    EXPECT_NE (pool.acquire(), nullptr);
    EXPECT_EQ (pool.acquire(), nullptr);   // every granule in use
    EXPECT_EQ (pool.freePercent(), 0.0f);
}

TEST (GrainPool, PredicateCanKeepAFinishedGranule)
{
    Pool pool (1, 4);
    pool.setPredicate ([] (Granule* g) { g->startTime = 42.0; return false; });

    Granule* g = pool.acquire();
    g->playing = true;
    pool.release (0);

    ASSERT_EQ (pool.getActive().size(), 1u);
    EXPECT_FALSE (g->playing);
    EXPECT_EQ (g->startTime, 42.0);
}

TEST (GrainPlayer, GranulesStartAtTheFirstSampleAtOrAfterTheirTime)
{
    HandSynth late;
    late.add (3.5, 8.0);
    EXPECT_EQ (soundingIndexes (late.block()).front(), 4);

    HandSynth exact;
    exact.add (3.0, 8.0);
    EXPECT_EQ (soundingIndexes (exact.block()).front(), 3);
}

TEST (GrainPlayer, AGranuleSoundsUntilTwoSamplesBeforeItsEnd)
{
    // Released at the first d with d + 2 > 8, which is still rendered: d = 0 .. 7.
    HandSynth hand;
    hand.add (0.0, 8.0);
    const auto out = hand.block();

    EXPECT_EQ (soundingIndexes (out), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_EQ (out[0], 1.0f);   // the dry 0.5 is gone; the flat grain reads 1
    EXPECT_TRUE (hand.extractor->getPool().getActive().empty());
}

TEST (GrainPlayer, StartTimesCarryOverToTheNextBlock)
{
    HandSynth hand;
    hand.add (20.0, 30.0);

    EXPECT_TRUE (soundingIndexes (hand.block()).empty());
    const auto second = soundingIndexes (hand.block());
    ASSERT_FALSE (second.empty());
    EXPECT_EQ (second.front(), 4);
}

TEST (GrainPlayer, AGranuleWhoseStartHasPassedWaitsSilentlyAndIsReleased)
{
    HandSynth hand;
    hand.add (-3.0, 12.0);   // due before this block; its end, 9, is reached at d = 8

    EXPECT_TRUE (soundingIndexes (hand.block()).empty());
    EXPECT_TRUE (hand.extractor->getPool().getActive().empty());
}

TEST (GrainPlayer, NoActiveGranulesGiveSilence)
{
    HandSynth hand;
    for (float y : hand.block())
        EXPECT_EQ (y, 0.0f);
}

TEST (PitchExtractor, CutsAGrainEveryIntervalAndFollowsTheInput)
{
    ExtractorWithPool e (200);
    e.extractor->grainLength = 100;
    e.extractor->intervalDivisor = 4.0;
    e.extractor->pitchRatio = 4.0;

    e.block();
    ASSERT_EQ (e.pool->getActive().size(), 1u);
    const Granule& first = *e.pool->getActive()[0];
    EXPECT_EQ (first.startTime, 0.0);
    EXPECT_EQ (first.sourceStart, 0.0);
    EXPECT_EQ (first.duration, 100.0);
    EXPECT_EQ (first.sourceSpan, 25.0);   // a quarter of the grain: two octaves down

    // The next grain is due 25 samples after the first, 9 into the second block.
    e.block();
    ASSERT_EQ (e.pool->getActive().size(), 2u);
    const Granule& second = *e.pool->getActive()[1];
    EXPECT_EQ (second.startTime, 9.0);
    EXPECT_EQ (second.sourceStart, 25.0);
}

// A length worked out from a rate of a few hertz can round to 0 samples: the grains are
// then one sample long, cut every 1 / intervalDivisor of a sample, and the block ends.
TEST (PitchExtractor, AGrainLengthOfNoSamplesCutsOneSampleGrains)
{
    ExtractorWithPool e (200, 8);
    e.extractor->grainLength = 0;
    e.extractor->intervalDivisor = 4.0;

    e.block (3);
    ASSERT_EQ (e.pool->getActive().size(), 12u);

    for (size_t k = 0; k < 12; ++k)
    {
        const Granule& g = *e.pool->getActive()[k];
        EXPECT_EQ (g.startTime, 0.25 * (double) k) << k;
        EXPECT_EQ (g.duration, 1.0) << k;
        EXPECT_EQ (g.sourceSpan, 1.0) << k;
    }
}

TEST (PitchExtractor, ShiftsBelowTenSamplesAreNotMade)
{
    ExtractorWithPool e (200, 100000);
    e.extractor->grainLength = 1323;
    e.extractor->pitchRatio = 1.002;   // 1323 - 1323 / 1.002 is about 2.6

    e.block();
    ASSERT_FALSE (e.pool->getActive().empty());
    EXPECT_EQ (e.pool->getActive()[0]->sourceSpan, 1323.0);
}

TEST (PitchExtractor, AFullPoolSkipsGrainsButKeepsTheSchedule)
{
    ExtractorWithPool e (2);
    e.extractor->grainLength = 8;
    e.extractor->intervalDivisor = 4.0;   // a grain every 2 samples

    e.block();
    EXPECT_EQ (e.pool->getActive().size(), 2u);

    // Released grains make room again; the next one is due at 0 of the next block.
    e.pool->release (0);
    e.block();
    ASSERT_EQ (e.pool->getActive().size(), 2u);
    EXPECT_EQ (e.pool->getActive()[1]->startTime, 0.0);
    EXPECT_EQ (e.pool->getActive()[1]->sourceStart, 16.0);
}

TEST (PitchExtractor, OrbitReplaysFinishedGrainsWhileFewAreActive)
{
    ExtractorWithPool e (200);
    auto& pool = *e.pool;

    // Orbit 100 beats every draw in [0, 100): kept, with a new start in the next 100 samples.
    e.extractor->orbit = 100.0;
    std::set<double> starts;

    for (int i = 0; i < 200; ++i)
    {
        Granule* g = pool.acquire();
        g->playing = true;
        pool.release (0);
        ASSERT_EQ (pool.getActive().size(), 1u);
        EXPECT_GE (g->startTime, 0.0);
        EXPECT_LT (g->startTime, 100.0);
        starts.insert (g->startTime);

        e.extractor->orbit = 0.0;
        pool.release (0);
        e.extractor->orbit = 100.0;
    }

    EXPECT_GT (starts.size(), 150u);   // random draws, not a fixed delay

    // Orbit 0 recycles every grain.
    e.extractor->orbit = 0.0;
    pool.acquire();
    pool.release (0);
    EXPECT_TRUE (pool.getActive().empty());

    // From 40 active granules on, even orbit 100 recycles.
    e.extractor->orbit = 100.0;
    for (int i = 0; i < 40; ++i)
        pool.acquire();

    pool.release (0);
    EXPECT_EQ (pool.getActive().size(), 39u);
}

TEST (PitchExtractor, OrbitDelaysDifferBetweenInstances)
{
    std::vector<double> delays[2];

    for (auto& sequence : delays)
    {
        ExtractorWithPool e (200);
        e.extractor->orbit = 100.0;
        Granule* g = e.pool->acquire();

        for (int i = 0; i < 8; ++i)
        {
            e.pool->release (0);
            sequence.push_back (g->startTime);
        }
    }

    EXPECT_NE (delays[0], delays[1]);
}

namespace
{
    // A granule run over a store of noise, rendered into a buffer of its own.
    struct RunBench
    {
        explicit RunBench (double startTime, double sourceStart = 700.0, double span = 150.0, double duration = 300.0)
        {
            std::mt19937 random (7);
            std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

            for (auto& s : store)
                s = sample (random);

            for (unsigned k = 0; k < levels.size(); ++k)
                levels[k] = 1.0f - 0.001f * (float) k;

            run = { store.data(), (unsigned) store.size(), sourceStart, span, startTime, startTime + duration,
                    (sourceStart + span) - sourceStart, 0.8f, 0, (unsigned) levels.size(), levels.data(), out.data() };

            while (run.first < run.count && (double) run.first < startTime)
                ++run.first;
        }

        std::vector<float> render (void (GranuleRun::*build)() const, WindowMemory* memory = nullptr)
        {
            std::fill (out.begin(), out.end(), 0.25f);
            run.data = store.data();
            run.levels = levels.data();
            run.out = out.data();
            run.remembered = memory;
            run.rememberedOffset = (unsigned long long) (long long) -run.startTime;
            (run.*build)();
            return out;
        }

        std::vector<float> store = std::vector<float> (1000);
        std::vector<float> levels = std::vector<float> (GranuleRun::longest);
        std::vector<float> out = std::vector<float> (GranuleRun::longest);
        GranuleRun run {};
    };

    void expectSameBits (const std::vector<float>& a, const std::vector<float>& b, const char* what)
    {
        ASSERT_EQ (a.size(), b.size());
        ASSERT_EQ (std::memcmp (a.data(), b.data(), a.size() * sizeof (float)), 0) << what;
    }
}

TEST (GranuleRun, EveryBuildAndTheWindowMemoryGiveTheBitsOfThePlainRun)
{
    std::vector<void (GranuleRun::*)() const> builds { &GranuleRun::renderCubicHann };

    if (GranuleRun::canRenderWide())
        builds.push_back (&GranuleRun::renderCubicHannWide);

    // Inside the store, wrapping at its end, starting inside the block, backwards, at a
    // standstill, and ending inside the block (phases above 1 weigh 0).
    RunBench cases[] { RunBench (-40.0), RunBench (-10.0, 950.0), RunBench (17.0), RunBench (-3.0, 500.0, -120.0),
                       RunBench (-5.0, 200.0, 0.0), RunBench (-5.0, 200.0, 150.0, 0.0), RunBench (-100.0, 300.0, 150.0, 120.0) };

    for (auto& bench : cases)
    {
        const auto plain = bench.render (&GranuleRun::renderCubicHannPlain);
        WindowMemory memory;

        for (auto build : builds)
        {
            expectSameBits (bench.render (build), plain, "without the memory");
            expectSameBits (bench.render (build, &memory), plain, "with the memory");
        }
    }
}

TEST (GranuleRun, RememberedWindowValuesServeOnlyTheirOwnPhases)
{
    // Granules of one length started on whole samples meet the same phases at the same
    // distances; one with other phases at those distances must not take their values.
    WindowMemory memory;
    RunBench first (-100.0, 300.0), again (-100.0, 612.0), other (-100.0, 300.0, 151.0, 301.0);

    const auto plainAgain = again.render (&GranuleRun::renderCubicHannPlain);
    const auto plainOther = other.render (&GranuleRun::renderCubicHannPlain);

    first.render (&GranuleRun::renderCubicHann, &memory);
    expectSameBits (again.render (&GranuleRun::renderCubicHann, &memory), plainAgain, "same phases");
    expectSameBits (other.render (&GranuleRun::renderCubicHann, &memory), plainOther, "other phases");
}

TEST (GrainWindow, HannValuesOfARunAreThoseOfSingleCalls)
{
    // Inside, at and beyond both ends, and NaN, in a run longer than a vector.
    const std::vector<float> phases { 0.0f, 0.25f, 0.5f, 1.0f, 1.0e-7f, 0.999999f, -0.0f, -1.0e-30f, 1.0000001f,
                                      3.0f, -2.0f, std::nanf (""), 0.3141f, 0.77f, 0.123456f };
    std::vector<float> values (phases.size());
    HannWindow window;
    window.values ((int) phases.size(), phases.data(), values.data());

    for (size_t k = 0; k < phases.size(); ++k)
    {
        const float single = window.value (phases[k]);
        EXPECT_EQ (std::memcmp (&single, &values[k], sizeof (float)), 0) << "phase " << phases[k];
    }
}

namespace
{
    // The phase itself as the envelope: shows what phase each sample was given.
    struct PhaseWindow final : public Window
    {
        float value (float x) const noexcept override { return x; }
    };

    double hann (double x)
    {
        return x < 0.0 || x > 1.0 ? 0.0 : 0.5 - 0.5 * std::cos (2.0 * 3.14159265358979 * x);
    }

    // A synth over a store holding the ramp 0, 1, ... 63, whose granules are placed by
    // hand, with any window.
    struct RampSynth
    {
        explicit RampSynth (const Window& w) : window (w)
        {
            float ramp[64];

            for (int i = 0; i < 64; ++i)
                ramp[i] = (float) i;

            source.append (64, ramp);
        }

        Granule& add (double startTime, double duration, double sourceStart, double span, float gain = 1.0f)
        {
            Granule* g = extractor->getPool().acquire();
            g->startTime = startTime;
            g->duration = duration;
            g->sourceStart = sourceStart;
            g->sourceSpan = span;
            g->gain = gain;
            g->source = &source;
            g->window = &window;
            return *g;
        }

        std::vector<float> block (unsigned count)
        {
            std::vector<float> buffer (count, 0.25f);
            float* channels[] { buffer.data() };
            synth.process (count, channels);
            return buffer;
        }

        const Window& window;
        IncrementalSource source { 64 };
        std::shared_ptr<HandExtractor> extractor = std::make_shared<HandExtractor>();
        Synth synth { 1, 8, extractor, std::make_shared<CubicInterpolator>(), 0 };
    };
}

TEST (GrainWindow, HannFollowsTheRaisedCosine)
{
    struct Case { float x; double expected; };
    const Case cases[] {
        { 0.0f, 0.0 }, { 0.05f, 0.0244717 }, { 0.1f, 0.0954915 }, { 0.25f, 0.5 }, { 0.4f, 0.9045085 }, { 0.5f, 1.0 },
        { 0.75f, 0.5 }, { 0.9f, 0.0954915 }, { 0.95f, 0.0244717 }, { 0.99f, 0.0009866 }, { 1.0f, 0.0 },
        { -0.01f, 0.0 }, { 1.01f, 0.0 },
    };

    HannWindow hann;

    for (const auto& c : cases)
    {
        EXPECT_NEAR (hann.value (c.x), c.expected, 1.0e-6) << "phase " << c.x;

        float single = 0.0f;
        hann.values (1, &c.x, &single);
        EXPECT_NEAR (single, c.expected, 1.0e-6) << "phase " << c.x << " in a run";
    }
}

TEST (GrainSource, AdvanceLandsInsideTheStoreAtItsEdges)
{
    struct Case { double delta; double expected; };
    const Case cases[] { { 100.0, 0.0 }, { -0.5, 99.5 }, { 300.0, 0.0 }, { -100.0, 0.0 }, { 99.75, 99.75 }, { -200.25, 99.75 } };

    for (const auto& c : cases)
    {
        IncrementalSource source (100);
        EXPECT_EQ (source.advance (c.delta), c.expected) << "delta " << c.delta;
    }
}

TEST (GrainSource, AppendAfterAWrapContinuesWhereTheWrapEnded)
{
    IncrementalSource source (5);
    const float first[] { 1.0f, 2.0f, 3.0f, 4.0f };
    const float second[] { 5.0f, 6.0f, 7.0f };
    const float third[] { 8.0f, 9.0f };
    const float fourth[] { 10.0f, 11.0f, 12.0f, 13.0f, 14.0f };
    source.append (4, first);
    source.append (3, second);
    source.append (2, third);
    EXPECT_EQ (std::vector<float> (source.getData(), source.getData() + 5), (std::vector<float> { 6.0f, 7.0f, 8.0f, 9.0f, 5.0f }));

    // A whole store's worth from index 4: one at the end, four from the start.
    source.append (5, fourth);
    EXPECT_EQ (std::vector<float> (source.getData(), source.getData() + 5), (std::vector<float> { 11.0f, 12.0f, 13.0f, 14.0f, 10.0f }));
}

TEST (GrainPlayer, AGranuleReadsItsSpanAtItsRateUnderItsWindowAndGain)
{
    // Source start 10, span 8 over 16 samples: sample d reads the ramp at 10 + d / 2
    // (exact for the cubic at whole and half positions), at phase d / 16, times the
    // gain 0.5. A block of 14 releases nothing (13 + 2 <= 16), one of 16 releases the
    // granule at its last sample: both ways of rendering, with the Pitch cart's window
    // and with any other.
    const HannWindow hannWindow;
    const PhaseWindow phaseWindow;

    for (const Window* window : { (const Window*) &hannWindow, (const Window*) &phaseWindow })
    {
        const bool isHann = window == &hannWindow;

        for (unsigned count : { 14u, 16u })
        {
            RampSynth ramp (*window);
            ramp.add (0.0, 16.0, 10.0, 8.0, 0.5f);
            const auto out = ramp.block (count);

            for (unsigned d = 0; d < count; ++d)
            {
                const double phase = d / 16.0;
                const double expected = (10.0 + 0.5 * d) * (isHann ? hann (phase) : phase) * 0.5;
                EXPECT_NEAR (out[d], expected, 2.0e-5 * (10.0 + 0.5 * d))
                    << (isHann ? "Hann" : "phase") << " window, block of " << count << ", sample " << d;
            }

            EXPECT_EQ (ramp.extractor->getPool().getActive().empty(), count == 16u);
        }
    }
}

TEST (GrainPlayer, StartsOnlyWithinOneSampleOfTheStartTime)
{
    // Duration 8 is released within a block of 16, duration 40 is not: both ways of rendering.
    struct Case { double startTime; int first; };
    const Case cases[] { { 2.25, 3 }, { 2.0, 2 }, { 0.0, 0 }, { -0.5, 0 }, { -1.0, -1 }, { -1.5, -1 } };
    const HannWindow hannWindow;
    const PhaseWindow phaseWindow;

    for (const Window* window : { (const Window*) &hannWindow, (const Window*) &phaseWindow })
    {
        for (const double duration : { 8.0, 40.0 })
        {
            for (const auto& c : cases)
            {
                RampSynth ramp (*window);
                // Source start 20 and span 1: every sample reads about 20; the phase is
                // (d - start) / duration.
                ramp.add (c.startTime, duration, 20.0, 1.0);
                const auto sounding = soundingIndexes (ramp.block (16));
                const int first = sounding.empty() ? -1 : sounding.front();
                // Both windows are 0 at phase 0: a granule started on its exact start time sounds from the next sample.
                const int expectedFirst = c.first < 0 ? -1 : (c.first > c.startTime ? c.first : c.first + 1);
                EXPECT_EQ (first, expectedFirst) << "start " << c.startTime << ", duration " << duration;
            }
        }
    }
}

TEST (GrainPlayer, AWaitingGranuleIsReleasedAtTheFirstSampleTwoBeforeItsEnd)
{
    // Start -3, duration 12: its end, 9, is passed by d + 2 at d = 8.
    for (unsigned count : { 8u, 9u })
    {
        HandSynth hand;
        hand.add (-3.0, 12.0);
        EXPECT_TRUE (soundingIndexes (hand.block (count)).empty());
        EXPECT_EQ (hand.extractor->getPool().getActive().size(), count == 9u ? 0u : 1u) << "block of " << count;
    }
}

TEST (GrainPlayer, StartTimesCarryOverAlsoFromABlockThatReleases)
{
    // The first granule ends in the first block; the second starts 4 samples into the next.
    HandSynth hand;
    hand.add (0.0, 8.0);
    hand.add (20.0, 30.0);

    EXPECT_EQ (soundingIndexes (hand.block()), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7 }));
    ASSERT_EQ (hand.extractor->getPool().getActive().size(), 1u);
    EXPECT_EQ (hand.extractor->getPool().getActive()[0]->startTime, 4.0);
    EXPECT_EQ (soundingIndexes (hand.block()).front(), 4);
}

TEST (PitchExtractor, AFreshExtractorCutsHundredSampleGrainsEveryFiftyAtTheInputsRate)
{
    ExtractorWithPool e (200);
    e.block (120);

    const auto& active = e.pool->getActive();
    ASSERT_EQ (active.size(), 3u);

    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (active[i]->startTime, 50.0 * (double) i) << "grain " << i;
        EXPECT_EQ (active[i]->sourceStart, 50.0 * (double) i) << "grain " << i;
        EXPECT_EQ (active[i]->duration, 100.0) << "grain " << i;
        EXPECT_EQ (active[i]->sourceSpan, 100.0) << "grain " << i;
        EXPECT_EQ (active[i]->gain, 1.0f);
        EXPECT_EQ (active[i]->channel, 0u);
    }
}

TEST (PitchExtractor, SpanIsTheLengthOverTheRatioUnlessThatShiftsLessThanTenSamples)
{
    struct Case { int length; double ratio; double span; };
    const Case cases[] {
        { 100, 4.0, 25.0 }, { 100, 2.0, 50.0 }, { 100, 1.0, 100.0 }, { 100, 0.5, 100.0 },   // never faster than the input
        { 100, 100.0 / 90.0, 90.0 },                                                        // a shift of exactly 10
        { 100, 100.0 / 91.0, 100.0 },                                                       // 9: not made
        { 1323, 1.002, 1323.0 }, { 1323, 1.01, 1323.0 / 1.01 },
    };

    for (const auto& c : cases)
    {
        ExtractorWithPool e (200, 100000);
        e.extractor->grainLength = c.length;
        e.extractor->pitchRatio = c.ratio;
        e.block();
        ASSERT_FALSE (e.pool->getActive().empty());
        EXPECT_NEAR (e.pool->getActive()[0]->sourceSpan, c.span, 1.0e-9) << c.length << " samples at ratio " << c.ratio;
        EXPECT_EQ (e.pool->getActive()[0]->duration, (double) c.length);
    }
}

TEST (PitchExtractor, OrbitIsAPercentChanceOfAReplayWithinAHundredSamples)
{
    // Below 40 active granules of 200 (more than 80 % free) a finished granule replays
    // when orbit beats a draw in [0, 100), at that draw's time. A fixed seed stands in
    // for the random device, so that the counts below are always the same.
    struct FixedDeviceSeed
    {
        FixedDeviceSeed() { RandomGen::deviceSeedForTests = 0x0eb17u; }
        ~FixedDeviceSeed() { RandomGen::deviceSeedForTests = 0; }
    } fixedSeed;

    ExtractorWithPool e (200);
    auto& pool = *e.pool;
    e.extractor->orbit = 30.0;

    // 38 granules stay active: with the one released, 39 (80.5 % free).
    for (int i = 0; i < 38; ++i)
        pool.acquire();

    int replays = 0;
    double highest = 0.0, sum = 0.0;
    const int trials = 4000;

    for (int i = 0; i < trials; ++i)
    {
        Granule* g = pool.acquire();
        g->playing = true;
        const size_t index = pool.getActive().size() - 1;
        pool.release (index);

        if (pool.getActive().size() == 39u)
        {
            ++replays;
            highest = std::max (highest, g->startTime);
            sum += g->startTime;
            EXPECT_LT (g->startTime, 30.0);   // replayed only when the draw was below 30

            e.extractor->orbit = 0.0;
            pool.release (index);
            e.extractor->orbit = 30.0;
        }
    }

    // 1200 expected, standard deviation 29.
    EXPECT_NEAR (replays, 1200, 120);
    EXPECT_GT (highest, 29.0);
    EXPECT_NEAR (sum / replays, 15.0, 1.5);

    // From 40 active on (80 % free, not above it) nothing replays, even at orbit 100.
    e.extractor->orbit = 100.0;
    pool.acquire();
    pool.acquire();
    ASSERT_EQ (pool.getActive().size(), 40u);
    pool.release (39);
    EXPECT_EQ (pool.getActive().size(), 39u);
}

namespace
{
    // A sine of f cycles per sample through a synth with the Pitch cart's parts: grains
    // of 480 samples, four overlapping, in blocks of 128.
    std::vector<float> shiftedSine (double f, double ratio, size_t length)
    {
        auto extractor = std::make_shared<PitchExtractor> (1, 48000);
        extractor->grainLength = 480;
        extractor->intervalDivisor = 4.0;
        extractor->pitchRatio = ratio;
        Synth synth (1, 200, extractor, std::make_shared<CubicInterpolator>(), 0);

        std::vector<float> signal (length);

        for (size_t n = 0; n < length; ++n)
            signal[n] = (float) std::sin (2.0 * 3.14159265358979 * f * (double) n);

        for (size_t done = 0; done + 128 <= length; done += 128)
        {
            float* channels[] { signal.data() + done };
            synth.process (128, channels);
        }

        return signal;
    }
}

TEST (PitchExtractor, GrainsSlowedByTheRatioGiveTheInputsToneDividedByIt)
{
    // Grain i starts at time and source position 120 i and reads the source 1 / ratio as
    // fast: at time t it plays sin (w t / ratio + w 120 i (1 - 1 / ratio)). For
    // w = 2 pi / 30 that phase is a whole number of turns at ratios 1, 2 and 4, so the
    // four overlapping grains agree, and their Hann windows, a quarter apart, sum to 2:
    // once they overlap, the output is 2 sin (w t / ratio), give or take the cubic's
    // error between samples (none at ratio 1, where every read is on a sample).
    const double f = 1.0 / 30.0;
    struct Case { double ratio, tolerance; };

    for (const auto& c : { Case { 1.0, 1.0e-5 }, Case { 2.0, 0.025 }, Case { 4.0, 0.06 } })
    {
        const auto out = shiftedSine (f, c.ratio, 9600);

        for (size_t n = 480; n < out.size(); ++n)
            ASSERT_NEAR (out[n], 2.0 * std::sin (2.0 * 3.14159265358979 * f / c.ratio * (double) n), c.tolerance)
                << "ratio " << c.ratio << ", sample " << n;
    }
}

TEST (GrainSynth, HoldsPerChannelGranulesForEveryChannel)
{
    struct Case { unsigned channels, perChannel; };

    for (const auto& c : { Case { 1, 200 }, Case { 2, 3 }, Case { 1, 1 } })
    {
        auto extractor = std::make_shared<HandExtractor>();
        Synth synth (c.channels, c.perChannel, extractor, std::make_shared<CubicInterpolator>(), 0);
        unsigned taken = 0;

        while (taken <= c.channels * c.perChannel && extractor->getPool().acquire() != nullptr)
            ++taken;

        EXPECT_EQ (taken, c.channels * c.perChannel) << c.channels << " x " << c.perChannel;
        EXPECT_EQ (&synth.getPool(), &extractor->getPool());
    }
}

TEST (GrainPlayer, AGranuleReadsAcrossTheEndsOfTheStore)
{
    // Rate 1 from half a sample in: sample d reads the ramp 0 .. 63 at source start + d + 0.5.
    // The cubic's four samples wrap round the store: at 0.5 it reads 63, 0, 1, 2 (-7.5),
    // at 62.5 it reads 61, 62, 63, 0 (70.5), at 63.5 62, 63, 0, 1 (31.5); past 64 the
    // granule reads from the start again. Worked out by hand from the cubic.
    struct Case { double sourceStart; std::vector<double> values; };
    const Case cases[] {
        { 0.0, { -7.5, 1.5, 2.5, 3.5, 4.5, 5.5 } },
        { 61.0, { 61.5, 70.5, 31.5, -7.5, 1.5, 2.5 } },
    };

    const HannWindow hannWindow;
    const PhaseWindow phaseWindow;

    for (const Window* window : { (const Window*) &hannWindow, (const Window*) &phaseWindow })
    {
        for (const auto& c : cases)
        {
            for (unsigned count : { 14u, 16u })
            {
                RampSynth ramp (*window);
                ramp.add (-0.5, 16.0, c.sourceStart, 16.0);
                const auto out = ramp.block (count);

                for (size_t d = 0; d < c.values.size(); ++d)
                {
                    const double phase = ((double) d + 0.5) / 16.0;
                    const double expected = c.values[d] * (window == &hannWindow ? hann (phase) : phase);
                    EXPECT_NEAR (out[d], expected, 1.0e-5 * std::abs (c.values[d]))
                        << "source start " << c.sourceStart << ", block of " << count << ", sample " << d;
                }
            }
        }
    }
}
