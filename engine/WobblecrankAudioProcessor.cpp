/*
 * Builds the plugin's parameter set, turns it into a saved state record and back, and offers
 * whole-set randomise and reset actions. The constructor marks every slot for rebuild and seeds
 * the random engine. The cart name lists must hold their entries before createParameters hands
 * them to the select parameters. The destructor unregisters from the worker the constructor
 * registered with. Restores, randomising and resets each run their writes inside changeAsAWhole,
 * and a restore then resends every value to an LV2 host.
 */
#include "engine/WobblecrankAudioProcessor.h"

#include "dsp/RMSDetector.h"
#include "engine/CartSelectParameter.h"
#include "engine/MessageThread.h"
#include "ui/WobblecrankAudioProcessorEditor.h"

#include <cmath>

// Saved records store choice indices into these lists, so an entry's position, not its text, is
// what a saved state keeps.
const juce::StringArray WobblecrankAudioProcessor::filterTypeChoices { "Low Pass", "High Pass" };
const juce::StringArray WobblecrankAudioProcessor::sigFlowChoices { "Serial", "Mid/Side", "L/R", "Parallel" };
const juce::StringArray WobblecrankAudioProcessor::sigFlow2Choices { "Serial", "In Feedback", "Muted Bands", "Parallel" };
const juce::StringArray WobblecrankAudioProcessor::bandStateChoices { "Wet", "Mute", "Bypass" };

namespace
{
    // Every parameter ID carries version hint 0.
    juce::ParameterID pid (const juce::String& id) { return juce::ParameterID { id, 0 }; }

    juce::NormalisableRange<float> linearRange (float min, float max)
    {
        // Step 0.01 with skew 1.0 gives an evenly spaced range.
        return juce::NormalisableRange<float> (min, max, 0.01f, 1.0f);
    }
}

WobblecrankAudioProcessor::WobblecrankAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // Every slot starts marked as needing a rebuild, with loaded kind id 0.
    for (auto& flag : cartNeedsRebuild)
        flag.store (true);

    for (auto& id : loadedCartTypeIds)
        id.store (0);

    // Seeding from std::random_device gives each instance its own random sequence.
    randomEngine.seed (std::random_device {}());
    instanceStorage = std::make_shared<InstanceStorage>();

    MessageThread::noteIfCurrent();
    registerCartKinds();
    mapChoicesToKinds();
    // createParameters passes cartNamesWithoutEmpty and cartNamesWithEmpty to the select
    // parameters as their choice lists, so those lists need their entries before this call.
    createParameters();

    for (auto& detector : filterLevelDetectors)
        detector = std::make_shared<RMSDetector>();

    // Paired with the remove in the destructor, which runs only after latencyReports is closed.
    cartWorker->add (*this);
}

WobblecrankAudioProcessor::~WobblecrankAudioProcessor()
{
    // A host may destroy the instance on a thread of its own while the message thread
    // reports: no report may start from here on, and one under way must end first.
    latencyReports.close();
    cartWorker->remove (*this);
}

