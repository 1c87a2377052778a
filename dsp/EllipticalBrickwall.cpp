// The wide build's helpers are all inlined into it, so no 256-bit vector crosses a call.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "dsp/EllipticalBrickwall.h"

#include "dsp/Lanes.h"

#include <algorithm>
#include <array>
#include <complex>


namespace
{
    using Complex = std::complex<double>;

    constexpr double pi = 3.141592653589793;
    constexpr int landenSteps = 5;
    using Moduli = std::array<double, landenSteps + 1>;

    // Descending Landen moduli; element 0 is k itself.
    Moduli landen (double k)
    {
        Moduli lambda {};
        lambda[0] = k;

        for (int n = 1; n <= landenSteps; ++n)
        {
            const double q = lambda[(size_t) n - 1] / (1.0 + std::sqrt (1.0 - lambda[(size_t) n - 1] * lambda[(size_t) n - 1]));
            lambda[(size_t) n] = q * q;
        }

        return lambda;
    }

    // From the (nearly circular) function of the last modulus back up to modulus k.
    Complex ascendingLanden (Complex w, const Moduli& lambda)
    {
        for (int n = landenSteps; n >= 1; --n)
            w = (1.0 + lambda[(size_t) n]) * w / (1.0 + lambda[(size_t) n] * w * w);

        return w;
    }

    // sn and cd with the argument in units of the quarter period.
    Complex sne (Complex u, double k)  { return ascendingLanden (std::sin (u * pi / 2.0), landen (k)); }
    Complex cde (Complex u, double k)  { return ascendingLanden (std::cos (u * pi / 2.0), landen (k)); }

    Complex asne (Complex w, double k)
    {
        const Moduli lambda = landen (k);

        for (int n = 1; n <= landenSteps; ++n)
        {
            const double previous = lambda[(size_t) n - 1];
            w = w / (1.0 + std::sqrt (1.0 - w * w * previous * previous)) * 2.0 / (1.0 + lambda[(size_t) n]);
        }

        const Complex u = 2.0 / pi * std::asin (w);
        return { std::remainder (u.real(), 4.0), u.imag() };
    }

    struct Quadratic
    {
        double a, b, c;   // a + b s + c s^2
    };

    using Lanes::Double2;
    using Lanes::flushTiny;

    // (s - root) (s - conj (root))
    Quadratic conjugatePair (Complex root)
    {
        return { std::norm (root), -2.0 * root.real(), 1.0 };
    }
}

EllipticalBrickwall::EllipticalBrickwall (double sampleRate, int /*mode*/)
    : radiansPerHz (2.0 * pi / sampleRate),
      states (10, 0.0)
{
    const Complex j (0.0, 1.0);
    constexpr int order = 10;

    const double epsP = std::sqrt (std::pow (10.0, 0.05) - 1.0);   // 0.5 dB ripple
    const double epsS = std::sqrt (std::pow (10.0, 8.5) - 1.0);    // 85 dB stop band
    const double k1 = epsP / epsS;
    const double k1Prime = std::sqrt (1.0 - k1 * k1);

    std::array<double, 5> u {};
    for (int i = 1; i <= 5; ++i)
        u[(size_t) i - 1] = (2.0 * i - 1.0) / order;

    // Selectivity from the degree equation.
    double kPrime = std::pow (k1Prime, order);
    for (double ui : u)
        kPrime *= std::pow (sne (ui, k1Prime).real(), 4.0);

    const double k = std::sqrt (1.0 - kPrime * kPrime);
    const double nu = (-j * asne (j / epsP, k1) / (double) order).real();

    const double wa = 1.0 / pi;

    // Bilinear transform at a notional rate of 2 with the edge pre-warped to 0.5.
    const double bilinearK = 2.0 * pi * 0.5 / std::tan (2.0 * pi * 0.5 / (2.0 * 2.0));
    const double kk = bilinearK * bilinearK;

    coefficients.reserve (5 * (size_t) sectionCount);

    for (double ui : u)
    {
        const double zeta = cde (ui, k).real();
        const Complex zero = j * wa / (k * zeta);
        const Complex pole = j * wa * cde (ui - j * nu, k);

        // s -> 1/s turns the low-pass prototype into a high-pass with its edge at 1 / wa.
        const Quadratic n = conjugatePair (1.0 / zero);
        const Quadratic d = conjugatePair (1.0 / pole);

        const double b0 = n.a + bilinearK * n.b + kk * n.c;
        const double b1 = 2.0 * n.a - 2.0 * kk * n.c;
        const double b2 = n.a - bilinearK * n.b + kk * n.c;
        const double a0 = d.a + bilinearK * d.b + kk * d.c;
        const double a1 = 2.0 * d.a - 2.0 * kk * d.c;
        const double a2 = d.a - bilinearK * d.b + kk * d.c;

        coefficients.insert (coefficients.end(), { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 });
    }

    sectionTerms.resize ((size_t) sectionCount);
}

