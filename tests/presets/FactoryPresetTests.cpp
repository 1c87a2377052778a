// The embedded factory presets: their names and written form, values the plug-in
// accepts, what they use of the plug-in, and how they sound.

#include "PresetTestSupport.h"

#include "engine/WobblecrankAudioProcessor.h"
#include "presets/PresetDocument.h"


#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <set>

using namespace PresetTestSupport;

namespace
{
    // One archive entry: its file name, its raw text, and the state parsed from that text.
    struct FactoryPreset
    {
        std::string fileName;
        std::string text;
        PluginState state;
    };

    // Parses the embedded archive once, on first call, into a function-local static shared by
    // every test. An entry that fails to parse becomes a default PluginState rather than being
    // dropped, so the name test still counts it and the format test reports it.
    const std::vector<FactoryPreset>& factoryPresets()
    {
        static const std::vector<FactoryPreset> presets = []
        {
            std::vector<FactoryPreset> result;

            for (auto& [fileName, text] : factoryArchiveEntries())
            {
                FactoryPreset preset;
                preset.fileName = fileName;
                preset.text = text;
                preset.state = readPresetDocument (preset.text).value_or (PluginState());
                result.push_back (std::move (preset));
            }

            return result;
        }();

        return presets;
    }

    // The default preset is recognised by its file name alone.
    bool isDefault (const FactoryPreset& preset) { return preset.fileName == "$$-default-$$.gmipreset"; }
}

// Both lists are sorted before comparison, so archive order is ignored but a missing, extra or
// duplicated name fails.
TEST (FactoryPresets, ArchiveHoldsTheFortyOneNamesAtItsRoot)
{
    std::vector<std::string> names;
    for (const auto& preset : factoryPresets())
        names.push_back (preset.fileName);

    auto expected = factoryPresetFileNames();
    std::sort (names.begin(), names.end());
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (names, expected);
}

// Each entry must parse, hold 39 keys under "Data" with no "Signal Flow Invert", and match byte
// for byte what presetDocumentText writes for its parsed state once the invert key is cut out.
TEST (FactoryPresets, EachIsAPresetInTheWrittenFormWithoutInvert)
{
    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.fileName);
        ASSERT_TRUE (readPresetDocument (preset.text).has_value());

        const auto data = nlohmann::json::parse (preset.text).at ("Data");
        EXPECT_EQ (data.size(), 39u);
        EXPECT_FALSE (data.contains ("Signal Flow Invert"));

        // Exactly what the plug-in writes for the same state, less the invert key.
        auto written = presetDocumentText (preset.state);
        // The key follows a comma in the written text, so erasing this exact run removes its
        // separator too and the rest compares unchanged.
        const std::string invert = R"(,"Signal Flow Invert":0)";
        written.erase (written.find (invert), invert.size());
        EXPECT_EQ (preset.text, written);
    }
}

