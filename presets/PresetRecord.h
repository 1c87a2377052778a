#pragma once

#include "engine/PluginState.h"

#include <string>

// What the preset panel keeps of each listed preset file, keyed by its full path.
struct PresetRecord
{
    PluginState state;
    std::string path;
};