void EllipticalBrickwall::updateTerms (double alpha, double alphaBefore) noexcept
{
    const double c = alpha;
    const double c0 = alphaBefore;

    terms.alpha = alpha;
    terms.previousAlpha = alphaBefore;
    terms.g = c + 1.0;
    terms.h = (c - 1.0) * ((c + 1.0) * (c + 1.0));
    terms.m = (c + 1.0) * c;
    terms.o = c * c - 1.0;
    terms.r = c0 + 1.0;
    terms.t = terms.o * terms.r;
    terms.u = terms.r * c;

    for (int i = 0; i < sectionCount; ++i)
    {
        const double* coeff = coefficients.data() + 5 * i;
        const double b0 = coeff[0], b1 = coeff[1], b2 = coeff[2], a1 = coeff[3], a2 = coeff[4];
        SectionTerms& st = sectionTerms[(size_t) i];

        st.numeratorScale = (b2 * c - b1) * terms.u;
        st.rb0 = terms.r * b0;
        st.denominator = (1.0 - a1 * c + a2 * (c * c)) * terms.r;
        st.a1MinusA2c = a1 - a2 * c;
    }
}

void EllipticalBrickwall::settle (float input) noexcept
{
    if (firstCall)
    {
        std::fill (states.begin(), states.end(), 0.0);
        return;
    }

    // Each section's fixed point for a constant input: both memories are linear in the
    // input and the output, and the output then follows from the first update.
    const double c = terms.alpha, g = terms.g, h = terms.h, m = terms.m, o = terms.o, r = terms.r, t = terms.t;
    const double rm = r - m;
    double u = input;

    for (int i = 0; i < sectionCount; ++i)
    {
        const double* coeff = coefficients.data() + 5 * i;
        const double b1 = coeff[1], b2 = coeff[2], a2 = coeff[4];
        const auto& st = sectionTerms[(size_t) i];

        const double s1FromInput = -o * r * b2 / rm, s1FromOutput = o * r * a2 / rm;
        const double s2FromInput = (t * (b2 * c - b1) - h * s1FromInput) / rm;
        const double s2FromOutput = (t * st.a1MinusA2c - h * s1FromOutput) / rm;
        const double y = u * (st.numeratorScale + st.rb0 - m * s1FromInput + g * s2FromInput)
                       / (st.denominator + m * s1FromOutput - g * s2FromOutput);

        states[(size_t) (2 * i)] = s1FromInput * u + s1FromOutput * y;
        states[(size_t) (2 * i + 1)] = s2FromInput * u + s2FromOutput * y;

        // The next section takes the output as the kernel hands it on, in single precision.
        u = static_cast<double> (static_cast<float> (y));
    }
}

