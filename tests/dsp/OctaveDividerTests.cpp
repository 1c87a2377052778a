#include "dsp/OctaveDivider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
    float sineAt (int i, double frequency, double rate, double amplitude)
    {
        return (float) (amplitude * std::sin (2.0 * M_PI * frequency * (i + 0.25) / rate));
    }
}

// Carts in series hand the divider levels far beyond full scale (1e12 here); its
// comparator must treat them as any loud signal, without an undefined cast.
TEST (OctaveDivider, ToggleFlipsOncePerCycleOfALoudSine)
{
    for (double amplitude : { 0.5, 1.0e12 })
    {
        // 1 kHz at 48 kHz: 48 samples per cycle, so the toggle should change every 48 samples.
        OctaveDivider divider (48000.0f);
        std::vector<int> changes;
        bool previous = divider.toggle;

        for (int i = 0; i < 4800; ++i)
        {
            divider.process (sineAt (i, 1000.0, 48000.0, amplitude));

            if (divider.toggle != previous)
                changes.push_back (i);

            previous = divider.toggle;
        }

        ASSERT_GT (changes.size(), 90u) << amplitude;

        for (size_t j = changes.size() / 2; j < changes.size(); ++j)
            EXPECT_EQ (changes[j] - changes[j - 1], 48) << j << " at " << amplitude;
    }
}

TEST (OctaveDivider, OutputIsTheInputWithAlternatingPolarityPlusHalfTheOffset)
{
    // Each output is half of (+-x + offset): the sub-octave repeats every two input cycles.
    OctaveDivider divider (48000.0f);
    std::vector<float> out;

    for (int i = 0; i < 9600; ++i)
        out.push_back (divider.process (sineAt (i, 1000.0, 48000.0, 0.5)));

    double sameCycle = 0.0, nextCycle = 0.0;
    for (size_t i = 4800; i < 9600 - 96; ++i)
    {
        sameCycle = std::max (sameCycle, (double) std::abs (out[i + 96] - out[i]));
        nextCycle = std::max (nextCycle, (double) std::abs (out[i + 48] - out[i]));
    }

    EXPECT_LT (sameCycle, 1.0e-5);   // period of two input cycles
    EXPECT_GT (nextCycle, 0.2);      // but not of one
}

TEST (OctaveDivider, OffsetIsDroppedTwoHundredMillisecondsAfterTheLastToggle)
{
    const float rate = 48000.0f;
    OctaveDivider divider (rate);
    EXPECT_EQ (divider.offsetLifetime, 9600);

    int lastChange = -1;
    bool previous = divider.toggle;
    std::vector<float> out, offsets;

    for (int i = 0; i < 30000; ++i)
    {
        const float x = i < 2000 ? sineAt (i, 440.0, rate, 0.8) : 0.0f;
        out.push_back (divider.process (x));
        offsets.push_back (divider.offset);

        if (divider.toggle != previous)
            lastChange = i;

        previous = divider.toggle;
    }

    ASSERT_GE (lastChange, 1000);
    ASSERT_LT (lastChange + 9600, 30000);

    // The offset captured at the last toggle holds for 9600 samples, then is dropped.
    for (int i = lastChange; i < lastChange + 9600; ++i)
        ASSERT_EQ (offsets[(size_t) i], offsets[(size_t) lastChange]) << i;

    for (size_t i = (size_t) lastChange + 9600; i < out.size(); ++i)
        ASSERT_EQ (offsets[i], 0.0f) << i;

    // In silence the output is half the offset.
    for (size_t i = 2000; i < out.size(); ++i)
        ASSERT_EQ (out[i], 0.5f * offsets[i]) << i;
}

namespace
{
    // Changes of the toggle while a signal runs through a fresh divider.
    int toggleChanges (OctaveDivider& divider, const std::vector<float>& signal)
    {
        int changes = 0;
        for (float x : signal)
        {
            const bool before = divider.toggle;
            divider.process (x);
            changes += divider.toggle != before ? 1 : 0;
        }
        return changes;
    }

    std::vector<float> constant (int n, float value) { return std::vector<float> ((size_t) n, value); }

    // A raised-cosine glide, slow and smooth beside the all-passes' memory, then a
    // hold: outB follows it without overshooting either end.
    std::vector<float> approach (float from, float to)
    {
        std::vector<float> s;
        for (int i = 0; i < 200000; ++i)
            s.push_back ((float) (to + (from - to) * 0.5 * (1.0 + std::cos (M_PI * i / 200000.0))));
        s.insert (s.end(), 50000, to);
        return s;
    }
}

