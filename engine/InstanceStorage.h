#pragma once

#include "util/WatchedFile.h"

#include <memory>

// Per-instance record shared with the editor, so that dropped documents and the
// help panel's visibility survive closing and reopening the editor.
struct InstanceStorage
{
    std::unique_ptr<WatchedFile> layoutFile;
    std::unique_ptr<WatchedFile> helpFile;
    bool helpShown = false;
};