// Ranges and choice counts are taken from a live processor's parameters rather than restated here,
// so each preset value is judged against what the plug-in declares.
TEST (FactoryPresets, EveryValueIsOneThePluginAccepts)
{
    WobblecrankAudioProcessor processor;

    // Both range ends are accepted.
    const auto inRange = [] (const juce::AudioParameterFloat* parameter, float value)
    {
        return value >= parameter->range.start && value <= parameter->range.end;
    };

    const auto isChoice = [] (const juce::AudioParameterChoice* parameter, int value)
    {
        return value >= 0 && value < parameter->choices.size();
    };

    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.fileName);
        const auto& s = preset.state;

        EXPECT_TRUE (inRange (processor.mixParam, s.mix));
        EXPECT_TRUE (inRange (processor.inputGainParam, s.inputGain));
        EXPECT_TRUE (inRange (processor.outputGainParam, s.outputGain));
        EXPECT_TRUE (inRange (processor.freqParam, s.freq));
        EXPECT_TRUE (inRange (processor.feedbackParam, s.feedback));
        EXPECT_TRUE (inRange (processor.feedbackTimeParam, s.feedbackTime));
        EXPECT_TRUE (inRange (processor.feedbackDriveParam, s.feedbackDrive));
        EXPECT_TRUE (isChoice (processor.sigFlowParam, s.sigFlow));
        EXPECT_TRUE (isChoice (processor.sigFlow2Param, s.sigFlow2));
        EXPECT_TRUE (isChoice (processor.filterTypeParam, s.filterType));
        EXPECT_TRUE (s.preFilter == 0 || s.preFilter == 1);
        EXPECT_TRUE (s.postLimiter == 0 || s.postLimiter == 1);
        EXPECT_NE (s.cartTypeIds[0], 0u) << "slot 1 always holds an effect cart";

        for (int slot = 0; slot < 3; ++slot)
        {
            const auto k = (size_t) slot;
            // A count of exactly 1 means the slot's cart ID is known to the processor's cart
            // factory.
            EXPECT_EQ (processor.getCartFactory().count (s.cartTypeIds[k]), 1u) << "slot " << slot;
            EXPECT_TRUE (inRange (processor.macroParam (slot, 0), s.paramA[k]));
            EXPECT_TRUE (inRange (processor.macroParam (slot, 1), s.paramB[k]));
            EXPECT_TRUE (inRange (processor.macroParam (slot, 2), s.paramC[k]));
            EXPECT_TRUE (inRange (processor.lowBandParam (slot), s.lowBand[k]));
            EXPECT_TRUE (inRange (processor.highBandParam (slot), s.highBand[k]));

            // bandModes is flat, three entries per slot: slot 2, band 1 is at index 7.
            for (int band = 0; band < 3; ++band)
                EXPECT_TRUE (isChoice (processor.bandStateParam (slot, band), s.bandModes[(size_t) (slot * 3 + band)]));
        }
    }
}

// Over every preset but the default, the set must cover all 13 effect carts and all four values of
// both routings, and a few presets each must use band states, moved crossovers, feedback, each
// filter type, the pre-filter and a part-dry mix. Each counter counts presets, not slots.
TEST (FactoryPresets, TogetherTheyUseEveryPartOfThePlugin)
{
    WobblecrankAudioProcessor processor;
    std::set<CartTypeId> carts;
    std::set<int> routings12, routings3;
    int bandSplits = 0, movedCrossovers = 0, feedback = 0, lowPass = 0, highPass = 0, preFilter = 0, partlyDry = 0;

    for (const auto& preset : factoryPresets())
    {
        if (isDefault (preset))
            continue;

        const auto& s = preset.state;
        carts.insert (s.cartTypeIds.begin(), s.cartTypeIds.end());
        routings12.insert (s.sigFlow);
        routings3.insert (s.sigFlow2);
        bandSplits += std::any_of (s.bandModes.begin(), s.bandModes.end(), [] (int mode) { return mode != 0; }) ? 1 : 0;
        // A preset counts when any slot's low or high crossover differs from the parameter
        // defaults of 151 Hz and 2000 Hz.
        movedCrossovers += (s.lowBand != std::array<float, 3> { 151.0f, 151.0f, 151.0f }
                            || s.highBand != std::array<float, 3> { 2000.0f, 2000.0f, 2000.0f }) ? 1 : 0;
        // -24 is the feedback minimum, so any higher value counts as feedback in use.
        feedback += s.feedback > -24.0f ? 1 : 0;
        // A filter left at its range end (low pass at 20000 Hz, high pass at 20 Hz) does not
        // count.
        lowPass += (s.filterType == 0 && s.freq < 20000.0f) ? 1 : 0;
        highPass += (s.filterType == 1 && s.freq > 20.0f) ? 1 : 0;
        preFilter += s.preFilter;
        partlyDry += s.mix < 100.0f ? 1 : 0;
    }

    // ID 0 marks an empty slot, so it is removed before the distinct effect carts are counted.
    carts.erase (0);
    EXPECT_EQ (carts.size(), 13u) << "every effect cart";
    EXPECT_EQ (routings12, (std::set<int> { 0, 1, 2, 3 }));
    EXPECT_EQ (routings3, (std::set<int> { 0, 1, 2, 3 }));
    EXPECT_GE (bandSplits, 3);
    EXPECT_GE (movedCrossovers, 3);
    EXPECT_GE (feedback, 3);
    EXPECT_GE (lowPass, 3);
    EXPECT_GE (highPass, 2);
    EXPECT_GE (preFilter, 1);
    EXPECT_GE (partlyDry, 3);
}

