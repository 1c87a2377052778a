// Every editor scans and installs presets under the Documents folder: this program's
// tests run with a throw-away home.

#include "presets/PresetTestSupport.h"

namespace
{
    [[maybe_unused]] auto* const throwAwayHome = ::testing::AddGlobalTestEnvironment (new PresetTestSupport::ThrowAwayHome());
}