void EllipticalBrickwall::setEdge (float edgeHz) noexcept
{
    if (edgeHz != cachedEdgeHz)
    {
        cachedEdgeHz = edgeHz;
        // An edge at or past Nyquist (a few hertz' rate) has no stable transformation:
        // it is held at 0.45 of the rate.
        cachedAlpha = transformCoefficient (std::min (static_cast<double> (edgeHz) * radiansPerHz, 0.9 * pi));
    }

    if (firstCall)
    {
        previousAlpha = cachedAlpha;
        firstCall = false;
    }

    if (cachedAlpha != terms.alpha || previousAlpha != terms.previousAlpha)
        updateTerms (cachedAlpha, previousAlpha);
}

void EllipticalBrickwall::processPair (EllipticalBrickwall& a, EllipticalBrickwall& b, int n,
                                       const float* inA, const float* inB, float* outA, float* outB,
                                       float edgeHz, bool both, Kernel kernel) noexcept
{
    if (n <= 0)
        return;

    a.setEdge (edgeHz);

    if (both)
        b.setEdge (edgeHz);

    // The first call of a run may still see the previous edge; from the second on
    // the previous edge equals this one, so the terms hold for the rest of the run.
    // When the previous edge already equals this one, all n calls share the terms.
    const bool edgeSettled = a.terms.previousAlpha == a.terms.alpha && (! both || b.terms.previousAlpha == b.terms.alpha);

    for (int start = 0; start < n;)
    {
        const int end = edgeSettled || start > 0 ? n : 1;

        if (start > 0)
        {
            a.setEdge (edgeHz);

            if (both)
                b.setEdge (edgeHz);
        }

        if (kernel == Kernel::fastest)
            kernel = Lanes::hasManyRegisters() ? Kernel::wideManyRegisters : Lanes::hasWideVectors() ? Kernel::wide : Kernel::plain;

        const auto run = kernel == Kernel::wideManyRegisters ? runSectionsWideManyRegisters
                       : kernel == Kernel::wide ? runSectionsWide : runSections;
        run (a, both ? b : a, start, end, inA, both ? inB : inA, outA, both ? outB : nullptr);

        a.previousAlpha = a.cachedAlpha;

        if (both)
            b.previousAlpha = b.cachedAlpha;

        start = end;
    }
}

namespace
{
    constexpr int laneSections = 5;

    // The five sections of both lanes, in locals while a run is processed.
    struct SectionLanes
    {
        Double2 c, g, h, m, o, r, t;
        Double2 b1[laneSections], b2[laneSections], a2[laneSections], scale[laneSections], rb0[laneSections],
            den[laneSections], a1c[laneSections];
        Double2 s1[laneSections], s2[laneSections];

        // Each section hands a single-precision value to the next; what section i
        // takes next waits in stage[i].
        Double2 stage[laneSections];

        const float* inA;
        const float* inB;
        float* outA;
        float* outB;

        // Section i on sample k.
        template <int i>
        void section (int k) noexcept
        {
            const Double2 in = i == 0 ? Double2 { (double) inA[k], (double) inB[k] } : stage[i];
            const Double2 y = (scale[i] * in + rb0[i] * in - m * s1[i] + g * s2[i]) / den[i];
            const Double2 s1Old = s1[i];
            const Double2 s2Old = s2[i];

            s1[i] = flushTiny (m * s1Old / r - (in * b2[i] - y * a2[i]) * o);
            s2[i] = flushTiny (((in * b2[i] * c - in * b1[i] + a1c[i] * y) * t - h * s1Old + m * s2Old) / r);

            const auto rounded = Lanes::toFloat (y);

            if constexpr (i + 1 < laneSections)
            {
                stage[i + 1] = Lanes::toDouble (rounded);
            }
            else
            {
                const float yA = rounded[0], yB = rounded[1];
                outA[k] = std::fpclassify (yA) == FP_SUBNORMAL ? 0.0f : yA;

                if (outB != nullptr)
                    outB[k] = std::fpclassify (yB) == FP_SUBNORMAL ? 0.0f : yB;
            }
        }

