// Randomise and reset as the host sees them: which parameters change, to what,
// and that every change arrives inside its own gesture.

#include "engine/WobblecrankAudioProcessor.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    // Records the host notifications and checks that each change sits in a gesture.
    class GestureRecorder : public juce::AudioProcessorListener
    {
    public:
        // Counts a pair only when its end arrives, so a gesture still open at the end of a test
        // adds nothing here and leaves openGesture set.
        std::map<int, int> gestures;   // parameter index -> completed begin/end pairs
        // Counts every value notification per parameter index, whether or not it came inside a
        // gesture.
        std::map<int, int> changes;
        // Raised for a change on any index other than the one whose gesture is open, including any
        // change while no gesture is open, since -1 never equals a parameter index.
        int changesOutsideGesture = 0;
        // -1 while no gesture is open; at most one gesture can be open, because a begin expects
        // -1.
        int openGesture = -1;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
        {
            ++changes[index];
            if (openGesture != index)
                ++changesOutsideGesture;
        }

        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            // A begin while another gesture is open fails the test, so gestures must follow one
            // another and never nest or overlap.
            EXPECT_EQ (openGesture, -1) << "nested gesture on " << index;
            openGesture = index;
        }

        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            // The end must name the parameter whose gesture is open, so a mismatched or unopened
            // end fails the test.
            EXPECT_EQ (openGesture, index);
            openGesture = -1;
            ++gestures[index];
        }

        // The listener interface requires this override; other processor changes are ignored here.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    // Normalised values in getParameters() order, so two snapshots can be compared position by
    // position.
    std::vector<float> values (WobblecrankAudioProcessor& p)
    {
        std::vector<float> v;
        for (auto* param : p.getParameters())
            v.push_back (param->getValue());
        return v;
    }
}

// The non-routing parameters are first moved off their defaults, so a randomise that reset them
// would change the snapshot taken below and be caught.
TEST (Randomise, DrawsRoutingCartsMacrosAndBandsOnly)
{
    WobblecrankAudioProcessor p;
    *p.mixParam = 40.0f;
    *p.freqParam = 900.0f;
    *p.postLimiterParam = false;
    *p.cartSoloParam = 2;

    // Collects every parameter that randomise must leave alone, with bools and choices cast to
    // float so that one vector comparison covers them all.
    const auto untouched = [&p]
    {
        return std::vector<float> { p.mixParam->get(), p.inputGainParam->get(), p.outputGainParam->get(),
                                    (float) p.preFilterParam->get(), (float) p.filterTypeParam->getIndex(),
                                    p.freqParam->get(), p.feedbackParam->get(), p.feedbackTimeParam->get(),
                                    p.feedbackDriveParam->get(), (float) p.postLimiterParam->get(),
                                    (float) p.cartSoloParam->get() };
    };
    const auto before = untouched();

    // One histogram of drawn select indices per slot.
    std::map<int, int> seenSelect[3];

    for (int round = 0; round < 400; ++round)
    {
        p.randomiseParameters();
        // ASSERT stops at the first round that touched a protected parameter.
        ASSERT_EQ (untouched(), before);

        for (int s = 0; s < 3; ++s)
        {
            const int choice = p.selectParam (s)->getIndex();
            // Slot 0 may draw indices 0 to 12 and the other slots 0 to 13; anything at or past
            // those bounds must never come up.
            ASSERT_LT (choice, s == 0 ? 13 : 14) << "placeholder drawn in slot " << s;
            ++seenSelect[s][choice];

            for (int m = 0; m < 3; ++m)
            {
                const float v = p.macroParam (s, m)->get();
                ASSERT_GE (v, 0.0f);
                ASSERT_LE (v, 100.0f);
            }

            // Both bands stay inside fixed ranges, 75 to 385 and 400 to 10001, so the low band
            // always sits below the high band.
            ASSERT_GE (p.lowBandParam (s)->get(), 75.0f);
            ASSERT_LE (p.lowBandParam (s)->get(), 385.0f);
            ASSERT_GE (p.highBandParam (s)->get(), 400.0f);
            ASSERT_LE (p.highBandParam (s)->get(), 10001.0f);
        }

        // The third slot holding type id 0 while sigFlow2 is at index 1 is a combination randomise
        // must never leave behind.
        EXPECT_FALSE (p.getCartTypeIdInSlot (2) == 0 && p.sigFlow2Param->getIndex() == 1);
        // The first slot never holds type id 0 after a randomise.
        EXPECT_NE (p.getCartTypeIdInSlot (0), 0u);
    }

    // Every effect cart turns up in slot 1, the empty cart and every effect in slots 2 and 3.
    EXPECT_EQ (seenSelect[0].size(), 13u);
    // Over 400 rounds each slot must have drawn every index it allows at least once.
    EXPECT_EQ (seenSelect[1].size(), 14u);
    EXPECT_EQ (seenSelect[2].size(), 14u);
}

