#pragma once

// A grain envelope over the phase 0..1.
class Window
{
public:
    virtual ~Window() = default;
    virtual float value (float x) const noexcept = 0;
};