        // Sections i down to 0 on samples step - i .. step, skipping samples outside
        // start .. end - 1 when not every section is busy. Later sections go first,
        // so that each takes its input before the section ahead of it replaces it.
        template <int i, bool everyOneBusy>
        void step (int step, int start, int end) noexcept
        {
            if (everyOneBusy || (step - i >= start && step - i < end))
                section<i> (step - i);

            if constexpr (i > 0)
                this->step<i - 1, everyOneBusy> (step, start, end);
        }
    };
}

void EllipticalBrickwall::runSections (EllipticalBrickwall& a, EllipticalBrickwall& b, int start, int end,
                                       const float* inA, const float* inB, float* outA, float* outB) noexcept
{
    const auto& ta = a.terms;
    const auto& tb = b.terms;
    SectionLanes k;
    k.c = Double2 { ta.alpha, tb.alpha };
    k.g = Double2 { ta.g, tb.g };
    k.h = Double2 { ta.h, tb.h };
    k.m = Double2 { ta.m, tb.m };
    k.o = Double2 { ta.o, tb.o };
    k.r = Double2 { ta.r, tb.r };
    k.t = Double2 { ta.t, tb.t };
    k.inA = inA;
    k.inB = inB;
    k.outA = outA;
    k.outB = outB;

    for (int i = 0; i < laneSections; ++i)
    {
        const double* ca = a.coefficients.data() + 5 * i;
        const double* cb = b.coefficients.data() + 5 * i;
        const auto& sa = a.sectionTerms[(size_t) i];
        const auto& sb = b.sectionTerms[(size_t) i];
        k.b1[i] = Double2 { ca[1], cb[1] };
        k.b2[i] = Double2 { ca[2], cb[2] };
        k.a2[i] = Double2 { ca[4], cb[4] };
        k.scale[i] = Double2 { sa.numeratorScale, sb.numeratorScale };
        k.rb0[i] = Double2 { sa.rb0, sb.rb0 };
        k.den[i] = Double2 { sa.denominator, sb.denominator };
        k.a1c[i] = Double2 { sa.a1MinusA2c, sb.a1MinusA2c };
        k.s1[i] = Double2 { a.states[(size_t) (2 * i)], b.states[(size_t) (2 * i)] };
        k.s2[i] = Double2 { a.states[(size_t) (2 * i + 1)], b.states[(size_t) (2 * i + 1)] };
        k.stage[i] = Double2 {};
    }

    // A wavefront: while section 0 takes sample s, section i takes sample s - i.
    // Each section still sees its own samples in order with the same arithmetic,
    // but the five recursions no longer wait for one another.
    constexpr int last = laneSections - 1;
    int s = start;

    for (; s < end + last && s < start + last; ++s)
        k.step<last, false> (s, start, end);

    for (; s < end; ++s)
        k.step<last, true> (s, start, end);

    for (; s < end + last; ++s)
        k.step<last, false> (s, start, end);

    for (int i = 0; i < laneSections; ++i)
    {
        a.states[(size_t) (2 * i)] = k.s1[i][0];
        a.states[(size_t) (2 * i + 1)] = k.s2[i][0];

        if (outB != nullptr)
        {
            b.states[(size_t) (2 * i)] = k.s1[i][1];
            b.states[(size_t) (2 * i + 1)] = k.s2[i][1];
        }
    }
}

namespace
{
    using Lanes::Double4;

    // The wide builds put the ten (section, channel) pairs in the lanes of fewer,
    // wider vectors, so that a step of the wavefront takes fewer divisions; each
    // lane takes exactly the steps of the code above. A group is one vector of
    // lanes with their coefficients; lanes past section 4 repeat it and are dropped.
    template <typename Vector> struct Rounding;
    template <> struct Rounding<Double4> { using Float = Lanes::Float4; };

    template <typename Vector>
    struct SectionGroup
    {
        Vector c, g, h, m, o, r, t;
        Vector b1, b2, a2, scale, rb0, den, a1c, s1, s2;
        Vector section;   // the section of each lane

