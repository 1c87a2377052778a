#include "dsp/OctaveDivider.h"

#include <gtest/gtest.h>

#include <cmath>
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
