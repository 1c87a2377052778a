#pragma once

inline float lerp (float a, float b, float t) noexcept
{
    return (b - a) * t + a;
}

// Four-point cubic between y1 (t = 0) and y2 (t = 1), y0 and y3 their outer
// neighbours. Not Catmull-Rom: its slope at the ends is twice as steep, so even
// a straight line is only met at t = 0, 0.5 and 1.
inline float cubicInterpolate (float y0, float y1, float y2, float y3, float t) noexcept
{
    const float p = ((y3 - y2) - y0) + y1;
    const float t2 = t * t;
    return (y0 - y1 - p) * t2 + p * t * t2 + (y2 - y0) * t + y1;
}
