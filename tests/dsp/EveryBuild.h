#pragma once

#include "dsp/Lanes.h"

#include <gtest/gtest.h>

// Runs a check in the build that the dispatch picks on this processor, then again
// with the plain builds forced, so that the plain code is checked on any machine.
template <typename Check>
void inEveryBuild (Check&& check)
{
    {
        SCOPED_TRACE ("the build this processor picks");
        check();
    }

    {
        const Lanes::ScopedPlainPath plain;
        SCOPED_TRACE ("the plain build");
        check();
    }
}
