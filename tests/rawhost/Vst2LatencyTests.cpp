// What a VST2 host hears of the plug-in's latency: a host of our own that loads the
// built binary, speaks the VST 2.4 ABI itself and records every call the plug-in makes
// to it. JUCE's VST2 hosting is not used: it is built on the same free header as the
// plug-in and shares its opcode numbers, right or wrong.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{
    // The VST 2.4 ABI, as much of it as this host uses.
    namespace vst
    {
        struct AEffect;

        using HostCallback = intptr_t (*) (AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
        using Dispatcher = intptr_t (*) (AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
        using Process = void (*) (AEffect*, float** inputs, float** outputs, int32_t frames);
        using SetParameter = void (*) (AEffect*, int32_t index, float value);
        using GetParameter = float (*) (AEffect*, int32_t index);

        struct AEffect
        {
            int32_t magic;
            Dispatcher dispatcher;
            Process process;
            SetParameter setParameter;
            GetParameter getParameter;
            int32_t numPrograms, numParams, numInputs, numOutputs;
            int32_t flags;
            intptr_t reserved1, reserved2;
            int32_t initialDelay;
            int32_t realQualities, offQualities;
            float ioRatio;
            void* object;
            void* user;
            int32_t uniqueId, version;
            Process processReplacing;
            void (*processDoubleReplacing) (AEffect*, double**, double**, int32_t);
            char future[56];
        };

        constexpr int32_t effectMagic = 0x56737450;   // 'VstP'

        // The host's opcodes; 49 is the highest the ABI has.
        constexpr int32_t audioMasterAutomate = 0, audioMasterVersion = 1, audioMasterIOChanged = 13,
                          audioMasterGetSampleRate = 16, audioMasterGetBlockSize = 17, highestHostOpcode = 49;

        // The plug-in's opcodes.
        constexpr int32_t effOpen = 0, effClose = 1, effGetParamName = 8, effSetSampleRate = 10,
                          effSetBlockSize = 11, effMainsChanged = 12, effGetChunk = 23, effSetChunk = 24,
                          effStartProcess = 71, effStopProcess = 72;
    }

    constexpr float sampleRate = 48000.0f;
    constexpr int32_t blockSize = 256;
    constexpr int32_t postLimiterIndex = 39;
    constexpr int lookahead = 48;   // 1 ms at 48 kHz

    using Clock = std::chrono::steady_clock;

    // Every call the plug-in makes to the host, from whichever thread it comes.
    struct HostCalls
    {
        struct Call
        {
            int32_t opcode;
            int32_t initialDelay;   // as the host reads it right then
        };

        std::mutex lock;
        std::condition_variable arrived;
        std::vector<Call> calls;

        int count (int32_t opcode)
        {
            const std::lock_guard<std::mutex> hold (lock);
            int n = 0;

            for (const auto& call : calls)
                n += call.opcode == opcode ? 1 : 0;

            return n;
        }
    };

    HostCalls hostCalls;

    intptr_t hostCallback (vst::AEffect* effect, int32_t opcode, int32_t, intptr_t, void*, float)
    {
        {
            const std::lock_guard<std::mutex> hold (hostCalls.lock);
            hostCalls.calls.push_back ({ opcode, effect != nullptr ? effect->initialDelay : -1 });
        }

        hostCalls.arrived.notify_all();

        switch (opcode)
        {
            case vst::audioMasterVersion:       return 2400;
            case vst::audioMasterGetSampleRate: return (intptr_t) sampleRate;
            case vst::audioMasterGetBlockSize:  return blockSize;
            default:                            return 0;
        }
    }

    // The built plug-in, opened and driven as a host drives it.
    class Plugin
    {
    public:
        Plugin()
        {
            library = dlopen (WOBBLE_VST2_PATH, RTLD_NOW | RTLD_LOCAL);

            if (library == nullptr)
                return;

            using Entry = vst::AEffect* (*) (vst::HostCallback);
            auto* entry = reinterpret_cast<Entry> (dlsym (library, "VSTPluginMain"));
            effect = entry != nullptr ? entry (hostCallback) : nullptr;

            if (effect == nullptr || effect->magic != vst::effectMagic)
            {
                effect = nullptr;
                return;
            }

            dispatch (vst::effOpen);
            dispatch (vst::effSetSampleRate, 0, 0, nullptr, sampleRate);
            dispatch (vst::effSetBlockSize, 0, blockSize);
        }

        ~Plugin()
        {
            if (effect != nullptr)
            {
                suspend();
                dispatch (vst::effClose);
            }

            if (library != nullptr)
                dlclose (library);
        }

        intptr_t dispatch (int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
        {
            return effect->dispatcher (effect, opcode, index, value, ptr, opt);
        }

        void resume()
        {
            dispatch (vst::effMainsChanged, 0, 1);
            dispatch (vst::effStartProcess);
            running = true;
        }

        void suspend()
        {
            if (! running)
                return;

            dispatch (vst::effStopProcess);
            dispatch (vst::effMainsChanged, 0, 0);
            running = false;
        }

        void runBlock()
        {
            for (auto& channel : buffers)
                for (auto& sample : channel)
                    sample = 0.25f;

            float* inputs[] { buffers[0].data(), buffers[1].data() };
            float* outputs[] { buffers[2].data(), buffers[3].data() };
            effect->processReplacing (effect, inputs, outputs, blockSize);
        }

        void* library = nullptr;
        vst::AEffect* effect = nullptr;

    private:
        bool running = false;
        std::vector<std::vector<float>> buffers = std::vector<std::vector<float>> (4, std::vector<float> ((size_t) blockSize));
    };

    // Audio runs, as in a host, until the plug-in has called the host with the opcode
    // more often than before (on its own message thread), or a generous bound passes.
    // Returns the initial delay the host read at that call, or -1.
    int awaitCall (Plugin& plugin, int32_t opcode, int before, bool runAudio)
    {
        const auto end = Clock::now() + std::chrono::seconds (30);

        while (Clock::now() < end)
        {
            if (runAudio)
                plugin.runBlock();

            std::unique_lock<std::mutex> hold (hostCalls.lock);
            int seen = 0;

            for (const auto& call : hostCalls.calls)
                if (call.opcode == opcode && ++seen > before)
                    return call.initialDelay;

            hostCalls.arrived.wait_for (hold, std::chrono::milliseconds (5));
        }

        return -1;
    }
}

// Each change of the latency, whether a switch of "Post Limiter" while audio runs or a
// resume in the other state, reaches the host as "IO changed" (13), when the plug-in's
// initial delay already holds the new latency.
TEST (Vst2Latency, TheHostHearsOfEveryLatencyChangeAsIOChanged)
{
    Plugin plugin;
    ASSERT_NE (plugin.library, nullptr) << dlerror();
    ASSERT_NE (plugin.effect, nullptr);
    ASSERT_GT (plugin.effect->numParams, postLimiterIndex);

    char name[64] {};
    plugin.dispatch (vst::effGetParamName, postLimiterIndex, 0, name);
    ASSERT_EQ (std::string (name).rfind ("Post", 0), 0u) << name;

    struct Step
    {
        const char* what;
        float limiter;
        bool whileSuspended;
        int latency;
    };

    const Step steps[] {
        { "first resume, limiter on", 1.0f, true, lookahead },
        { "limiter off while audio runs", 0.0f, false, 0 },
        { "limiter on while audio runs", 1.0f, false, lookahead },
        { "limiter off while audio runs", 0.0f, false, 0 },
        { "limiter on while suspended, then resumed", 1.0f, true, lookahead },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        const int before = hostCalls.count (vst::audioMasterIOChanged);

        if (step.whileSuspended)
        {
            plugin.suspend();
            plugin.effect->setParameter (plugin.effect, postLimiterIndex, step.limiter);
            plugin.resume();
        }
        else
        {
            plugin.effect->setParameter (plugin.effect, postLimiterIndex, step.limiter);
        }

        EXPECT_EQ (awaitCall (plugin, vst::audioMasterIOChanged, before, true), step.latency);
        EXPECT_EQ (plugin.effect->initialDelay, step.latency);
        EXPECT_EQ (hostCalls.count (vst::audioMasterIOChanged), before + 1);
    }

    // Every call the host heard carries a number of the ABI: none of the header's
    // stand-ins for opcodes it does not know ("update display" would be 42).
    const std::lock_guard<std::mutex> hold (hostCalls.lock);

    for (const auto& call : hostCalls.calls)
        EXPECT_TRUE (call.opcode >= 0 && call.opcode <= vst::highestHostOpcode) << "opcode " << call.opcode;
}

// Resuming and loading the plug-in's own state change no value: the host hears of no
// edit, so nothing marks its project as changed.
TEST (Vst2Latency, ResumingAndLoadingAnUnchangedStateReportNoEdit)
{
    Plugin plugin;
    ASSERT_NE (plugin.effect, nullptr);
    const int before = hostCalls.count (vst::audioMasterAutomate);

    plugin.resume();
    plugin.runBlock();

    void* chunk = nullptr;
    const auto size = plugin.dispatch (vst::effGetChunk, 0, 0, &chunk);
    ASSERT_GT (size, 0);
    ASSERT_NE (chunk, nullptr);
    const std::vector<char> state ((const char*) chunk, (const char*) chunk + size);
    plugin.dispatch (vst::effSetChunk, 0, (intptr_t) state.size(), const_cast<char*> (state.data()));
    plugin.runBlock();

    EXPECT_EQ (hostCalls.count (vst::audioMasterAutomate), before);
}
