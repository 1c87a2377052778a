// The per-block signal chain: input gain, main filter, feedback loop, routing of
// the three cart slots, limiter, output gain and dry/wet mix.

#include "engine/WobblecrankAudioProcessor.h"

#include "dsp/BasicDelay.h"
#include "dsp/CrossoverLR.h"
#include "dsp/EllipticalBrickwall.h"
#include "dsp/FilterMS20.h"
#include "dsp/FractionalDelay.h"
#include "dsp/HighPassSVF.h"
#include "dsp/Limiter.h"
#include "dsp/RMSDetector.h"
#include "dsp/VectorOps.h"
#include "engine/MessageThread.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    enum Routing12 { serial12 = 0, midSide = 1, leftRight = 2, parallel12 = 3 };
    enum Routing3 { serial3 = 0, inFeedback = 1, mutedBands = 2, parallel3 = 3 };

    // The engine's time constants are products of single-precision constants.
    constexpr float tenMilliseconds = 0.01f;
    constexpr float routingFadeSeconds = 2.0f * 0.001f;
    constexpr float routingHoldSeconds = 10.0f * 0.001f;
    constexpr float wholeChangeFadeSeconds = 3.0f * 0.001f;
    constexpr float wholeChangeSettleSeconds = 20.0f * 0.001f;
    constexpr float parallelGain = 0.70794576f;   // 10^-0.15: two summed slots at -3 dB
    constexpr float feedbackBias = 0.123f;

    int stepsFor (double sampleRate, float seconds) noexcept
    {
        return static_cast<int> (sampleRate * static_cast<double> (seconds));
    }

    OnePoleSmoother freshSmoother (float value, int steps) noexcept
    {
        OnePoleSmoother s;
        s.current = value;
        s.target = value;
        s.fresh = true;
        s.coefficient = OnePoleSmoother::coefficientFor (steps);
        return s;
    }

    float decibelsToGain (float dB) noexcept
    {
        return static_cast<float> (std::pow (10.0, static_cast<double> (dB) * 0.05));
    }

    // Whether every one of the next n steps of the smoother gives its current value,
    // as at its target, where the steps change nothing but the first-step flag: then
    // it takes them, and a loop can use one value for the whole block, in vector lanes.
    bool holdsStill (OnePoleSmoother& smoother, int n) noexcept
    {
        if (smoother.current != smoother.target)
            return false;

        if (n > 0)
            smoother.fresh = false;

        return true;
    }

    // x * gain per sample.
    void applyGain (OnePoleSmoother& gain, int n, float* x) noexcept
    {
        if (holdsStill (gain, n))
            return vectorMultiply (n, x, gain.current);

        auto g = gain;

        for (int i = 0; i < n; ++i)
            x[i] = x[i] * g.getNext();

        gain = g;
    }
}

//==============================================================================
float WobblecrankAudioProcessor::DecibelGain::operator() (float newDecibels) noexcept
{
    if (newDecibels != decibels)
    {
        decibels = newDecibels;
        gain = decibelsToGain (newDecibels);
    }

    return gain;
}

int WobblecrankAudioProcessor::limiterLookahead() const
{
    const auto& limiter = *postLimiters[0];
    return std::min (limiter.lookahead, limiter.ringSize);
}

