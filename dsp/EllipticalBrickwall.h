#pragma once

#include <cmath>
#include <vector>

// Tenth-order elliptic filter (0.5 dB ripple, 85 dB stop band) designed once with
// its edge at a quarter of the sample rate; every call moves the edge with a
// first-order all-pass frequency transformation, so the edge may change per sample.
class EllipticalBrickwall
{
public:
    // Mode 1 selects the high-pass, the only response built.
    EllipticalBrickwall (double sampleRate, int mode);

    float process (float x, float edgeHz) noexcept
    {
        float y;
        processPair (*this, *this, 1, &x, &x, &y, &y, edgeHz, false);
        return y;
    }

    // n calls of process with one edge on one or two filters (the two channels),
    // the two in the lanes of one vector: the same results as the calls one by one.
    // The kernel runs in the fastest build the processor can run, or in the one
    // named: plain (128-bit vectors), wide (AVX2), or wide with the 32 registers of AVX-512VL.
    enum class Kernel { fastest, plain, wide, wideManyRegisters };

    // The memories that a long run of one input leaves at the edge in use (before any
    // call, silent ones): what comes in next meets no step (no allocation).
    void settle (float input) noexcept;

    static void processPair (EllipticalBrickwall& a, EllipticalBrickwall& b, int n,
                             const float* inputA, const float* inputB, float* outputA, float* outputB,
                             float edgeHz, bool both, Kernel kernel = Kernel::fastest) noexcept;

private:
    // (1 - tan (w / 2)) / (1 + tan (w / 2)), the all-pass coefficient that moves the
    // edge from a quarter of the sample rate to w.
    static double transformCoefficient (double w) noexcept
    {
        constexpr double halfPi = 1.5707963267948966;
        constexpr double pi = 3.141592653589793;

        const auto p = [] (double y)
        {
            return (0.9999999147119115 - 0.5445430929503419 * y - 0.07586040418913427 * (y * y)
                    + 0.01097698267463878 * (y * y * y))
                 / (1.0 + 0.45545251214443794 * y - 0.12036908187130008 * (y * y)
                    - 0.003921980126271797 * (y * y * y));
        };

        return w <= halfPi ? p (w) : -p (pi - w);
    }

    // Brings the edge terms up to date for a run of calls with this edge.
    void setEdge (float edgeHz) noexcept;
    void updateTerms (double alpha, double alphaBefore) noexcept;

    // Calls start .. end - 1 with the current terms; b is a again (and outB null) for one filter.
    static void runSections (EllipticalBrickwall& a, EllipticalBrickwall& b, int start, int end,
                             const float* inA, const float* inB, float* outA, float* outB) noexcept;
    static void runSectionsWide (EllipticalBrickwall& a, EllipticalBrickwall& b, int start, int end,
                                 const float* inA, const float* inB, float* outA, float* outB) noexcept;
    static void runSectionsWideManyRegisters (EllipticalBrickwall& a, EllipticalBrickwall& b, int start, int end,
                                              const float* inA, const float* inB, float* outA, float* outB) noexcept;
    static void runWide (EllipticalBrickwall& a, EllipticalBrickwall& b, int start, int end,
                         const float* inA, const float* inB, float* outA, float* outB) noexcept;

    double radiansPerHz;
    std::vector<double> coefficients;   // per section {b0, b1, b2, a1, a2}, a0 = 1
    std::vector<double> states;         // two per section
    int sectionCount = 5;
    double previousAlpha = 0.0;
    bool firstCall = true;

    // Everything below depends only on the edge and the previous edge, which the
    // engine keeps constant: worked out again only when either changes.
    float cachedEdgeHz = std::nanf ("");
    double cachedAlpha = 0.0;

    struct Terms
    {
        double alpha = std::nan (""), previousAlpha = std::nan ("");
        double g = 0.0, h = 0.0, m = 0.0, o = 0.0, r = 1.0, t = 0.0, u = 0.0;
    };

    struct SectionTerms
    {
        double numeratorScale = 0.0, rb0 = 0.0, denominator = 1.0, a1MinusA2c = 0.0;
    };

    Terms terms;
    std::vector<SectionTerms> sectionTerms;

public:
    // What the wide builds read and write of one filter.
    struct LaneSource
    {
        const double* coefficients;
        const SectionTerms* sectionTerms;
        double* states;
        const Terms* terms;
    };

private:
    LaneSource laneSource() noexcept;
};
