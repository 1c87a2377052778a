#include "dsp/grain/GranuleRun.h"

#include "dsp/grain/HannWindow.h"

namespace Grain
{
    // Four double divisions per instruction where the processor has them; each lane
    // divides and rounds exactly as the two-lane build does.
    LANES_WIDE void GranuleRun::renderCubicHannWide() const noexcept
    {
        render (CubicInterpolator(), HannWindow());
    }

    void GranuleRun::renderCubicHannPlain() const noexcept
    {
        render (CubicInterpolator(), HannWindow());
    }

    void GranuleRun::renderCubicHann() const noexcept
    {
        if (canRenderWide())
            renderCubicHannWide();
        else
            renderCubicHannPlain();
    }
}
