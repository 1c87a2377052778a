// Any text as the JSON form of the state, as a preset file's "Data" member holds it:
// reading never throws, and a record read back from its own JSON is unchanged.

#include "FuzzSupport.h"

#include "engine/PluginState.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto j = nlohmann::json::parse (data, data + size, nullptr, false);

    if (j.is_discarded())
        return 0;

    PluginState state;
    from_json (j, state);

    nlohmann::json written;
    to_json (written, state);

    // JSON has no infinity (a huge number reads as one): it is written as null, which
    // reads back as "keep the field". Every finite record comes back exactly.
    if (written.dump().find ("null") != std::string::npos)
        return 0;

    PluginState again;
    from_json (written, again);

    if (again != state)
        std::abort();

    return 0;
}
