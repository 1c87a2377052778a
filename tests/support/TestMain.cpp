// GoogleTest entry point for every unit-test program: one JUCE GUI initialiser
// per process, and X errors of a bare Xvfb (no window manager) made harmless.

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#if JUCE_LINUX
 #include <X11/Xlib.h>
#endif

namespace
{
#if JUCE_LINUX
    int ignoreXErrors (Display*, XErrorEvent*) { return 0; }
#endif

    class JuceEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override { initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        void TearDown() override { initialiser.reset(); }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
    };
}

int main (int argc, char** argv)
{
#if JUCE_LINUX
    XInitThreads();
    XSetErrorHandler (ignoreXErrors);
#endif

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    return RUN_ALL_TESTS();
}