//==============================================================================
namespace
{
    // At 48 kHz the render is 2 s and the first 12000 samples (0.25 s) are left out of every
    // measurement.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int renderLength = 96000;      // 2 s
    constexpr int settleLength = 12000;      // smoothers and carts find their feet

    // Plucked saw notes over a bed of noise, the right channel detuned against the left,
    // so that routings by channel and by mid/side hear different signals.
    juce::AudioBuffer<float> testSignal()
    {
        // One note per 12000 samples (0.25 s), so the 96000-sample render plays each of the eight
        // once.
        static const double notes[] { 110.0, 164.81, 220.0, 82.41, 329.63, 146.83, 261.63, 98.0 };
        juce::AudioBuffer<float> signal (2, renderLength);
        // The fixed seed makes every render repeatable; the generator runs on from the left
        // channel into the right, so their noise differs.
        juce::Random noise (1);

        for (int channel = 0; channel < 2; ++channel)
        {
            double phase = 0.0;

            for (int n = 0; n < renderLength; ++n)
            {
                const int note = n / 12000;
                const double t = (n % 12000) / sampleRate;
                // The phase accumulates in cycles and is wrapped back into 0..1; the right channel
                // runs 1.01 times faster.
                phase += notes[note % 8] * (channel == 0 ? 1.0 : 1.01) / sampleRate;
                phase -= std::floor (phase);

                // The envelope starts at 0.5 at each note's onset and falls toward 0.1 with a 0.15
                // s time constant; with noise of at most 0.02 the input peak stays near 0.52.
                const double envelope = 0.1 + 0.4 * std::exp (-t / 0.15);
                const double saw = 2.0 * phase - 1.0;
                signal.setSample (channel, n, (float) (envelope * saw + 0.02 * (noise.nextFloat() * 2.0f - 1.0f)));
            }
        }

        return signal;
    }

    // Each render uses a fresh processor with the state loaded before prepareToPlay, and processes
    // the test signal in place in blocks of 512; the last block holds 256, since 96000 = 187 × 512
    // + 256.
    juce::AudioBuffer<float> render (const PluginState& state)
    {
        WobblecrankAudioProcessor processor;
        const auto bytes = state.toBytes();
        processor.setStateInformation (bytes.data(), (int) bytes.size());
        processor.prepareToPlay (sampleRate, blockSize);

        auto audio = testSignal();
        juce::MidiBuffer midi;

        for (int start = 0; start < renderLength; start += blockSize)
        {
            // The block refers to audio's channel memory from start onward instead of copying it,
            // so processing writes straight into audio.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, std::min (blockSize, renderLength - start));
            processor.processBlock (block, midi);
        }

        return audio;
    }

