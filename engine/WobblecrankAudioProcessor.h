#pragma once

#include "carts/HardCart.h"
#include "dsp/OnePoleSmoother.h"
#include "engine/CartCache.h"
#include "engine/CartExchange.h"
#include "engine/CartWorker.h"
#include "engine/InstanceStorage.h"
#include "engine/MessageThreadCall.h"
#include "engine/PluginState.h"
#include "engine/RenameableAudioParameterFloat.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

class BasicDelay;
class CrossoverLR;
class EllipticalBrickwall;
class FilterMS20;
class FractionalDelay;
class HighPassSVF;
class Limiter;
class RMSDetector;

using CartFactoryFunction = std::function<std::shared_ptr<HardCart>()>;

class WobblecrankAudioProcessor : public juce::AudioProcessor,
                                  private CartWorker::Client
{
public:
    static constexpr int numSlots = 3;
    static constexpr int numBands = 3;
    static constexpr int numCartParams = 27;
    static constexpr int cartChoiceListSize = 30;

    // Input and every cart's output are held within this (300 dB above full scale).
    // Some carts have no ceiling by design (GutCut multiplies by up to 240, Blaster
    // raises to the fifth power) and a host may send any finite sample; one infinity
    // would turn every filter memory after it into NaN for good. The bound is far from
    // anything a signal means and far enough from the float range that the gains,
    // squares and sums after it stay finite.
    static constexpr float signalLimit = 1.0e15f;

    WobblecrankAudioProcessor();
    ~WobblecrankAudioProcessor() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "Wobblecrank"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Cart registry (filled by the constructor, read-only afterwards).
    const juce::StringArray& getCartNames() const noexcept { return cartNamesWithEmpty; }
    const juce::StringArray& getCartNamesWithoutEmpty() const noexcept { return cartNamesWithoutEmpty; }
    CartTypeId getCartTypeIdInSlot (int slot) const;
    std::string getCartImageName (CartTypeId id) const;

    const std::vector<std::shared_ptr<CartCache>>& getCartCaches() const noexcept { return cartCaches; }
    const std::unordered_map<CartTypeId, CartFactoryFunction>& getCartFactory() const noexcept { return cartFactory; }
    const std::unordered_map<CartTypeId, std::uint16_t>& getCartIndexByType() const noexcept { return cartIndexByType; }
    const std::unordered_map<CartTypeId, std::size_t>& getCartCacheIndexByType() const noexcept { return cartCacheIndexByType; }

    // The kind whose instances are now in a slot (written on the audio thread).
    CartTypeId getLoadedCartTypeId (int slot) const noexcept { return loadedCartTypeIds[(size_t) slot].load(); }

    std::shared_ptr<InstanceStorage> getInstanceStorage() const noexcept { return instanceStorage; }

    // Test seam: called on the thread that makes a slot's carts, before it makes them.
    // Returns once no builder calls the one set before.
    void setCartsBeingMadeObserver (std::function<void (int slot, CartTypeId kind)> observer);

    //==============================================================================
    // Randomise and reset (message thread).
    void randomiseParameters();
    void resetAllToDefault();
    void randomiseChoice (juce::AudioParameterChoice& parameter);
    // Test seam: the draws from here on come from this seed.
    void seedRandomise (std::uint32_t seed) { randomEngine.seed (seed); }

    //==============================================================================
    // Parameters, owned by the AudioProcessor base; pointers held since construction.
    juce::AudioParameterFloat* mixParam = nullptr;
    juce::AudioParameterFloat* outputGainParam = nullptr;
    juce::AudioParameterFloat* inputGainParam = nullptr;
    juce::AudioParameterFloat* freqParam = nullptr;
    juce::AudioParameterFloat* feedbackParam = nullptr;
    juce::AudioParameterFloat* feedbackTimeParam = nullptr;
    juce::AudioParameterFloat* feedbackDriveParam = nullptr;
    juce::AudioParameterInt* cartSoloParam = nullptr;
    juce::AudioParameterChoice* sigFlowParam = nullptr;
    juce::AudioParameterChoice* sigFlow2Param = nullptr;
    juce::AudioParameterBool* sigFlowInvertParam = nullptr;
    juce::AudioParameterChoice* filterTypeParam = nullptr;
    juce::AudioParameterBool* preFilterParam = nullptr;
    juce::AudioParameterBool* postLimiterParam = nullptr;

    // Per-slot parameters: s = A, 3+s = B, 6+s = C, 9+s = select, 12+3s+b = band state,
    // 21+s = low band frequency, 24+s = high band frequency.
    std::array<juce::RangedAudioParameter*, numCartParams> cartParams {};

    RenameableAudioParameterFloat* macroParam (int slot, int macro) const noexcept
    {
        return static_cast<RenameableAudioParameterFloat*> (cartParams[(size_t) (macro * 3 + slot)]);
    }
    juce::AudioParameterChoice* selectParam (int slot) const noexcept
    {
        return static_cast<juce::AudioParameterChoice*> (cartParams[(size_t) (9 + slot)]);
    }
    juce::AudioParameterChoice* bandStateParam (int slot, int band) const noexcept
    {
        return static_cast<juce::AudioParameterChoice*> (cartParams[(size_t) (12 + 3 * slot + band)]);
    }
    juce::AudioParameterFloat* lowBandParam (int slot) const noexcept
    {
        return static_cast<juce::AudioParameterFloat*> (cartParams[(size_t) (21 + slot)]);
    }
    juce::AudioParameterFloat* highBandParam (int slot) const noexcept
    {
        return static_cast<juce::AudioParameterFloat*> (cartParams[(size_t) (24 + slot)]);
    }

    //==============================================================================
    // Stages of the chain, public so that they can be exercised one at a time.
    // One slot on one channel: band split, cart, solo, bypassed bands.
    void processCart (int slot, int channel, int numSamples, const float* input, float* output, bool passThrough);
    void splitBands (int slot, int channel, int numSamples, const float* input, float* output);
    void addBypassedBands (int slot, int channel, int numSamples, const float* input, float* output);
    void finishWetBands (int slot, int channel, int numSamples, float gain, float* samples);

    // The same for one or two channels at once (channel firstChannel + lane on slot slots[lane]),
    // each channel getting exactly what the one-channel calls give it.
    void processCarts (const int* slots, int firstChannel, int numChannels, int numSamples,
                       const float* const* input, float* const* output, bool passThrough);
    void splitBands (const int* slots, int firstChannel, int numChannels, int numSamples,
                     const float* const* input, float* const* output);

    // The global low-pass/high-pass, before or after the carts.
    void applyMainFilter (int numSamples, int channel, float* samples, float cutoffHz, float resonance);
    // Channels 0 and 1 side by side (or channel 0 alone), each as the call above filters it.
    void applyMainFilter (int numSamples, int numChannels, float* const* samples, float cutoffHz, float resonance);

    // The instance the audio thread plays (empty before the first block); read it on
    // the audio thread or while no audio runs.
    const std::shared_ptr<HardCart>& getCart (int slot, int channel) const noexcept;

    static const juce::StringArray filterTypeChoices;
    static const juce::StringArray sigFlowChoices;
    static const juce::StringArray sigFlow2Choices;
    static const juce::StringArray bandStateChoices;

private:
    template <typename CartClass>
    void AddToFactory (const char* displayName, const char* imageName, float gainDb);
    void registerCartKinds();
    void createParameters();

    PluginState captureState() const;
    void applyState (const PluginState& state);
    void announceValuesToLv2Host();         // not on the audio thread

    // Sets many parameters at once (a state load, randomise, reset) so that while audio
    // runs the change lands as a whole: the output fades out on the old carts and
    // settings, everything is taken at once with the new carts, and the output fades
    // back in. Any thread.
    void changeAsAWhole (const std::function<void()>& setParameters);

    //==============================================================================
    // The block processing chain.
    void process (juce::AudioBuffer<float>& buffer, bool active);
    void setMainFilterTargets (int channel, float cutoffHz);
    void processSubBlock (int numSamples, int numInputChannels, int numOutputChannels,
                          float* const* channels, bool active);
    void followTransport();
    int limiterLookahead() const;

    // Audio thread: the fade around a change made as a whole, and its landing.
    void followWholeChanges() noexcept;
    bool landWholeChanges() noexcept;
    // The sub-block's gains of the fade, then the output faded by them.
    void fadeAroundWholeChange (int numSamples) noexcept;
    void finishWholeChangeFade (int numSamples, int numChannels, float* const* channels) noexcept;

    //==============================================================================
    // Cart changes. New carts are made and prepared on the thread that changed a
    // selection (the message thread), loaded a state or prepared the processor, or
    // for a change that arrives on the audio thread by the shared worker; they reach
    // the audio thread through each slot's exchange and are swapped in before a
    // block's first sub-block. The carts they replace go back the same way and are
    // freed by the next builder. No builder waits for another's build (no lock that
    // another waits for is held while carts are made): a pair no longer wanted once
    // it is made is dropped. The one wait: the thread of a selection change that finds
    // the worker making the very make it wants waits for that pair rather than making
    // a second.
    void cartSelectionSet (int slot);       // any thread, as a select parameter is set
    bool workOnCarts() override;            // the worker's turn
    void updateCarts (int slot);            // -1: every slot

    // The worker leaves a slot to another builder under way on it; the thread of a
    // selection change makes the choice it found (a later one from another thread is
    // the worker's); the others look again should it change.
    enum class CartBuilder { worker, selectionChange, other };
    void makeCartsFor (int slot, CartBuilder builder);
    // Audio thread; the carts of a change made as a whole are taken only as it lands.
    bool takeNewCarts (bool landing = false) noexcept;

    // The registration index of the kind a slot's selection makes (the audio thread reads it too).
    unsigned selectedKindIndex (int slot) const noexcept;
    void mapChoicesToKinds();

    // Set by state loads and prepareToPlay, taken over by the builders: the slot's
    // carts must be made anew even for the same kind.
    std::array<std::atomic<bool>, numSlots> cartNeedsRebuild;
    // The kind the audio thread plays per slot (the editor reads it).
    std::array<std::atomic<CartTypeId>, numSlots> loadedCartTypeIds;

    std::array<CartExchange, numSlots> cartExchanges;
    // Serialises the builders' bookkeeping (never held while carts are made); never
    // taken on the audio thread.
    std::mutex cartBuildLock;
    // Guarded by cartBuildLock: the rate and block size new carts are prepared for
    // (0 until the first prepareToPlay), and per slot the rebuilds asked for so far
    // and the builds under way.
    float cartSampleRate = 0.0f;
    int cartBlockSize = 16;
    std::array<std::uint32_t, numSlots> cartRebuilds {};
    std::array<int, numSlots> cartBuildsUnderWay {};
    // Guarded by cartBuildLock: per slot the make the worker is making (none: not valid),
    // and the signal that it has ended.
    std::array<CartExchange::Make, numSlots> workerMakeUnderWay {};
    std::condition_variable cartBuildEnded;
    // Test seam: held shared by the builders, so that setting the observer waits for them.
    std::shared_mutex cartObserverLock;
    std::function<void (int, CartTypeId)> cartsBeingMade;   // guarded by cartObserverLock
    // A state load sets every selection first and then makes the carts once.
    std::atomic<int> stateLoadsInProgress { 0 };

    // Changes made as a whole, begun and ended so far, and per slot the rebuild count
    // the pair must have been made for that the last one to end asked for (guarded by
    // cartBuildLock for writing; published by the count ended).
    std::atomic<std::uint32_t> wholeChangesBegun { 0 }, wholeChangesEnded { 0 };
    std::array<std::atomic<std::uint32_t>, numSlots> rebuildsToLand {};

    // Per slot and choice, the registration index of the kind it makes; per index, the kind.
    std::array<std::array<std::uint8_t, cartChoiceListSize>, numSlots> kindIndexForChoice {};
    std::vector<CartTypeId> kindByIndex;

    // Blocks processed so far (written by the audio thread only), and the count the
    // worker saw at its last turn: the worker looks often only while audio runs.
    std::atomic<std::uint32_t> blocksProcessed { 0 };
    std::uint32_t blocksSeenByWorker = 0;
    juce::SharedResourcePointer<CartWorker> cartWorker;

    //==============================================================================
    // Latency. Where the host reads it decides who reports it: JUCE's LV2 wrapper reads
    // it on the audio thread after every block, so there the audio thread reports it;
    // elsewhere the wrappers tell the host from where the value is set and allocate and
    // lock to do so, so the audio thread notes a change, the worker passes the note on
    // and the message thread reports it. A render that is not real-time reports it at
    // the block of the change.
    void updateLimiterLatency();
    void reportLatency();                   // never on the audio thread; never waits; touches
                                            // nothing of the instance once the host is called
    void reportLatencyOnMessageThread();
    bool latencyReportedByAudioThread() const noexcept { return wrapperType == wrapperType_LV2; }
    std::atomic<int> latencyToReport { 0 };
    std::atomic<bool> latencyReportPending { false };
    // Claimed (only ever tried) by the thread that reports: the message thread or
    // prepareToPlay's. Whoever finds it claimed leaves the report to the message thread.
    // The host may destroy the instance from inside a report, so the claim is no part of
    // the instance: the reporting thread holds a share of it and lets it go from there.
    const std::shared_ptr<std::atomic<bool>> latencyReporting = std::make_shared<std::atomic<bool>> (false);
    // Closed first thing in the destructor, which waits there for a report in flight.
    MessageThreadCall latencyReports { [this] { reportLatencyOnMessageThread(); } };

    std::vector<std::shared_ptr<CartCache>> cartCaches;
    std::shared_ptr<InstanceStorage> instanceStorage;
    std::unordered_map<CartTypeId, std::uint16_t> cartIndexByType;
    std::unordered_map<CartTypeId, std::string> cartImageNameByType;
    std::unordered_map<std::uint16_t, CartTypeId> cartTypeByIndex;
    juce::StringArray cartNamesWithEmpty;
    juce::StringArray cartNamesWithoutEmpty;

    //==============================================================================
    // Chain state: everything is sized or built by prepareToPlay, never on the audio thread.
    using PerChannelSmoothers = std::array<OnePoleSmoother, 2>;
    using PerChannelBuffers = std::array<std::vector<float>, 2>;

    // A level in dB as linear gain, worked out again only when the level changes.
    struct DecibelGain
    {
        float decibels = std::numeric_limits<float>::quiet_NaN();
        float gain = 0.0f;
        float operator() (float newDecibels) noexcept;
    };

    DecibelGain inputGainFromDb, outputGainFromDb, feedbackGainFromDb;

    double currentSampleRate = 44100.0;
    int subBlockSize = 16;
    bool prepared = false;

    // Every parameter the chain plays with, taken once per sub-block, and kept while a
    // change made as a whole is under way: the old sound fades out on the old settings.
    // A stage called on its own, outside the chain, reads the parameters.
    struct ChainSettings
    {
        bool preFilter = false, postLimiter = true, routingInvert = false;
        int filterType = 0, routing12 = 0, routing3 = 0, solo = 0;
        float freq = 20000.0f, mix = 100.0f, inputGainDb = 0.0f, outputGainDb = 0.0f;
        float feedbackDb = -24.0f, feedbackTimeMs = 1.0f, feedbackDrive = 0.0f;
        std::array<std::array<float, 3>, numSlots> macros {};   // A, B, C per slot
        std::array<float, numSlots> lowBand {}, highBand {};
        std::array<std::array<int, numBands>, numSlots> bandStates {};
    };

    ChainSettings readChainSettings() const noexcept;

    ChainSettings chainSettings;
    bool chainRunning = false;   // inside processSubBlock

    // The audio thread's side of changes made as a whole: the count it has landed, and
    // the fade of the whole output around the landing (linear, a few milliseconds).
    enum class WholeChangeFade { none, out, silent, in };
    std::uint32_t wholeChangesLanded = 0;
    WholeChangeFade wholeChangeFade = WholeChangeFade::none;
    float wholeChangeGain = 1.0f;
    float wholeChangeStep = 1.0f;
    int wholeChangeHold = 0;   // samples of silence still to come before the fade in
    std::array<float, 16> wholeChangeGains {};
    bool audioSincePrepare = false;

    PerChannelSmoothers mixSmoothers, inputGainSmoothers, outputGainSmoothers, feedbackGainSmoothers, transportRamps;
    PerChannelBuffers dryBuffers, preFeedbackBuffers;
    std::array<std::shared_ptr<BasicDelay>, 2> dryDelays;

    std::array<std::shared_ptr<RMSDetector>, 2> filterLevelDetectors;
    std::array<std::shared_ptr<FilterMS20>, 2> lowPassFilters;
    std::array<std::shared_ptr<HighPassSVF>, 2> highPassFilters;
    PerChannelSmoothers filterTypeFades, filterBypassFades;

    std::array<std::shared_ptr<Limiter>, 2> postLimiters, feedbackLimiters;
    bool postLimiterActive = false;

    PerChannelBuffers scratchBuffers, mutedBandsBus;
    std::vector<float> feedbackBuffer;

    int routing12 = 0, routing3 = 0;
    bool routingInvert = false;
    OnePoleSmoother routingFade;
    int routingHold = 0;
    bool adoptRoutingNow = true;
    std::vector<float> routingFadeBuffer;
    PerChannelBuffers preRoutingBuffers;

    std::array<std::array<HardCart*, 2>, numSlots> cartSlots {};   // the playing pairs' carts
    std::array<std::array<std::shared_ptr<CrossoverLR>, 2>, numSlots> crossovers;
    // Per slot, channel and band (the channels of a slot run side by side).
    using SubBlock = std::array<float, 16>;
    std::array<std::array<std::array<SubBlock, numBands>, 2>, numSlots> bypassBandBuffers {};
    std::array<std::array<SubBlock, numBands>, 2> splitScratch {};
    std::array<SubBlock, 2> skippedWetBands {};
    std::array<SubBlock, 2> feedbackBuffers {};                  // per channel; feedbackBuffer keeps the last
    std::array<std::array<SubBlock, 2>, 2> parallelBuffers {};   // parallel slots 1 and 2, per channel
    std::vector<std::shared_ptr<FractionalDelay>> feedbackDelays;
    std::array<std::shared_ptr<EllipticalBrickwall>, 2> feedbackBrickwalls;

    std::unordered_map<CartTypeId, CartFactoryFunction> cartFactory;
    std::unordered_map<CartTypeId, std::size_t> cartCacheIndexByType;
    std::mt19937 randomEngine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WobblecrankAudioProcessor)
};
