/*
 * Builds and checks the JSON text of a preset file. presetDocumentText writes the state under
 * "Data" beside the file-type and plug-in marks. readPresetDocument accepts only an object that
 * carries both marks. isImportablePresetDocument asks only for the file-type mark. whyNotOurPreset
 * runs the same checks one by one to name the first that fails.
 */
#include "presets/PresetDocument.h"

#include <nlohmann/json.hpp>

namespace
{
    using json = nlohmann::json;

    constexpr const char* presetFileType = "PRESET";
    constexpr const char* presetPluginName = "Wobblecrank";

    std::optional<json> parseObject (const std::string& text)
    {
        // The third argument turns exceptions off: text that is not JSON yields a discarded value
        // instead of throwing.
        auto doc = json::parse (text, nullptr, false);

        if (doc.is_discarded() || ! doc.is_object())
            return std::nullopt;

        return doc;
    }

    bool hasString (const json& doc, const char* key, const char* expected)
    {
        const auto it = doc.find (key);
        // A key that is present but holds a number or null fails here rather than making get_ref
        // throw.
        return it != doc.end() && it->is_string() && it->get_ref<const std::string&>() == expected;
    }
}

std::string presetDocumentText (const PluginState& state)
{
    json doc;
    doc["Data"] = state;
    doc["FileType"] = presetFileType;
    doc["Plugin"] = presetPluginName;
    return doc.dump();
}

std::optional<PluginState> readPresetDocument (const std::string& text)
{
    try
    {
        const auto doc = parseObject (text);

        if (! doc || ! hasString (*doc, "FileType", presetFileType) || ! hasString (*doc, "Plugin", presetPluginName))
            return std::nullopt;

        PluginState state;
        const auto data = doc->find ("Data");
        // from_json may throw on data of the wrong shape; the catch below turns that into nothing.
        from_json (data != doc->end() ? *data : json(), state);
        return state;
    }
    catch (...)
    {
        return std::nullopt;
    }
}

bool isImportablePresetDocument (const std::string& text)
{
    try
    {
        // A cheap refusal before parsing: text with a leading blank fails here even if it would
        // parse.
        if (text.empty() || text.front() != '{')
            return false;

        const auto doc = parseObject (text);
        return doc && hasString (*doc, "FileType", presetFileType);
    }
    catch (...)
    {
        return false;
    }
}

std::string whyNotOurPreset (const std::string& text)
{
    if (readPresetDocument (text).has_value())
        return {};

    try
    {
        const auto doc = parseObject (text);

        if (! doc || ! hasString (*doc, "FileType", presetFileType))
            return "it does not hold a preset";

        const auto plugin = doc->find ("Plugin");

        if (plugin == doc->end() || ! plugin->is_string())
            return "it does not say which plug-in it is for";

        // Both marks are checked before the name, so a file of another plug-in is only named once
        // it is known to be a preset.
        if (plugin->get_ref<const std::string&>() != presetPluginName)
            return "it is a preset of another plug-in, \"" + plugin->get_ref<const std::string&>() + "\"";

        // The marks are right but readPresetDocument still failed, so the "Data" part could not be
        // converted.
        return "its settings could not be read";
    }
    catch (...)
    {
        return "it does not hold a preset";
    }
}