        static constexpr int lanes = (int) (sizeof (Vector) / sizeof (double));

        // Lane l holds section first + l / 2 (at most 4) of filter a or b.
        LANES_INLINE void load (const EllipticalBrickwall::LaneSource& a, const EllipticalBrickwall::LaneSource& b, int first) noexcept
        {
            for (int l = 0; l < lanes; ++l)
            {
                const auto& f = l % 2 == 0 ? a : b;
                const int i = std::min (first + l / 2, laneSections - 1);
                const double* coefficient = f.coefficients + 5 * i;
                section[l] = i;
                c[l] = f.terms->alpha;
                g[l] = f.terms->g;
                h[l] = f.terms->h;
                m[l] = f.terms->m;
                o[l] = f.terms->o;
                r[l] = f.terms->r;
                t[l] = f.terms->t;
                b1[l] = coefficient[1];
                b2[l] = coefficient[2];
                a2[l] = coefficient[4];
                scale[l] = f.sectionTerms[i].numeratorScale;
                rb0[l] = f.sectionTerms[i].rb0;
                den[l] = f.sectionTerms[i].denominator;
                a1c[l] = f.sectionTerms[i].a1MinusA2c;
                s1[l] = f.states[2 * i];
                s2[l] = f.states[2 * i + 1];
            }
        }

        // The lanes of sections first .. first + lanes / 2 - 1 back into the filters.
        void store (EllipticalBrickwall::LaneSource& a, EllipticalBrickwall::LaneSource* b, int first) const noexcept
        {
            for (int l = 0; l < lanes && first + l / 2 < laneSections; ++l)
            {
                auto* f = l % 2 == 0 ? &a : b;

                if (f != nullptr)
                {
                    const int i = first + l / 2;
                    f->states[2 * i] = s1[l];
                    f->states[2 * i + 1] = s2[l];
                }
            }
        }

        // A step in two halves, so that a kernel can issue every group's output
        // division (on the recursion's critical path) before the memories' ones.
        LANES_INLINE Vector output (Vector x) const noexcept
        {
            return (scale * x + rb0 * x - m * s1 + g * s2) / den;
        }

        // The memories after input x gave output y. Lanes whose sample lies outside
        // start .. end - 1, which happens only while the wavefront fills and drains,
        // keep theirs; what they compute goes only to sections idle in the next step.
        template <bool everyOneBusy>
        LANES_INLINE void advance (Vector x, Vector y, int step, int start, int end) noexcept
        {
            const Vector s2New = Lanes::flushTiny (((x * b2 * c - x * b1 + a1c * y) * t - h * s1 + m * s2) / r);
            const Vector s1New = Lanes::flushTiny (m * s1 / r - (x * b2 - y * a2) * o);

            if (everyOneBusy)
            {
                s1 = s1New;
                s2 = s2New;
            }
            else
            {
                const Vector sample = (double) step - section;
                const auto busy = (sample >= (double) start) & (sample < (double) end);
                s1 = busy ? s1New : s1;
                s2 = busy ? s2New : s2;
            }
        }

        // The output as the next section takes it: rounded to single precision.
        LANES_INLINE static Vector rounded (Vector y) noexcept
        {
            return __builtin_convertvector (__builtin_convertvector (y, typename Rounding<Vector>::Float), Vector);
        }
    };

    LANES_INLINE float flushSubnormal (double y) noexcept
    {
        const auto f = static_cast<float> (y);
        return std::fpclassify (f) == FP_SUBNORMAL ? 0.0f : f;
    }

    // Section 0's input for the step after `step`, channels in lanes 0 and 1.
    LANES_INLINE Double4 nextSamples (int step, int start, int end, const float* inA, const float* inB) noexcept
    {
        const int next = step + 1;
        return next >= start && next < end ? Double4 { (double) inA[next], (double) inB[next], 0.0, 0.0 } : Double4 {};
    }

