#pragma once

// What every fuzz target shares: JUCE initialised once for the whole run.
namespace FuzzSupport
{
    void initialiseJuce();
}
