#pragma once

// Vectors whose lanes carry separate channels (or filters) through the same
// arithmetic. Lane by lane the results equal the scalar code: the build has no
// fast-math and no contraction, and each operation is IEEE in every lane.
// The build for many registers, and the kernel parts that must be inlined into it.
#define LANES_MANY_REGISTERS __attribute__ ((target ("avx512f,avx512vl")))
// The build for 256-bit vectors: twice the lanes per operation (four double divisions at once).
#define LANES_WIDE __attribute__ ((target ("avx2")))
#define LANES_INLINE __attribute__ ((always_inline)) inline

#include <atomic>

// Before a loop whose arrays never overlap, so that the compiler vectorises it without checks.
#if defined (__clang__)
 #define LANES_NO_OVERLAP _Pragma ("clang loop vectorize(assume_safety)")
#else
 #define LANES_NO_OVERLAP _Pragma ("GCC ivdep")
#endif

namespace Lanes
{
    using Float2 = float __attribute__ ((vector_size (8)));
    using Float4 = float __attribute__ ((vector_size (16)));
    using Int4 = int __attribute__ ((vector_size (16)));
    using Double2 = double __attribute__ ((vector_size (16)));
    using Double4 = double __attribute__ ((vector_size (32)));
    using Float8 = float __attribute__ ((vector_size (32)));

    // Conversions go through whole vectors: GCC 12's SLP pass has been seen to drop
    // a float rounding written lane by lane.
    inline Float2 toFloat (Double2 v) noexcept   { return __builtin_convertvector (v, Float2); }
    inline Double2 toDouble (Float2 v) noexcept  { return __builtin_convertvector (v, Double2); }

    // Kernels whose state outgrows the 16 vector registers of the baseline
    // instruction set get a second build for processors with 32 (AVX-512VL):
    // the same 128-bit operations, so the same results, with fewer values
    // spilled to memory between samples.
    // Asked once when the library loads, so that no audio thread waits on a first-use guard.
    inline const bool manyRegisters = (__builtin_cpu_init(), __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl"));

    // Every dispatch between builds asks hasManyRegisters() or hasWideVectors(), so a
    // test can make any processor run the plain builds (and compare them with the others).
    inline std::atomic<bool> plainPathsForced { false };

    inline void forcePlainPaths (bool plainOnly) noexcept
    {
        plainPathsForced.store (plainOnly, std::memory_order_relaxed);
    }

    inline bool arePlainPathsForced() noexcept
    {
        return plainPathsForced.load (std::memory_order_relaxed);
    }

    // Plain builds only while it lives; restores the previous choice.
    class ScopedPlainPath
    {
    public:
        ScopedPlainPath() noexcept : previous (arePlainPathsForced()) { forcePlainPaths (true); }
        ~ScopedPlainPath() { forcePlainPaths (previous); }
        ScopedPlainPath (const ScopedPlainPath&) = delete;
        ScopedPlainPath& operator= (const ScopedPlainPath&) = delete;

    private:
        bool previous;
    };

    inline bool hasManyRegisters() noexcept
    {
        return manyRegisters && ! arePlainPathsForced();
    }

    // Kernels with more independent lanes than a 128-bit vector holds get a build for AVX2.
    inline const bool wideVectors = (__builtin_cpu_init(), __builtin_cpu_supports ("avx2"));

    inline bool hasWideVectors() noexcept
    {
        return wideVectors && ! arePlainPathsForced();
    }

    // Values this close to 0 become +0, as the filters' scalar flushTiny does; for
    // vectors of doubles of any width.
    template <typename Vector>
    LANES_INLINE Vector flushTiny (Vector s) noexcept
    {
        const auto tiny = (s > -1.0e-240) & (s < 1.0e-240);
        return tiny ? Vector {} : s;
    }
}
