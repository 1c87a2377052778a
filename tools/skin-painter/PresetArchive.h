#pragma once

#include <juce_core/juce_core.h>

// Packs every *.gmipreset of a folder, in byte order of the file names, into a ZIP
// of deflated entries at the archive's root. Fixed entry times keep the archive
// identical from build to build.
bool writePresetArchive (const juce::File& presetFolder, const juce::File& target);
