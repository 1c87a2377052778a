// Every editor scans and installs presets under the Documents folder: no test of this
// program may reach the real one, so HOME points at a throw-away folder for the run.

#include "presets/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    class ThrowAwayHome : public ::testing::Environment
    {
    public:
        void SetUp() override    { home = std::make_unique<PresetTestSupport::TemporaryHome>(); }
        void TearDown() override { home.reset(); }

    private:
        std::unique_ptr<PresetTestSupport::TemporaryHome> home;
    };

    [[maybe_unused]] auto* const throwAwayHome = ::testing::AddGlobalTestEnvironment (new ThrowAwayHome());
}