TEST (OctaveDivider, ComparatorThresholdIsOneSixteenthOfFullScale)
{
    // outB carries a sine at the input's amplitude (every section is an all-pass). The
    // comparator rises above 1025 / 16384 and falls below 1024 / 16384, about 0.0625:
    // 0.0620 never reaches it (no toggle after the start), 0.0630 toggles every cycle.
    struct Case { double amplitude; bool toggles; };

    for (const auto& c : { Case { 0.0600, false }, Case { 0.0620, false }, Case { 0.0630, true }, Case { 0.0660, true } })
    {
        OctaveDivider divider (48000.0f);
        std::vector<float> start, rest;
        for (int i = 0; i < 9600; ++i)
            (i < 2400 ? start : rest).push_back (sineAt (i, 1000.0, 48000.0, c.amplitude));

        toggleChanges (divider, start);
        EXPECT_NEAR (toggleChanges (divider, rest), c.toggles ? 150 : 0, c.toggles ? 1 : 0) << c.amplitude;
    }
}

TEST (OctaveDivider, LevelsThatTruncateTo1024KeepTheComparator)
{
    // outB follows a slow approach to a level. 0.06253 * 16384 = 1024.5 truncates to
    // 1024: from above the comparator stays up (no toggle), from below it stays down.
    OctaveDivider divider (48000.0f);
    toggleChanges (divider, constant (20000, 0.1f));
    EXPECT_EQ (toggleChanges (divider, approach (0.1f, 0.06253f)), 0);
    EXPECT_EQ (toggleChanges (divider, approach (0.06253f, 0.0f)), 1);
    EXPECT_EQ (toggleChanges (divider, approach (0.0f, 0.06253f)), 0);
    EXPECT_EQ (toggleChanges (divider, approach (0.06253f, 0.0f)), 0);

    // Falling from above to a level just below the band (0.0615, 1007.6) does toggle.
    EXPECT_EQ (toggleChanges (divider, approach (0.0f, 0.1f)), 0);
    EXPECT_EQ (toggleChanges (divider, approach (0.1f, 0.0615f)), 1);
    EXPECT_EQ (toggleChanges (divider, approach (0.0615f, 0.0f)), 0);

    // A level above the band does raise it: the fall that follows toggles.
    EXPECT_EQ (toggleChanges (divider, approach (0.0f, 0.0626f)), 0);
    EXPECT_EQ (toggleChanges (divider, approach (0.0626f, 0.0f)), 1);
}

TEST (OctaveDivider, RisingToggleCapturesTheInputFallingItsMagnitude)
{
    // Noise toggles the divider at inputs of either sign. Each output is
    // 0.5 (+-x + offset): -x while the toggle is set.
    OctaveDivider divider (48000.0f);
    std::mt19937 generator (5);
    std::uniform_real_distribution<float> draw (-0.5f, 0.5f);
    int risingNegative = 0, fallingNegative = 0;

    for (int i = 0; i < 20000; ++i)
    {
        const float x = draw (generator);
        const bool before = divider.toggle;
        const float y = divider.process (x);

        if (divider.toggle != before)
        {
            ASSERT_EQ (divider.offset, divider.toggle ? x : std::abs (x)) << i;
            (divider.toggle ? risingNegative : fallingNegative) += x < 0.0f ? 1 : 0;
        }

        ASSERT_EQ (y, 0.5f * ((divider.toggle ? -x : x) + divider.offset)) << i;
    }

    EXPECT_GT (risingNegative, 20);
    EXPECT_GT (fallingNegative, 20);
}

TEST (OctaveDivider, QuietFirstSampleTogglesAtOnce)
{
    // The comparator's previous value starts high, so a first sample below the threshold
    // is a falling edge: the toggle rises, capturing that sample.
    OctaveDivider quiet (48000.0f);
    quiet.process (0.01f);
    EXPECT_TRUE (quiet.toggle);
    EXPECT_EQ (quiet.offset, 0.01f);
}

TEST (OctaveDivider, CapturedOffsetLivesExactlyItsLifetime)
{
    // After a tone the input settles on 0.01, below the threshold: the last toggle (the
    // Hilbert filter rings on briefly) captures 0.01, which is held for 9600 samples
    // (200 ms at 48 kHz) counting the toggle's own, then dropped.
    OctaveDivider divider (48000.0f);
    int lastChange = -1;
    std::vector<float> offsets;

    for (int i = 0; i < 30000; ++i)
    {
        const bool before = divider.toggle;
        divider.process (i < 2000 ? sineAt (i, 440.0, 48000.0, 0.8) : 0.01f);
        offsets.push_back (divider.offset);
        if (divider.toggle != before)
            lastChange = i;
    }

    ASSERT_GT (lastChange, 0);
    ASSERT_LT (lastChange + 9600, 30000);
    ASSERT_EQ (offsets[(size_t) lastChange], 0.01f);
    EXPECT_EQ (offsets[(size_t) lastChange + 9599], 0.01f);
    EXPECT_EQ (offsets[(size_t) lastChange + 9600], 0.0f);
}
