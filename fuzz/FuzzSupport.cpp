#include "FuzzSupport.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace FuzzSupport
{
    void initialiseJuce()
    {
        // Never shut down: the targets keep JUCE objects (a processor, a layout with
        // its timer) in statics until the process ends, and JUCE must outlive them.
        static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused (initialiser);
    }
}