    LANES_INLINE void emit (int step, int start, int end, double yA, double yB, float* outA, float* outB) noexcept
    {
        const int k = step - (laneSections - 1);

        if (k >= start && k < end)
        {
            outA[k] = flushSubnormal (yA);

            if (outB != nullptr)
                outB[k] = flushSubnormal (yB);
        }
    }

    // Steps start .. end + 3 of a wavefront whose middle steps, with every section
    // busy, skip the lane masks.
    template <typename Kernel>
    LANES_INLINE void runWavefront (Kernel& k, int start, int end) noexcept
    {
        constexpr int last = laneSections - 1;
        int s = start;

        for (; s < end + last && s < start + last; ++s)
            k.template step<false> (s, start, end);

        for (; s < end; ++s)
            k.template step<true> (s, start, end);

        for (; s < end + last; ++s)
            k.template step<false> (s, start, end);
    }

    struct WideKernel
    {
        SectionGroup<Double4> groups[3];
        Double4 x[3];
        const float* inA;
        const float* inB;
        float* outA;
        float* outB;

        template <bool everyOneBusy>
        LANES_INLINE void step (int s, int start, int end) noexcept
        {
            Double4 y[3];

            for (int j = 0; j < 3; ++j)
                y[j] = groups[j].output (x[j]);

            for (int j = 0; j < 3; ++j)
            {
                groups[j].template advance<everyOneBusy> (x[j], y[j], s, start, end);
                y[j] = SectionGroup<Double4>::rounded (y[j]);
            }

            const Double4 y0 = y[0], y1 = y[1], y2 = y[2];
            emit (s, start, end, y2[0], y2[1], outA, outB);
            x[0] = __builtin_shufflevector (nextSamples (s, start, end, inA, inB), y0, 0, 1, 4, 5);
            x[1] = __builtin_shufflevector (y0, y1, 2, 3, 4, 5);
            x[2] = __builtin_shufflevector (y1, y1, 2, 3, 2, 3);
        }
    };
}

EllipticalBrickwall::LaneSource EllipticalBrickwall::laneSource() noexcept
{
    return { coefficients.data(), sectionTerms.data(), states.data(), &terms };
}

// Three 256-bit groups, {0a 0b 1a 1b} {2a 2b 3a 3b} {4a 4b 4a 4b}: nine divisions a step.
LANES_WIDE void EllipticalBrickwall::runSectionsWide (EllipticalBrickwall& a, EllipticalBrickwall& b, int start, int end,
                                                      const float* inA, const float* inB, float* outA, float* outB) noexcept
{
    runWide (a, b, start, end, inA, inB, outA, outB);
}

LANES_INLINE void EllipticalBrickwall::runWide (EllipticalBrickwall& a, EllipticalBrickwall& b, int start, int end,
                                                const float* inA, const float* inB, float* outA, float* outB) noexcept
{
    auto sourceA = a.laneSource(), sourceB = b.laneSource();
    WideKernel k;
    k.inA = inA;
    k.inB = inB;
    k.outA = outA;
    k.outB = outB;

    for (int j = 0; j < 3; ++j)
        k.groups[j].load (sourceA, sourceB, 2 * j);

    k.x[0] = nextSamples (start - 1, start, end, inA, inB);
    k.x[1] = k.x[2] = Double4 {};

    runWavefront (k, start, end);

    for (int j = 0; j < 3; ++j)
        k.groups[j].store (sourceA, outB != nullptr ? &sourceB : nullptr, 2 * j);
}

// The same with the 32 registers of AVX-512VL, where the coefficients need not wait in memory.
LANES_MANY_REGISTERS void EllipticalBrickwall::runSectionsWideManyRegisters (EllipticalBrickwall& a, EllipticalBrickwall& b, int start, int end,
                                                                             const float* inA, const float* inB, float* outA, float* outB) noexcept
{
    runWide (a, b, start, end, inA, inB, outA, outB);
}
