#pragma once

// Vectors whose lanes carry separate channels (or filters) through the same
// arithmetic. Lane by lane the results equal the scalar code: the build has no
// fast-math and no contraction, and each operation is IEEE in every lane.
namespace Lanes
{
    using Float2 = float __attribute__ ((vector_size (8)));
    using Float4 = float __attribute__ ((vector_size (16)));
    using Double2 = double __attribute__ ((vector_size (16)));

    // Conversions go through whole vectors: GCC 12's SLP pass has been seen to drop
    // a float rounding written lane by lane.
    inline Float2 toFloat (Double2 v) noexcept   { return __builtin_convertvector (v, Float2); }
    inline Double2 toDouble (Float2 v) noexcept  { return __builtin_convertvector (v, Double2); }

    // Values this close to 0 become +0, as the filters' scalar flushTiny does.
    inline Double2 flushTiny (Double2 s) noexcept
    {
        const auto tiny = (s > -1.0e-240) & (s < 1.0e-240);
        return tiny ? Double2 {} : s;
    }
}
