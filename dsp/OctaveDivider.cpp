#include "dsp/OctaveDivider.h"

OctaveDivider::OctaveDivider (float sampleRate)
    : offsetLifetime ((int) ((double) sampleRate / 5.0))
{
}
