// What an LV2 host learns of the parameters' values: an LV2 host of our own on lilv,
// which loads the built bundle as a DAW does and reads every patch:Set the plug-in
// writes to its notify port. JUCE's LV2 hosting is not used: it is built on the same
// wrapper code and misses the same messages.

#include <gtest/gtest.h>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr uint32_t blockSize = 256;
    constexpr size_t atomCapacity = 64 * 1024;

    //==============================================================================
    // The 41 parameters by ID with their defaults: the values a host must show before
    // anything has been changed.
    struct Parameter
    {
        std::string id;
        float defaultValue;
    };

    std::vector<Parameter> allParameters()
    {
        std::vector<Parameter> result {
            { "Mix", 100.0f }, { "Input Gain", 0.0f }, { "Output Gain", 0.0f }, { "PreFilter", 0.0f },
            { "FilterType", 0.0f }, { "Freq", 20000.0f }, { "Cart3Feedback", -24.0f }, { "Feedback Time", 1.0f },
            { "Feedback Drive", 0.0f }, { "SigFlow", 0.0f }, { "SigFlow2", 0.0f }, { "SigFlowInvert", 0.0f }
        };

        for (int s = 0; s < 3; ++s)
        {
            const auto k = std::to_string (s + 1), index = std::to_string (s);
            result.push_back ({ "c" + k, 0.0f });
            result.push_back ({ "Low Band Freq" + index, 151.0f });
            result.push_back ({ "High Band Freq" + index, 2000.0f });

            for (int b = 0; b < 3; ++b)
                result.push_back ({ "Band" + index + std::to_string (b), 0.0f });

            for (const char* letter : { "A", "B", "C" })
                result.push_back ({ letter + k, 50.0f });
        }

        result.push_back ({ "Post Limiter", 1.0f });
        result.push_back ({ "Cart Solo", 0.0f });
        return result;
    }

    // The wrapper names a parameter by the plug-in's URI and its ID, escaped for Turtle.
    std::string parameterUri (const std::string& id)
    {
        std::string escaped;

        for (char c : id)
            escaped += c == ' ' ? std::string ("_20") : std::string (1, c);

        return std::string (WOBBLE_LV2URI) + ":" + escaped;
    }

    //==============================================================================
    class UridMap
    {
    public:
        UridMap()
        {
            map.handle = this;
            map.map = [] (LV2_URID_Map_Handle handle, const char* uri)
            {
                return static_cast<UridMap*> (handle)->uridOf (uri);
            };
            unmap.handle = this;
            unmap.unmap = [] (LV2_URID_Unmap_Handle handle, LV2_URID urid)
            {
                return static_cast<UridMap*> (handle)->uriOf (urid);
            };
        }

        LV2_URID uridOf (const char* uri)
        {
            const std::lock_guard<std::mutex> hold (lock);

            for (size_t i = 0; i < uris.size(); ++i)
                if (*uris[i] == uri)
                    return (LV2_URID) (i + 1);

            uris.push_back (std::make_unique<std::string> (uri));
            return (LV2_URID) uris.size();
        }

        const char* uriOf (LV2_URID urid)
        {
            const std::lock_guard<std::mutex> hold (lock);
            return urid >= 1 && urid <= uris.size() ? uris[urid - 1]->c_str() : nullptr;
        }

        LV2_URID_Map map {};
        LV2_URID_Unmap unmap {};

    private:
        std::mutex lock;
        std::vector<std::unique_ptr<std::string>> uris;
    };

    struct NodeDeleter
    {
        void operator() (LilvNode* node) const { lilv_node_free (node); }
    };
    using Node = std::unique_ptr<LilvNode, NodeDeleter>;

    //==============================================================================
    // The built bundle in a lilv world of its own.
    class Bundle
    {
    public:
        Bundle()
        {
            std::string path = WOBBLE_LV2_PATH;

            if (path.back() != '/')
                path += '/';

            const Node bundleUri { lilv_new_file_uri (world, nullptr, path.c_str()) };
            lilv_world_load_bundle (world, bundleUri.get());

            const Node pluginUri { lilv_new_uri (world, WOBBLE_LV2URI) };
            plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri.get());
        }

        ~Bundle() { lilv_world_free (world); }

        LilvWorld* const world = lilv_world_new();
        const LilvPlugin* plugin = nullptr;
        UridMap urids;
    };

    // One instance with every port connected, run block by block as a host's audio
    // thread runs it; it keeps the latest value the plug-in reported per parameter.
    class Instance
    {
    public:
        explicit Instance (Bundle& b) : bundle (b)
        {
            options[0] = { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__maxBlockLength),
                           sizeof (int32_t), urid (LV2_ATOM__Int), &maxBlock };
            options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

            instance = lilv_plugin_instantiate (bundle.plugin, sampleRate, features);

            if (instance == nullptr)
                return;

            const Node audioPort { lilv_new_uri (bundle.world, LV2_CORE__AudioPort) };
            const Node atomPort { lilv_new_uri (bundle.world, LV2_ATOM__AtomPort) };
            const Node controlPort { lilv_new_uri (bundle.world, LV2_CORE__ControlPort) };
            const Node inputPort { lilv_new_uri (bundle.world, LV2_CORE__InputPort) };

            const uint32_t numPorts = lilv_plugin_get_num_ports (bundle.plugin);
            audio.resize (numPorts);
            controls.resize (numPorts, 0.0f);

            for (uint32_t i = 0; i < numPorts; ++i)
            {
                const auto* port = lilv_plugin_get_port_by_index (bundle.plugin, i);
                const bool input = lilv_port_is_a (bundle.plugin, port, inputPort.get());

                if (lilv_port_is_a (bundle.plugin, port, audioPort.get()))
                {
                    audio[i].assign (blockSize, 0.0f);
                    lilv_instance_connect_port (instance, i, audio[i].data());
                }
                else if (lilv_port_is_a (bundle.plugin, port, atomPort.get()))
                {
                    lilv_instance_connect_port (instance, i, input ? sequenceIn.data() : sequenceOut.data());
                }
                else if (lilv_port_is_a (bundle.plugin, port, controlPort.get()))
                {
                    LilvNode* defaultValue = nullptr;
                    lilv_port_get_range (bundle.plugin, port, &defaultValue, nullptr, nullptr);
                    controls[i] = defaultValue != nullptr ? lilv_node_as_float (defaultValue) : 0.0f;
                    lilv_node_free (defaultValue);
                    lilv_instance_connect_port (instance, i, &controls[i]);
                }
            }

            lilv_instance_activate (instance);
            clearInput();
        }

        ~Instance()
        {
            if (instance != nullptr)
            {
                lilv_instance_deactivate (instance);
                lilv_instance_free (instance);
            }
        }

        bool isValid() const { return instance != nullptr; }

        // Sent with the next block, as a host sends a control's new value.
        void setParameter (const std::string& id, float value)
        {
            lv2_atom_forge_frame_time (&inForge, 0);
            LV2_Atom_Forge_Frame frame;
            lv2_atom_forge_object (&inForge, &frame, 0, urid (LV2_PATCH__Set));
            lv2_atom_forge_key (&inForge, urid (LV2_PATCH__property));
            lv2_atom_forge_urid (&inForge, urid (parameterUri (id).c_str()));
            lv2_atom_forge_key (&inForge, urid (LV2_PATCH__value));
            lv2_atom_forge_float (&inForge, value);
            lv2_atom_forge_pop (&inForge, &frame);
        }

        // Runs one block and takes in what the plug-in wrote to its notify port.
        void run()
        {
            auto* out = reinterpret_cast<LV2_Atom_Sequence*> (sequenceOut.data());
            out->atom.type = urid (LV2_ATOM__Chunk);
            out->atom.size = (uint32_t) (atomCapacity - sizeof (LV2_Atom));

            lilv_instance_run (instance, blockSize);
            clearInput();

            if (out->atom.type != urid (LV2_ATOM__Sequence))
                return;

            LV2_ATOM_SEQUENCE_FOREACH (out, event)
            {
                const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

                if (! lv2_atom_forge_is_object_type (&inForge, event->body.type)
                    || object->body.otype != urid (LV2_PATCH__Set))
                    continue;

                const LV2_Atom* property = nullptr;
                const LV2_Atom* value = nullptr;
                lv2_atom_object_get (object, urid (LV2_PATCH__property), &property,
                                     urid (LV2_PATCH__value), &value, 0);

                if (property != nullptr && property->type == urid (LV2_ATOM__URID)
                    && value != nullptr && value->type == urid (LV2_ATOM__Float))
                {
                    const char* uri = bundle.urids.uriOf (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
                    reported[uri != nullptr ? uri : ""] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
                }
            }
        }

        // The parameters' values as this host saw them last, by parameter URI.
        std::map<std::string, float> reported;

        LilvInstance* instance = nullptr;

    private:
        LV2_URID urid (const char* uri) { return bundle.urids.uridOf (uri); }

        void clearInput()
        {
            lv2_atom_forge_init (&inForge, &bundle.urids.map);
            lv2_atom_forge_set_buffer (&inForge, reinterpret_cast<uint8_t*> (sequenceIn.data()), atomCapacity);
            // The frame stays open: events forged later extend the sequence.
            lv2_atom_forge_sequence_head (&inForge, &inSequence, 0);
        }

        Bundle& bundle;
        int32_t maxBlock = (int32_t) blockSize;
        LV2_Options_Option options[2] {};
        LV2_Feature mapFeature { LV2_URID__map, &bundle.urids.map };
        LV2_Feature unmapFeature { LV2_URID__unmap, &bundle.urids.unmap };
        LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
        LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* features[5] { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

        // 8-byte aligned, as atoms must be.
        std::vector<uint64_t> sequenceIn = std::vector<uint64_t> (atomCapacity / 8);
        std::vector<uint64_t> sequenceOut = std::vector<uint64_t> (atomCapacity / 8);

        LV2_Atom_Forge inForge {};
        LV2_Atom_Forge_Frame inSequence {};
        std::vector<std::vector<float>> audio;
        std::vector<float> controls;
    };

    // A few blocks, as a host runs them before it draws its controls.
    void runBlocks (Instance& instance, int count = 4)
    {
        for (int i = 0; i < count; ++i)
            instance.run();
    }

    // Every parameter reported, each with the value given for it.
    void expectReported (const Instance& instance, const std::map<std::string, float>& expected)
    {
        EXPECT_EQ (instance.reported.size(), expected.size());

        for (const auto& [id, value] : expected)
        {
            const auto it = instance.reported.find (parameterUri (id));

            if (it == instance.reported.end())
                ADD_FAILURE() << "the host never learns the value of \"" << id << "\"";
            else
                EXPECT_NEAR (it->second, value, std::abs (value) * 1.0e-6f + 1.0e-4f) << id;
        }
    }

    std::map<std::string, float> defaults()
    {
        std::map<std::string, float> result;

        for (const auto& p : allParameters())
            result[p.id] = p.defaultValue;

        return result;
    }

    // Values a user set, far from the defaults, on every other parameter; the rest stay
    // at their defaults, so that a restore changes some values and leaves others.
    std::map<std::string, float> userValues()
    {
        const std::map<std::string, float> changed {
            { "Mix", 37.0f }, { "Output Gain", -7.5f }, { "FilterType", 1.0f }, { "Cart3Feedback", -12.25f },
            { "Feedback Drive", 64.0f }, { "SigFlow2", 3.0f }, { "c1", 5.0f }, { "High Band Freq0", 3500.0f },
            { "Band01", 2.0f }, { "A1", 12.5f }, { "C1", 81.0f }, { "Low Band Freq1", 222.0f }, { "Band10", 1.0f },
            { "Band12", 2.0f }, { "B2", 9.0f }, { "c3", 3.0f }, { "High Band Freq2", 8000.0f }, { "Band21", 1.0f },
            { "A3", 99.0f }, { "C3", 1.0f }, { "Post Limiter", 0.0f }
        };

        auto result = defaults();

        for (const auto& [id, value] : changed)
            result[id] = value;

        return result;
    }

    // A host's saved session: the state taken through the state interface, written out
    // as text and read back.
    struct StateDeleter
    {
        void operator() (LilvState* state) const { lilv_state_free (state); }
    };
    using State = std::unique_ptr<LilvState, StateDeleter>;

    State saveAndReadBack (Bundle& bundle, Instance& instance)
    {
        State saved { lilv_state_new_from_instance (bundle.plugin, instance.instance, &bundle.urids.map,
                                                    nullptr, nullptr, nullptr, nullptr,
                                                    [] (const char*, void*, uint32_t* size, uint32_t* type) -> const void*
                                                    {
                                                        *size = 0;
                                                        *type = 0;
                                                        return nullptr;
                                                    },
                                                    nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr) };

        if (saved == nullptr)
            return nullptr;

        const std::string uri = "urn:wobblecrank:test-session";
        char* text = lilv_state_to_string (bundle.world, &bundle.urids.map, &bundle.urids.unmap,
                                           saved.get(), uri.c_str(), nullptr);

        if (text == nullptr)
            return nullptr;

        State readBack { lilv_state_new_from_string (bundle.world, &bundle.urids.map, text) };
        lilv_free (text);
        return readBack;
    }

    void restore (const State& state, Instance& instance)
    {
        lilv_state_restore (state.get(), instance.instance, nullptr, nullptr, 0, nullptr);
    }
}