void WobblecrankAudioProcessor::prepareToPlay (double sampleRate, int)
{
    const double sr = sampleRate;
    const auto srFloat = static_cast<float> (sr);
    currentSampleRate = sr;

    subBlockSize = 16;
    feedbackBuffer.resize ((size_t) subBlockSize, 0.0f);

    for (auto& detector : filterLevelDetectors)
        detector->prepare (srFloat, 0.25f);

    for (int c = 0; c < 2; ++c)
    {
        lowPassFilters[(size_t) c] = std::make_shared<FilterMS20>();
        lowPassFilters[(size_t) c]->prepare (srFloat);
        highPassFilters[(size_t) c] = std::make_shared<HighPassSVF> (srFloat);
        filterTypeFades[(size_t) c].reset (0.0, sr, 0.1f);
        filterBypassFades[(size_t) c].reset (0.0, sr, 0.01f);
        dryBuffers[(size_t) c].assign ((size_t) subBlockSize, 0.0f);
    }

    feedbackDelays.clear();

    const int ringLength = static_cast<int> (sr / 750.0);
    const int tenMs = stepsFor (sr, tenMilliseconds);

    for (size_t c = 0; c < 2; ++c)
    {
        postLimiters[c] = std::make_shared<Limiter> (sr, ringLength);
        feedbackLimiters[c] = std::make_shared<Limiter> (sr, ringLength);
        // Inside the loop the limiter only catches runaway feedback: +6 dB ceiling, slower release.
        feedbackLimiters[c]->ceiling = static_cast<float> (std::pow (10.0, 0.3));
        feedbackLimiters[c]->release = 1.0f - std::exp (-20.0f / feedbackLimiters[c]->halfRate);

        feedbackBrickwalls[c] = std::make_shared<EllipticalBrickwall> (sr, 1);

        const int la = std::min (postLimiters[c]->lookahead, postLimiters[c]->ringSize);
        // Below 1 kHz there is no lookahead: a one-sample line read at delay 0 delays nothing.
        dryDelays[c] = std::make_shared<BasicDelay> (std::max (1, 2 * la));
        dryDelays[c]->setSmoothingCoefficient (static_cast<float> (1.0 - std::exp (-1.0)));
        dryDelays[c]->setDelay (static_cast<float> (la));
        dryDelays[c]->clearPending();

        preFeedbackBuffers[c].assign ((size_t) subBlockSize, 0.0f);

        // The line starts a sub-block ahead of its reads.
        auto line = std::make_shared<FractionalDelay> (std::max (1, static_cast<int> (sr) / 4));
        for (float v : feedbackBuffer)
            line->write (v);
        feedbackDelays.push_back (std::move (line));

        feedbackGainSmoothers[c] = freshSmoother (0.0f, tenMs);
        mixSmoothers[c] = freshSmoother (0.0f, tenMs);
        inputGainSmoothers[c] = freshSmoother (decibelsToGain (inputGainParam->get()), tenMs);
        outputGainSmoothers[c] = freshSmoother (decibelsToGain (outputGainParam->get()), tenMs);
        transportRamps[c] = freshSmoother (1.0f, static_cast<int> (0.5 * sr));

        scratchBuffers[c].assign ((size_t) subBlockSize, 0.0f);
        mutedBandsBus[c].assign ((size_t) subBlockSize, 0.0f);
        preRoutingBuffers[c].assign ((size_t) subBlockSize, 0.0f);
    }

    routingFadeBuffer.assign ((size_t) subBlockSize, 0.0f);

    routing12 = sigFlowParam->getIndex();
    routing3 = sigFlow2Param->getIndex();
    routingInvert = sigFlowInvertParam->get();
    routingFade = freshSmoother (1.0f, stepsFor (sr, routingFadeSeconds));
    routingHold = 0;
    adoptRoutingNow = true;

    // Whatever was changed before now is taken as the first block finds it.
    wholeChangesLanded = wholeChangesBegun.load (std::memory_order_acquire);
    wholeChangeFade = WholeChangeFade::none;
    wholeChangeGain = 1.0f;
    wholeChangeHold = 0;
    wholeChangeStep = 1.0f / static_cast<float> (std::max (1, stepsFor (sr, wholeChangeFadeSeconds)));
    chainSettings = readChainSettings();
    audioSincePrepare = false;

    for (int k = 0; k < numSlots; ++k)
        for (auto& crossover : crossovers[(size_t) k])
            crossover = std::make_shared<CrossoverLR> (static_cast<int> (sr), lowBandParam (k)->get(), highBandParam (k)->get());

    // Fresh carts for every slot, ready for the first block. The rebuild marks are set
    // under the lock, so that no builder can take one and make carts for the old rate;
    // a pair being made for the old rate meanwhile is dropped, not waited for.
    {
        const std::lock_guard<std::mutex> lock (cartBuildLock);
        cartSampleRate = srFloat;
        cartBlockSize = subBlockSize;

        for (auto& flag : cartNeedsRebuild)
            flag.store (true);
    }

    updateCarts (-1);

    // Audio is about to start: the worker looks often from now on.
    cartWorker->wake();

    prepared = true;
    announceValuesToLv2Host();

    // Reported in both states: a limiter switched off while no audio ran must not
    // leave the host compensating for a delay that is gone. Last, as the host may
    // destroy the instance from inside the report.
    postLimiterActive = postLimiterParam->get();
    latencyToReport.store (postLimiterActive ? limiterLookahead() : 0);
    latencyReportPending.store (false);
    reportLatency();
}