    // Octave-band levels in dB of both channels after the settling time: what the
    // preset does to the sound's colour, level and stereo picture.
    std::vector<double> bandLevels (const juce::AudioBuffer<float>& audio)
    {
        // A 4096-point FFT at 48 kHz has bins about 11.72 Hz wide; Hann frames of 4096 with a 2048
        // hop from the settle point give 40 frames per channel, whose power is summed.
        constexpr int order = 12, size = 1 << order;
        static const double edges[] { 20, 60, 120, 250, 500, 1000, 2000, 4000, 8000, 16000, 24000 };
        juce::dsp::FFT fft (order);
        juce::dsp::WindowingFunction<float> window (size, juce::dsp::WindowingFunction<float>::hann, false);
        std::vector<double> levels;

        for (int channel = 0; channel < 2; ++channel)
        {
            std::vector<double> power (size / 2, 0.0);

            for (int start = settleLength; start + size <= renderLength; start += size / 2)
            {
                // The frequency-only transform needs a buffer twice the FFT size and leaves the
                // magnitudes in its first half.
                std::vector<float> frame (2 * size, 0.0f);
                std::copy_n (audio.getReadPointer (channel, start), size, frame.begin());
                window.multiplyWithWindowingTable (frame.data(), size);
                fft.performFrequencyOnlyForwardTransform (frame.data());

                for (int bin = 0; bin < size / 2; ++bin)
                    power[(size_t) bin] += (double) frame[(size_t) bin] * frame[(size_t) bin];
            }

            // Ten bands per channel between consecutive edges, 20 levels in all, left then right;
            // bin 0 is skipped and the 1e-9 floor keeps a silent band's level finite.
            for (size_t band = 0; band + 1 < std::size (edges); ++band)
            {
                double sum = 1.0e-9;

                for (int bin = 1; bin < size / 2; ++bin)
                {
                    const double hz = bin * sampleRate / size;
                    if (hz >= edges[band] && hz < edges[band + 1])
                        sum += power[(size_t) bin];
                }

                levels.push_back (10.0 * std::log10 (sum));
            }
        }

        return levels;
    }

    // Mean absolute difference in dB between two profiles, which bandLevels always makes 20 long.
    double meanDistance (const std::vector<double>& a, const std::vector<double>& b)
    {
        double sum = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
            sum += std::abs (a[i] - b[i]);
        return sum / (double) a.size();
    }
}

// Each preset must render finite samples after the settling time with an RMS between -40 and 0 dB
// and a peak below 2.0, and its band profile must differ from every other one.
TEST (FactoryPresets, EachRendersAFiniteAudibleSaneSoundOfItsOwn)
{
    std::map<std::string, std::vector<double>> profiles;

    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.fileName);
        const auto audio = render (preset.state);

        double sumOfSquares = 0.0;
        float peak = 0.0f;
        bool finite = true;

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int n = settleLength; n < renderLength; ++n)
            {
                const auto x = audio.getSample (channel, n);
                finite = finite && std::isfinite (x);
                peak = std::max (peak, std::abs (x));
                sumOfSquares += (double) x * x;
            }
        }

        ASSERT_TRUE (finite);
        // Mean square over 168000 samples (two channels of 84000); the 1e-20 floor keeps the
        // logarithm finite for silence.
        const auto rmsDb = 10.0 * std::log10 (sumOfSquares / (2.0 * (renderLength - settleLength)) + 1.0e-20);
        EXPECT_GT (rmsDb, -40.0) << "audible";
        EXPECT_LT (rmsDb, 0.0);
        // 20 log10 2 ≈ 6.02 dB, hence the limit of 2.0.
        EXPECT_LT (peak, 2.0f) << "no more than 6 dB over full scale";

        // Profiles are keyed by file name, so the pair loop compares each unordered pair once in
        // name order, 820 pairs for 41 presets, and reports both names.
        profiles[preset.fileName] = bandLevels (audio);
    }

    // Two presets sound alike when their octave-band levels differ by less than 1.5 dB
    // on average (the closest pair of the set lies about 2 dB apart).
    for (auto a = profiles.begin(); a != profiles.end(); ++a)
        for (auto b = std::next (a); b != profiles.end(); ++b)
            EXPECT_GT (meanDistance (a->second, b->second), 1.5) << a->first << " and " << b->first << " sound alike";
}
