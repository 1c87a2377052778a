#include "FuzzSupport.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace FuzzSupport
{
    void initialiseJuce()
    {
        // Kept until exit, like the plug-in's host keeps it.
        static juce::ScopedJuceInitialiser_GUI initialiser;
    }
}