void WobblecrankAudioProcessor::releaseResources() {}

//==============================================================================
void WobblecrankAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, true);
}

void WobblecrankAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void WobblecrankAudioProcessor::process (juce::AudioBuffer<float>& buffer, bool active)
{
    juce::ScopedNoDenormals noDenormals;

    const int nIn = std::min (getTotalNumInputChannels(), 2);
    const int nOut = getTotalNumOutputChannels();
    const int numSamples = buffer.getNumSamples();

    for (int c = nIn; c < nOut; ++c)
        buffer.clear (c, 0, numSamples);

    if (! prepared)
        return;

    blocksProcessed.store (blocksProcessed.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    followTransport();
    followWholeChanges();
    updateLimiterLatency();

    // Rendering offline there is no deadline, and a change on this thread must
    // land at its block, as it does when the selection changes between blocks.
    if (isNonRealtime())
        updateCarts (-1);

    if (! takeNewCarts())
        return;

    std::array<float*, 2> channels { nullptr, nullptr };

    for (int c = 0; c < nIn; ++c)
        channels[(size_t) c] = buffer.getWritePointer (c);

    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (numSamples - done, subBlockSize);

        if (done > 0)
            followWholeChanges();

        const bool fading = wholeChangeFade != WholeChangeFade::none;

        if (fading)
            fadeAroundWholeChange (n);

        processSubBlock (n, nIn, nOut, channels.data(), active);

        if (fading)
            finishWholeChangeFade (n, nIn, channels.data());

        for (int c = 0; c < nIn; ++c)
            channels[(size_t) c] += n;

        done += n;
    }

    audioSincePrepare = true;
}

void WobblecrankAudioProcessor::followWholeChanges() noexcept
{
    // A change counts itself begun before it sets anything: when none has begun since
    // the last landing, every value read before the count is from before the change.
    const auto settings = readChainSettings();
    const auto begun = wholeChangesBegun.load (std::memory_order_acquire);

    if (begun == wholeChangesLanded)
    {
        chainSettings = settings;
        return;
    }

    // Nothing heard yet: taken as it is, as a change before prepareToPlay is.
    if (! audioSincePrepare)
    {
        wholeChangesLanded = begun;
        chainSettings = settings;
        return;
    }

    // The old carts and settings play on while the output fades out.
    if (wholeChangeFade == WholeChangeFade::none || wholeChangeFade == WholeChangeFade::in)
        wholeChangeFade = WholeChangeFade::out;

    if (wholeChangeFade == WholeChangeFade::silent)
        landWholeChanges();
}

bool WobblecrankAudioProcessor::landWholeChanges() noexcept
{
    // Every change begun has ended (ended read first: equal counts then mean none was under way).
    const auto ended = wholeChangesEnded.load (std::memory_order_acquire);
    const auto begun = wholeChangesBegun.load (std::memory_order_acquire);

    if (ended != begun || ! takeNewCarts (true))
        return false;

    // Every slot plays the kind selected, made for the rebuild the last change asked for.
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto* pair = cartExchanges[(size_t) slot].playing();
        const auto behind = static_cast<std::int32_t> (pair->rebuild - rebuildsToLand[(size_t) slot].load (std::memory_order_relaxed));

        if (pair->kindIndex != selectedKindIndex (slot) || behind < 0)
            return false;
    }

    wholeChangesLanded = begun;
    chainSettings = readChainSettings();
    updateLimiterLatency();

    // Gains, mix, feedback and the main filter take their next targets at once.
    for (size_t c = 0; c < 2; ++c)
        for (auto* smoother : { &mixSmoothers[c], &inputGainSmoothers[c], &outputGainSmoothers[c],
                                &feedbackGainSmoothers[c], &filterTypeFades[c], &filterBypassFades[c] })
            smoother->fresh = true;

    // What the old settings left where it outlasts the silence below would play on
    // at the new gains: the loop (its line and its limiter's lookahead; the brickwall
    // after them rests on the bias alone, as after a long silence, not on a step), the
    // main filter and its level detector, and the crossovers, whose remains a low
    // cutoff after them makes last (a loud signal, a low end).
    for (size_t c = 0; c < 2; ++c)
    {
        feedbackDelays[c]->clear();
        feedbackLimiters[c]->reset();
        feedbackBrickwalls[c]->settle (transportRamps[c].current * feedbackBias);
        filterLevelDetectors[c]->reset();
        lowPassFilters[c]->reset();
        highPassFilters[c]->reset();

        for (auto& slot : crossovers)
            slot[c]->reset();
    }

    // The new carts' own start dies away while the output is still silent.
    wholeChangeHold = stepsFor (currentSampleRate, wholeChangeSettleSeconds);
    wholeChangeFade = WholeChangeFade::in;
    return true;
}

