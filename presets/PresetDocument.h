#pragma once

#include "engine/PluginState.h"

#include <optional>
#include <string>

// A preset file's content: {"Data": <state>, "FileType": "PRESET", "Plugin": "Wobblecrank"}.

// The written form: one line without blanks, keys sorted, no line end at the end.
std::string presetDocumentText (const PluginState& state);

// The state of a document of this plug-in; nothing when the text is not JSON, not a
// preset, or a preset of another plug-in. A missing "Data" reads as null.
std::optional<PluginState> readPresetDocument (const std::string& text);

// What an import accepts: text that starts with "{" and parses to an object whose
// "FileType" is "PRESET". The plug-in name is left to the next scan.
bool isImportablePresetDocument (const std::string& text);

// Why the text is not a preset of this plug-in, in words for the user; empty when it is one.
std::string whyNotOurPreset (const std::string& text);
