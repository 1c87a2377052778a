#pragma once

#include "CartArt.h"

// The main window's pictures (background, knobs, buttons, overlays, help box)
// and the preset panel's.
namespace Skin
{
    void paintWindowImages (const ImageWriter& write);
    void paintPresetPanelImages (const ImageWriter& write);
}