void WobblecrankAudioProcessor::fadeAroundWholeChange (int n) noexcept
{
    const float step = wholeChangeFade == WholeChangeFade::out ? -wholeChangeStep
                     : wholeChangeFade == WholeChangeFade::in ? wholeChangeStep : 0.0f;
    const bool fadingIn = wholeChangeFade == WholeChangeFade::in;
    float gain = wholeChangeGain;

    for (int i = 0; i < n; ++i)
    {
        if (wholeChangeHold > 0)
            --wholeChangeHold;
        else
            gain = std::clamp (gain + step, 0.0f, 1.0f);

        wholeChangeGains[(size_t) i] = gain;
    }

    wholeChangeGain = gain;

    if (wholeChangeFade == WholeChangeFade::out && gain <= 0.0f)
        wholeChangeFade = WholeChangeFade::silent;
    else if (fadingIn && gain >= 1.0f)
        wholeChangeFade = WholeChangeFade::none;
}

void WobblecrankAudioProcessor::finishWholeChangeFade (int n, int numChannels, float* const* x) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < n; ++i)
            x[c][i] *= wholeChangeGains[(size_t) i];
}

void WobblecrankAudioProcessor::followTransport()
{
    if (auto* host = getPlayHead())
    {
        if (const auto position = host->getPosition())
        {
            const float target = position->getIsPlaying() ? 1.0f : 0.0f;

            for (auto& ramp : transportRamps)
                ramp.setTarget (target);
        }
    }
}

void WobblecrankAudioProcessor::updateLimiterLatency()
{
    const bool on = chainSettings.postLimiter;
    const bool changed = on != postLimiterActive;

    if (changed)
    {
        latencyToReport.store (on ? limiterLookahead() : 0, std::memory_order_relaxed);

        for (auto& delay : dryDelays)
            delay->clearPending();

        postLimiterActive = on;
    }

    // The LV2 wrapper reads the latency on this thread after the block (a prepare may
    // have found the limiter switched while no audio ran, so look at every block).
    if (latencyReportedByAudioThread())
    {
        const int latency = latencyToReport.load (std::memory_order_relaxed);

        if (latency != getLatencySamples())
            setLatencySamples (latency);

        return;
    }

    if (! changed)
        return;

    if (isNonRealtime())
        reportLatency();
    else
        latencyReportPending.store (true, std::memory_order_release);
}

void WobblecrankAudioProcessor::reportLatency()
{
    // The threads that report never wait for each other: a host may call back into the
    // plug-in from the report, and block its own threads meanwhile.
    const auto claim = latencyReporting;

    if (claim->exchange (true, std::memory_order_acquire))
    {
        if (! latencyReportedByAudioThread())
            latencyReports.trigger();

        return;
    }

    const int latency = latencyToReport.load();

    if (latency != getLatencySamples())
        setLatencySamples (latency);

    // The instance may be gone by now.
    claim->store (false, std::memory_order_release);
}

void WobblecrankAudioProcessor::reportLatencyOnMessageThread()
{
    MessageThread::noteIfCurrent();

    if (! latencyReportedByAudioThread())
        reportLatency();
}