//==============================================================================
TEST (Lv2Values, AHostLearnsEveryDefaultRightAfterInstantiation)
{
    Bundle bundle;
    ASSERT_NE (bundle.plugin, nullptr) << "no plug-in " << WOBBLE_LV2URI << " in " << WOBBLE_LV2_PATH;

    // The host knows the parameters from the bundle's description.
    const Node writable { lilv_new_uri (bundle.world, LV2_PATCH__writable) };
    LilvNodes* declared = lilv_plugin_get_value (bundle.plugin, writable.get());
    ASSERT_EQ (lilv_nodes_size (declared), 41u);

    for (const auto& p : allParameters())
    {
        const Node uri { lilv_new_uri (bundle.world, parameterUri (p.id).c_str()) };
        EXPECT_TRUE (lilv_nodes_contains (declared, uri.get())) << p.id;
    }

    lilv_nodes_free (declared);

    Instance instance (bundle);
    ASSERT_TRUE (instance.isValid());
    runBlocks (instance);
    expectReported (instance, defaults());
}

// A saved state restored through the state interface: the host learns every value of
// that state, those the restore changed and those it left as they were. "Cart Solo" is
// no part of a state and keeps the value it had.
TEST (Lv2Values, AHostLearnsEveryValueOfARestoredState)
{
    Bundle bundle;
    ASSERT_NE (bundle.plugin, nullptr);

    State session;
    {
        Instance saving (bundle);
        ASSERT_TRUE (saving.isValid());

        for (const auto& [id, value] : userValues())
            if (defaults().at (id) != value)
                saving.setParameter (id, value);

        runBlocks (saving);
        session = saveAndReadBack (bundle, saving);
        ASSERT_NE (session, nullptr);
    }

    struct Case
    {
        const char* what;
        bool runBeforeRestore;   // else restored before its first block, as a reopened session is
        float cartSolo;
    };

    for (const auto& c : { Case { "a running instance", true, 2.0f }, Case { "a reopened session", false, 0.0f } })
    {
        SCOPED_TRACE (c.what);
        Instance instance (bundle);
        ASSERT_TRUE (instance.isValid());

        if (c.runBeforeRestore)
        {
            instance.setParameter ("Cart Solo", c.cartSolo);
            runBlocks (instance);
            instance.reported.clear();
        }

        restore (session, instance);
        runBlocks (instance);

        auto expected = userValues();
        expected["Cart Solo"] = c.cartSolo;
        expectReported (instance, expected);
    }
}