// Each created parameter is handed to addParameter, which in JUCE takes ownership; the member
// pointers and cartParams only refer to them.
void WobblecrankAudioProcessor::createParameters()
{
    auto addFloat = [this] (const juce::String& id, const juce::String& name, float min, float max, float def)
    {
        auto* p = new juce::AudioParameterFloat (pid (id), name, linearRange (min, max), def);
        addParameter (p);
        return p;
    };
    auto addChoice = [this] (const juce::String& id, const juce::String& name, const juce::StringArray& choices)
    {
        auto* p = new juce::AudioParameterChoice (pid (id), name, choices, 0);
        addParameter (p);
        return p;
    };
    auto addBool = [this] (const juce::String& id, const juce::String& name, bool def)
    {
        auto* p = new juce::AudioParameterBool (pid (id), name, def);
        addParameter (p);
        return p;
    };

    // IDs are what hosts store automation and sessions under, while names are display text;
    // several IDs differ from their names and must stay as written.
    mixParam = addFloat ("Mix", "Mix", 0.0f, 100.0f, 100.0f);
    inputGainParam = addFloat ("Input Gain", "Input Gain", -30.0f, 12.0f, 0.0f);
    outputGainParam = addFloat ("Output Gain", "Output Gain", -36.0f, 6.0f, 0.0f);
    preFilterParam = addBool ("PreFilter", "Pre-Filter", false);
    filterTypeParam = addChoice ("FilterType", "Filter Type", filterTypeChoices);
    freqParam = addFloat ("Freq", "Freq", 20.0f, 20000.0f, 20000.0f);
    feedbackParam = addFloat ("Cart3Feedback", "Feedback", -24.0f, 0.0f, -24.0f);
    feedbackTimeParam = addFloat ("Feedback Time", "Feedback Time", 0.0f, 60.0f, 1.0f);
    feedbackDriveParam = addFloat ("Feedback Drive", "Feedback Ruin", 0.0f, 100.0f, 0.0f);
    sigFlowParam = addChoice ("SigFlow", "Routing 1/2", sigFlowChoices);
    sigFlow2Param = addChoice ("SigFlow2", "Routing 3", sigFlow2Choices);
    sigFlowInvertParam = addBool ("SigFlowInvert", "Routing Invert", false);

    // k is the one-based slot label used in "c" IDs and names, while sIndex is the zero-based
    // suffix of band IDs. For s = 0 this gives select ID "c1", low band ID "Low Band Freq0" named
    // "c1-L Band Freq", and macro IDs "A1", "B1", "C1".
    for (int s = 0; s < numSlots; ++s)
    {
        const juce::String k (s + 1);
        const juce::String sIndex (s);
        const juce::String prefix = "c" + k;

        // Slot 0 gets the list without the empty entry, the others the list with it. The callback
        // passes the slot's own index to cartSelectionSet.
        auto* select = new CartSelectParameter (pid ("c" + k), "Cart " + k + " Select",
                                                s == 0 ? cartNamesWithoutEmpty : cartNamesWithEmpty,
                                                [this, s] { cartSelectionSet (s); });
        addParameter (select);
        // cartParams is laid out as macros at m*3+s, selects at 9+s, band states at 12+3*s+b, low
        // bands at 21+s and high bands at 24+s.
        cartParams[(size_t) (9 + s)] = select;
        cartParams[(size_t) (21 + s)] = addFloat ("Low Band Freq" + sIndex, prefix + "-L Band Freq", 75.0f, 385.0f, 151.0f);
        cartParams[(size_t) (24 + s)] = addFloat ("High Band Freq" + sIndex, prefix + "-H Band Freq", 400.0f, 10001.0f, 2000.0f);

        // For example, s = 1 and b = 2 land at index 17 with ID "Band12" and name "c2-Band 3
        // State".
        for (int b = 0; b < numBands; ++b)
            cartParams[(size_t) (12 + 3 * s + b)] = addChoice ("Band" + sIndex + juce::String (b),
                                                               prefix + "-Band " + juce::String (b + 1) + " State",
                                                               bandStateChoices);

        const char* macroLetters[] { "A", "B", "C" };

        for (int m = 0; m < 3; ++m)
        {
            const juce::String letter (macroLetters[m]);
            // Macros use the renameable type so the host asks them for their stored name; each
            // spans 0 to 100 with default 50. For example, macro B of slot s = 1 sits at
            // cartParams index 4.
            auto* p = new RenameableAudioParameterFloat (pid (letter + k), prefix + "- Param " + letter, 0.0f, 100.0f, 50.0f);
            addParameter (p);
            cartParams[(size_t) (m * 3 + s)] = p;
        }
    }

    postLimiterParam = addBool ("Post Limiter", "Post Limiter", true);

    // captureState does not record this value, so a restored state leaves it as it is.
    cartSoloParam = new juce::AudioParameterInt (pid ("Cart Solo"), "Cart Solo", 0, 3, 0);
    addParameter (cartSoloParam);
}

