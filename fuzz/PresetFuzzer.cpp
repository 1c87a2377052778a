// Any text as a preset file: the reader takes what is a preset of this plug-in,
// refuses the rest, and never throws or crashes.

#include "FuzzSupport.h"

#include "presets/PresetDocument.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string text (reinterpret_cast<const char*> (data), size);
    const auto state = readPresetDocument (text);
    isImportablePresetDocument (text);

    // What was read writes back as a document that reads as the same record.
    if (state && presetDocumentText (*state).find ("null") == std::string::npos)
        if (readPresetDocument (presetDocumentText (*state)) != state)
            std::abort();

    return 0;
}
