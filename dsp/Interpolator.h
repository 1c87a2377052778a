#pragma once

// Reads a float buffer at fractional positions, treating it as circular.
class Interpolator
{
public:
    virtual ~Interpolator() = default;

    virtual float read (unsigned size, double position, const float* data) const noexcept = 0;

    // out[k] = read (size, k + start, data).
    virtual void readBlock (unsigned size, double start, const float* data, unsigned count, float* out) const noexcept = 0;

    // How many samples after the integer position a read touches.
    virtual int getSamplesNeededAfter() const noexcept = 0;
};