TEST (Randomise, ChoiceDrawsAreNearlyUniform)
{
    // The processor only supplies randomiseChoice here; a standalone four-option parameter
    // isolates the draw from everything else.
    WobblecrankAudioProcessor p;
    juce::AudioParameterChoice choice ({ "probe", 0 }, "probe", { "a", "b", "c", "d" }, 0);
    int counts[4] {};

    // With 40000 draws the standard error of each fraction is about sqrt(0.25 * 0.75 / 40000) ≈
    // 0.0022, so the 0.01 tolerance is about 4.5 of them.
    for (int i = 0; i < 40000; ++i)
    {
        p.randomiseChoice (choice);
        ++counts[choice.getIndex()];
    }

    // floor((n - 0.01) u): the last index is 0.99 times as likely as the others.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR (counts[i] / 40000.0, 1.0 / 3.99, 0.01);
    // For n = 4, floor(3.99 u) gives 3 only when u ≥ 3 / 3.99, a chance of 0.99 / 3.99 ≈ 0.248,
    // while each other index gets 1 / 3.99 ≈ 0.251.
    EXPECT_NEAR (counts[3] / 40000.0, 0.99 / 3.99, 0.01);
}

TEST (Randomise, EveryChangeIsItsOwnGesture)
{
    WobblecrankAudioProcessor p;
    GestureRecorder recorder;
    // The listener is attached only around the randomise, so nothing from construction is counted.
    p.addListener (&recorder);
    p.randomiseParameters();
    p.removeListener (&recorder);

    EXPECT_EQ (recorder.changesOutsideGesture, 0);
    // Every gesture must be closed by the time randomise returns.
    EXPECT_EQ (recorder.openGesture, -1);

    int total = 0;
    for (const auto& [index, count] : recorder.gestures)
        total += count;

    // 3 routing + per slot 3 macros, select, 2 band frequencies, 3 band states; plus the fix-up.
    const bool fixedUp = recorder.gestures[10] == 2;
    EXPECT_EQ (total, fixedUp ? 31 : 30);
}

TEST (Reset, RestoresDefaultsButKeepsThePostLimiter)
{
    WobblecrankAudioProcessor p;
    // Captured straight after construction, before anything has been moved.
    const auto defaults = values (p);

    // Three randomise rounds plus the explicit assignments move most parameters away from their
    // defaults, including a post limiter set to false.
    for (int round = 0; round < 3; ++round)
        p.randomiseParameters();
    *p.mixParam = 12.0f;
    *p.freqParam = 300.0f;
    *p.cartSoloParam = 3;
    *p.feedbackDriveParam = 80.0f;
    *p.postLimiterParam = false;

    GestureRecorder recorder;
    p.addListener (&recorder);
    p.resetAllToDefault();
    p.removeListener (&recorder);

    const auto after = values (p);
    const auto params = p.getParameters();

    for (size_t i = 0; i < after.size(); ++i)
    {
        // The post limiter is the exception: it must still hold the false set above, not its
        // default.
        if (params[(int) i] == p.postLimiterParam)
            EXPECT_FALSE (p.postLimiterParam->get());
        else
            EXPECT_EQ (after[i], defaults[i]) << params[(int) i]->getName (100);
    }

    // Every change that reset sends must arrive inside its own gesture.
    EXPECT_EQ (recorder.changesOutsideGesture, 0);

    int total = 0;
    for (const auto& [index, count] : recorder.gestures)
        total += count;
    // Reset must produce exactly 40 completed gestures in total.
    EXPECT_EQ (total, 40);

    // Slot 0 chooses from the list without the empty cart, so its select index is looked up there
    // and must give the default cart's name; slots 1 and 2 go back to type id 0.
    EXPECT_EQ (p.getCartNamesWithoutEmpty()[p.selectParam (0)->getIndex()], "ERECTILE DISTORTION");
    EXPECT_EQ (p.getCartTypeIdInSlot (1), 0u);
    EXPECT_EQ (p.getCartTypeIdInSlot (2), 0u);
}