//==============================================================================
WobblecrankAudioProcessor::ChainSettings WobblecrankAudioProcessor::readChainSettings() const noexcept
{
    ChainSettings s;
    s.preFilter = preFilterParam->get();
    s.filterType = filterTypeParam->getIndex();
    s.freq = freqParam->get();
    s.mix = mixParam->get();
    s.inputGainDb = inputGainParam->get();
    s.outputGainDb = outputGainParam->get();
    s.feedbackDb = feedbackParam->get();
    s.feedbackTimeMs = feedbackTimeParam->get();
    s.feedbackDrive = feedbackDriveParam->get();
    s.postLimiter = postLimiterParam->get();
    s.routing12 = sigFlowParam->getIndex();
    s.routing3 = sigFlow2Param->getIndex();
    s.routingInvert = sigFlowInvertParam->get();
    s.solo = cartSoloParam->get();

    for (int k = 0; k < numSlots; ++k)
    {
        const auto slot = (size_t) k;

        for (int m = 0; m < 3; ++m)
            s.macros[slot][(size_t) m] = macroParam (k, m)->get();

        s.lowBand[slot] = lowBandParam (k)->get();
        s.highBand[slot] = highBandParam (k)->get();

        for (int b = 0; b < numBands; ++b)
            s.bandStates[slot][(size_t) b] = bandStateParam (k, b)->getIndex();
    }

    return s;
}