//==============================================================================
bool WobblecrankAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    if (in.isDisabled() || out.isDisabled())
        return false;

    // Only mono or stereo output is accepted, and the input must match it, so mono in with stereo
    // out is rejected.
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return in == out;
}

juce::AudioProcessorEditor* WobblecrankAudioProcessor::createEditor()
{
    MessageThread::noteIfCurrent();
    return new WobblecrankAudioProcessorEditor (*this);
}

//==============================================================================
PluginState WobblecrankAudioProcessor::captureState() const
{
    // Switches are stored as 1 or 0, and choices as their list index.
    PluginState s;
    s.mix = mixParam->get();
    s.inputGain = inputGainParam->get();
    s.outputGain = outputGainParam->get();
    s.freq = freqParam->get();
    s.sigFlow = sigFlowParam->getIndex();
    s.sigFlow2 = sigFlow2Param->getIndex();
    s.preFilter = preFilterParam->get() ? 1 : 0;
    s.filterType = filterTypeParam->getIndex();
    s.feedback = feedbackParam->get();
    s.feedbackTime = feedbackTimeParam->get();
    s.feedbackDrive = feedbackDriveParam->get();
    s.postLimiter = postLimiterParam->get() ? 1 : 0;
    s.sigFlowInvert = sigFlowInvertParam->get() ? 1 : 0;

    for (int k = 0; k < numSlots; ++k)
    {
        const auto i = (size_t) k;
        // The kind the slot's selection names: the loaded kind lags behind it until
        // audio runs, and saving that would lose the user's choice.
        s.cartTypeIds[i] = getCartTypeIdInSlot (k);
        s.paramA[i] = macroParam (k, 0)->get();
        s.paramB[i] = macroParam (k, 1)->get();
        s.paramC[i] = macroParam (k, 2)->get();
        s.lowBand[i] = lowBandParam (k)->get();
        s.highBand[i] = highBandParam (k)->get();

        // Band modes are flattened slot-major as k*3+b, matching the reading in applyState.
        for (int b = 0; b < numBands; ++b)
            s.bandModes[(size_t) (k * 3 + b)] = bandStateParam (k, b)->getIndex();
    }

    return s;
}

void WobblecrankAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // replaceAll makes the block hold exactly the record's bytes, dropping whatever it held
    // before.
    const auto bytes = captureState().toBytes();
    destData.replaceAll (bytes.data(), bytes.size());
}

void WobblecrankAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A negative size cannot be turned into a byte count.
    if (sizeInBytes < 0)
        return;

    // Fresh carts for every slot the state names a known kind for, made here.
    if (const auto state = PluginState::fromBytes (data, static_cast<std::size_t> (sizeInBytes)))
    {
        // A record that fromBytes rejects changes nothing and sends nothing to the host.
        changeAsAWhole ([this, &state] { applyState (*state); });
        announceValuesToLv2Host();
    }
}