void WobblecrankAudioProcessor::processSubBlock (int n, int nIn, int nOut, float* const* x, bool active)
{
    const double sr = currentSampleRate;
    const auto& settings = chainSettings;
    chainRunning = true;
    const bool preFilter = settings.preFilter;
    const float freq = settings.freq;

    // 1. Input stage.
    const float mixTarget = active ? settings.mix : 0.0f;
    const float inputGain = inputGainFromDb (settings.inputGainDb);
    const float outputGain = outputGainFromDb (settings.outputGainDb);

    for (int c = 0; c < nIn; ++c)
    {
        const auto ch = (size_t) c;
        mixSmoothers[ch].setTarget (mixTarget);
        inputGainSmoothers[ch].setTarget (inputGain);
        outputGainSmoothers[ch].setTarget (outputGain);

        // A NaN or an infinity from the host would poison every filter memory for good,
        // and so would a finite sample too large for the arithmetic after it.
        for (int i = 0; i < n; ++i)
        {
            const float v = x[c][i];
            const float held = v > signalLimit ? signalLimit : (v < -signalLimit ? -signalLimit : v);
            x[c][i] = std::abs (v) <= std::numeric_limits<float>::max() ? held : 0.0f;
        }

        vectorCopy (n, x[c], dryBuffers[ch].data());
        applyGain (inputGainSmoothers[ch], n, x[c]);
    }

    if (preFilter)
        applyMainFilter (n, nIn, x, freq, 1.0f);

    // 2. Macros.
    for (int k = 0; k < numSlots; ++k)
    {
        const auto& macros = settings.macros[(size_t) k];
        const float a = macros[0] / 100.0f;
        const float b = macros[1] / 100.0f;
        const float cMacro = macros[2] / 100.0f;

        for (auto& cart : cartSlots[(size_t) k])
        {
            cart->setParameter (0, a);
            cart->setParameter (1, b);
            cart->setParameter (2, cMacro);
        }
    }

    // 3. Feedback read.
    const float feedbackDb = settings.feedbackDb;
    const float feedbackGain = feedbackDb < -23.9f ? 0.0f : feedbackGainFromDb (feedbackDb);
    const float delayTime = std::max (static_cast<float> (sr) * settings.feedbackTimeMs / 1000.0f,
                                      static_cast<float> (subBlockSize));
    const float drive = settings.feedbackDrive / 100.0f * 9.0f + 1.0f;

    for (int c = 0; c < nIn; ++c)
    {
        const auto ch = (size_t) c;
        auto& line = *feedbackDelays[ch];
        auto& gainSmoother = feedbackGainSmoothers[ch];
        auto& ramp = transportRamps[ch];
        auto& limiter = *feedbackLimiters[ch];

        gainSmoother.setTarget (feedbackGain);

        if (delayTime < static_cast<float> (line.length))
            line.setDelay (delayTime);

        vectorCopy (n, x[c], preFeedbackBuffers[ch].data());
        vectorClear (n, mutedBandsBus[ch].data());

        float* fb = feedbackBuffers[ch].data();
        line.readBlock (n, fb);

        if (holdsStill (ramp, n) && holdsStill (gainSmoother, n))
        {
            const float rampValue = ramp.current;
            const float gainTimesRamp = gainSmoother.current * rampValue;
            const float bias = rampValue * feedbackBias;

            for (int i = 0; i < n; ++i)
                fb[i] = std::clamp (gainTimesRamp * fb[i] * drive + bias, -5.0f, 5.0f);
        }
        else
        {
            auto r = ramp;
            auto gf = gainSmoother;

            for (int i = 0; i < n; ++i)
            {
                const float rampValue = r.getNext();
                const float gain = gf.getNext();
                const float v = gain * rampValue * fb[i] * drive + rampValue * feedbackBias;
                fb[i] = std::clamp (v, -5.0f, 5.0f);
            }

            ramp = r;
            gainSmoother = gf;
        }

        limiter.processBlock (n, fb, fb);
    }

    // The channels' brickwalls side by side.
    float* fb[2] { feedbackBuffers[0].data(), feedbackBuffers[1].data() };
    EllipticalBrickwall::processPair (*feedbackBrickwalls[0], *feedbackBrickwalls[1], n,
                                      fb[0], fb[1], fb[0], fb[1], 2.0f, nIn > 1);

    for (int c = 0; c < nIn; ++c)
        if (feedbackGainSmoothers[(size_t) c].current > 0.0f && transportRamps[(size_t) c].current > 0.001f)
            vectorAdd (n, fb[c], x[c]);

    // 4. Routing switch: fade the carts out, switch, hold, fade back in.
    if (adoptRoutingNow)
    {
        adoptRoutingNow = false;
        routing12 = settings.routing12;
        routing3 = settings.routing3;
        routingInvert = settings.routingInvert;
    }

    const int requested12 = settings.routing12;
    const int requested3 = settings.routing3;
    const bool requestedInvert = settings.routingInvert;
    const bool changed = requested12 != routing12 || requested3 != routing3 || requestedInvert != routingInvert;
    const bool holding = changed || routingHold > 0;
    const bool fading = holding || routingFade.current < 1.0f;

    routingFade.setTarget (holding ? 0.0f : 1.0f);

    if (holdsStill (routingFade, n))
    {
        std::fill_n (routingFadeBuffer.begin(), n, routingFade.current);
    }
    else
    {
        auto fade = routingFade;

        for (int i = 0; i < n; ++i)
            routingFadeBuffer[(size_t) i] = fade.getNext();

        routingFade = fade;
    }

    if (changed)
    {
        if (routingFade.current <= 0.001f)
        {
            routing12 = requested12;
            routing3 = requested3;
            routingInvert = requestedInvert;
            routingHold = stepsFor (sr, routingHoldSeconds);
        }
    }
    else if (routingHold > 0)
    {
        routingHold = std::max (0, routingHold - n);
    }

    if (fading)
        for (int c = 0; c < std::min (nIn, nOut); ++c)
            vectorCopy (n, x[c], preRoutingBuffers[(size_t) c].data());

    // 5. Slots 1 and 2.
    if (routing12 == midSide)
    {
        const float* left = x[0];
        const float* right = nIn > 1 ? x[1] : x[0];
        auto& mid = scratchBuffers[0];
        auto& side = scratchBuffers[1];

        for (int i = 0; i < n; ++i)
        {
            mid[(size_t) i] = (left[i] + right[i]) * 0.5f;
            side[(size_t) i] = (left[i] - right[i]) * 0.5f;
        }
    }

    // Both channels of a slot run side by side; every channel is processed
    // exactly as it would be alone.
    const int first = routingInvert ? 1 : 0;
    const float* const* in = x;

    switch (routing12)
    {
        case midSide:
        case leftRight:
        {
            const int slots[2] { first, 1 - first };
            const float* sources[2] { scratchBuffers[0].data(), scratchBuffers[1].data() };
            processCarts (slots, 0, nIn, n, routing12 == midSide ? sources : in, x, false);
            break;
        }

        case parallel12:
        {
            const int slots0[2] { 0, 0 }, slots1[2] { 1, 1 };
            float* a[2] { parallelBuffers[0][0].data(), parallelBuffers[0][1].data() };
            float* b[2] { parallelBuffers[1][0].data(), parallelBuffers[1][1].data() };
            processCarts (slots0, 0, nIn, n, in, a, false);
            processCarts (slots1, 0, nIn, n, in, b, false);

            for (int c = 0; c < nIn; ++c)
            {
                vectorAdd (n, a[c], b[c]);
                vectorMultiplyTo (n, b[c], parallelGain, x[c]);
            }

            break;
        }

        case serial12:
        default:
        {
            const int slotsA[2] { first, first }, slotsB[2] { 1 - first, 1 - first };
            processCarts (slotsA, 0, nIn, n, in, x, true);
            processCarts (slotsB, 0, nIn, n, in, x, true);
            break;
        }
    }

    if (routing12 == midSide && nIn > 1)
    {
        for (int i = 0; i < n; ++i)
        {
            const float m = x[0][i], s = x[1][i];
            x[0][i] = m + s;
            x[1][i] = m - s;
        }
    }

    // 6. Slot 3 and the feedback write.
    const bool slot3Loaded = cartSlots[2][0]->getTypeId() != 0;
    const int slots3[2] { 2, 2 };

    if (slot3Loaded)
    {
        switch (routing3)
        {
            case inFeedback:
            {
                float* wet[2] { feedbackBuffers[0].data(), feedbackBuffers[1].data() };
                processCarts (slots3, 0, nIn, n, in, wet, true);

                for (int c = 0; c < nIn; ++c)
                    feedbackDelays[(size_t) c]->writeBlock (n, wet[c]);

                break;
            }

            case mutedBands:
            {
                float* bus[2] { mutedBandsBus[0].data(), mutedBandsBus[1].data() };
                processCarts (slots3, 0, nIn, n, bus, bus, true);

                for (int c = 0; c < nIn; ++c)
                {
                    vectorMultiply (n, bus[c], 0.5f);
                    vectorMultiply (n, x[c], 0.5f);
                    vectorAdd (n, bus[c], x[c]);
                }

                break;
            }

            case parallel3:
            {
                const float* dry[2] { preFeedbackBuffers[0].data(), preFeedbackBuffers[1].data() };
                float* wet[2] { scratchBuffers[0].data(), scratchBuffers[1].data() };
                processCarts (slots3, 0, nIn, n, dry, wet, false);

                for (int c = 0; c < nIn; ++c)
                {
                    vectorMultiply (n, wet[c], 0.5f);
                    vectorMultiply (n, x[c], 0.5f);
                    vectorAdd (n, wet[c], x[c]);
                }

                break;
            }

            case serial3:
            default:
                processCarts (slots3, 0, nIn, n, in, x, true);
                break;
        }
    }

    for (int c = 0; c < nIn; ++c)
    {
        const auto ch = (size_t) c;

        if (fading && c < nOut)
        {
            const auto* pre = preRoutingBuffers[ch].data();

            for (int i = 0; i < n; ++i)
                x[c][i] = pre[i] + routingFadeBuffer[(size_t) i] * (x[c][i] - pre[i]);
        }

        if (! (routing3 == inFeedback && slot3Loaded))
            feedbackDelays[ch]->writeBlock (n, x[c]);
    }

    // What the last channel left in the shared buffer primes the lines at the next prepare.
    vectorCopy (n, feedbackBuffers[(size_t) nIn - 1].data(), feedbackBuffer.data());

    // 7. Output stage.
    const bool limiterOn = settings.postLimiter;

    if (! preFilter)
        applyMainFilter (n, nIn, x, freq, 1.0f);

    for (int c = 0; c < nIn; ++c)
    {
        const auto ch = (size_t) c;

        float* samples = x[c];

        // "Post Limiter" is read once per sub-block, like every other switch.
        if (limiterOn)
            postLimiters[ch]->processBlock (n, samples, samples);

        applyGain (outputGainSmoothers[ch], n, samples);

        auto* dry = dryBuffers[ch].data();

        if (limiterOn)
            dryDelays[ch]->processBlock (n, dry, dry);

        auto wetShare = [] (float percent)
        {
            const float v = percent / 100.0f;
            return v < 0.001f ? 0.0f : v;
        };

        if (holdsStill (mixSmoothers[ch], n))
        {
            const float v = wetShare (mixSmoothers[ch].current);

            for (int i = 0; i < n; ++i)
                samples[i] = (1.0f - v) * dry[i] + v * samples[i];
        }
        else
        {
            auto mix = mixSmoothers[ch];

            for (int i = 0; i < n; ++i)
            {
                const float v = wetShare (mix.getNext());
                samples[i] = (1.0f - v) * dry[i] + v * samples[i];
            }

            mixSmoothers[ch] = mix;
        }
    }

    chainRunning = false;
}