// JUCE's LV2 wrapper sends the host a parameter's value only when it changes, so an
// LV2 host would show every value nobody changed (defaults, and whatever a restore
// left as it was) as 0. Its listener marks the values told here for sending with the
// next block; the value itself is not touched. Other formats' hosts ask for values.
void WobblecrankAudioProcessor::announceValuesToLv2Host()
{
    if (wrapperType != wrapperType_LV2)
        return;

    // Each parameter is resent with its current value, so the host learns all of them, not just
    // those the restore changed.
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

namespace
{
    // A NaN in a loaded record (a corrupt or foreign blob) has no value to clamp to;
    // assigned, it would make the chain's gains and filters NaN. It leaves the
    // parameter as it is, as an unknown cart kind leaves its slot.
    void assignUnlessNaN (juce::AudioParameterFloat& parameter, float value)
    {
        if (! std::isnan (value))
            parameter = value;
    }

    // A switch's assignment writes only when the reading changes, so a raw value that
    // already reads the same (0.2 for off) would stay: the record sets exactly 0 or 1.
    void assignExactly (juce::AudioParameterBool& parameter, bool on)
    {
        const float value = on ? 1.0f : 0.0f;
        // The base class's getValue reads the raw normalised value. A stored 0.2 differs from 0,
        // so setValueNotifyingHost(0) writes it, where the switch's own assignment would see "off"
        // and skip.
        juce::AudioProcessorParameter& asSeenByTheHost = parameter;

        if (asSeenByTheHost.getValue() != value)
            asSeenByTheHost.setValueNotifyingHost (value);
    }
}

void WobblecrankAudioProcessor::applyState (const PluginState& s)
{
    assignUnlessNaN (*mixParam, s.mix);
    assignUnlessNaN (*outputGainParam, s.outputGain);
    assignUnlessNaN (*inputGainParam, s.inputGain);
    assignUnlessNaN (*freqParam, s.freq);
    *sigFlowParam = s.sigFlow;
    *sigFlow2Param = s.sigFlow2;
    assignExactly (*preFilterParam, s.preFilter != 0);
    *filterTypeParam = s.filterType;
    assignUnlessNaN (*feedbackParam, s.feedback);
    assignUnlessNaN (*feedbackTimeParam, s.feedbackTime);
    assignUnlessNaN (*feedbackDriveParam, s.feedbackDrive);
    assignExactly (*postLimiterParam, s.postLimiter != 0);

    for (int k = 0; k < numSlots; ++k)
    {
        const auto i = (size_t) k;

        // A type id missing from cartIndexByType leaves the slot's selection and rebuild flag
        // untouched, while its macros and bands are still applied.
        if (const auto it = cartIndexByType.find (s.cartTypeIds[i]); it != cartIndexByType.end())
        {
            int index = it->second;

            // cartIndexByType indices count the list with the empty entry; slot 0's list lacks it,
            // so its indices above 0 move down one. For example, 3 becomes 2, while 0 stays 0.
            if (k == 0 && index > 0)
                --index;

            *selectParam (k) = index;
            // Marked only when a selection was written from the record.
            cartNeedsRebuild[i].store (true);
        }

        // The record's float fields skip NaN one by one, so a single bad field leaves only its own
        // parameter unchanged.
        assignUnlessNaN (*macroParam (k, 0), s.paramA[i]);
        assignUnlessNaN (*macroParam (k, 1), s.paramB[i]);
        assignUnlessNaN (*macroParam (k, 2), s.paramC[i]);
        assignUnlessNaN (*lowBandParam (k), s.lowBand[i]);
        assignUnlessNaN (*highBandParam (k), s.highBand[i]);

        for (int b = 0; b < numBands; ++b)
            *bandStateParam (k, b) = s.bandModes[(size_t) (k * 3 + b)];
    }

    assignExactly (*sigFlowInvertParam, s.sigFlowInvert != 0);
}

//==============================================================================
void WobblecrankAudioProcessor::randomiseChoice (juce::AudioParameterChoice& parameter)
{
    const float n = static_cast<float> (parameter.choices.size());
    const double u = std::generate_canonical<double, 53> (randomEngine);
    // u lies in [0, 1), and scaling by n − 0.01 keeps the product under n. With 4 choices, 3.99 ×
    // u floors to 0 through 3.
    const int index = static_cast<int> (std::floor (static_cast<double> (n - 0.01f) * u));

    // The gesture brackets the write so the host records it as one user change.
    parameter.beginChangeGesture();
    parameter = index;
    parameter.endChangeGesture();
}

namespace
{
    template <typename Parameter, typename Value>
    void setWithGesture (Parameter& parameter, Value value)
    {
        parameter.beginChangeGesture();
        parameter = value;
        parameter.endChangeGesture();
    }
}

void WobblecrankAudioProcessor::randomiseParameters()
{
    // Only routing, routing invert, macros, cart selections, band edges and band states are drawn;
    // mix, gains, filter, feedback, limiter and solo keep their values.
    changeAsAWhole ([this] {
        auto uniform = [this] { return std::generate_canonical<double, 53> (randomEngine); };
        // Draws uniformly between the parameter's range ends. For a low band of 75 to 385 with u =
        // 0.5, this gives 230.
        auto inRange = [&uniform] (juce::AudioParameterFloat& p)
        {
            const auto& range = p.getNormalisableRange();
            const double start = range.start, end = range.end;
            return static_cast<float> (start + (end - start) * uniform());
        };

        randomiseChoice (*sigFlowParam);
        randomiseChoice (*sigFlow2Param);
        setWithGesture (*sigFlowInvertParam, uniform() >= 0.5);

        // Taken once, so every slot draws from the same count of kinds.
        const int kinds = static_cast<int> (cartFactory.size());

        for (int s = 0; s < numSlots; ++s)
        {
            for (int m = 0; m < 3; ++m)
            {
                auto& macro = *macroParam (s, m);
                setWithGesture (macro, inRange (macro));
            }

            // Slot 0's list has one entry fewer, so its upper bound is kinds − 2 against kinds − 1
            // for the others. With kinds = 5, slot 0 draws 0 to 3 and the others 0 to 4.
            std::uniform_int_distribution<int> kind (0, (s == 0 ? kinds - 1 : kinds) - 1);
            setWithGesture (*selectParam (s), kind (randomEngine));

            setWithGesture (*lowBandParam (s), inRange (*lowBandParam (s)));
            setWithGesture (*highBandParam (s), inRange (*highBandParam (s)));

            for (int b = 0; b < numBands; ++b)
                randomiseChoice (*bandStateParam (s, b));
        }

        // Runs after the selections are drawn, so it sees the new third-slot kind. If that is id 0
        // and routing 3 landed on "In Feedback" (index 1), routing 3 falls back to "Serial".
        if (getCartTypeIdInSlot (2) == 0 && sigFlow2Param->getIndex() == 1)
            setWithGesture (*sigFlow2Param, 0);
    });
}

void WobblecrankAudioProcessor::resetAllToDefault()
{
    // The values repeat the defaults given in createParameters; postLimiterParam is not among them
    // and keeps its value.
    changeAsAWhole ([this] {
        setWithGesture (*mixParam, 100.0f);
        setWithGesture (*outputGainParam, 0.0f);
        setWithGesture (*inputGainParam, 0.0f);
        setWithGesture (*preFilterParam, false);
        setWithGesture (*filterTypeParam, 0);
        setWithGesture (*freqParam, 20000.0f);
        setWithGesture (*feedbackParam, -24.0f);
        setWithGesture (*feedbackTimeParam, 1.0f);
        setWithGesture (*feedbackDriveParam, 0.0f);
        setWithGesture (*cartSoloParam, 0);
        setWithGesture (*sigFlowParam, 0);
        setWithGesture (*sigFlow2Param, 0);
        setWithGesture (*sigFlowInvertParam, false);

        for (int s = 0; s < numSlots; ++s)
        {
            for (int m = 0; m < 3; ++m)
                setWithGesture (*macroParam (s, m), 50.0f);

            // Index 0 of each slot's own list, so slot 0 (list without the empty entry) and the
            // other slots may land on different entries.
            setWithGesture (*selectParam (s), 0);
            setWithGesture (*lowBandParam (s), 151.0f);
            setWithGesture (*highBandParam (s), 2000.0f);

            for (int b = 0; b < numBands; ++b)
                setWithGesture (*bandStateParam (s, b), 0);
        }
    });
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The JUCE wrapper calls this to create each instance, and the returned processor belongs to
    // the caller.
    return new WobblecrankAudioProcessor();
}
