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
        if (edgeHz != cachedEdgeHz)
        {
            cachedEdgeHz = edgeHz;
            cachedAlpha = transformCoefficient (static_cast<double> (edgeHz) * radiansPerHz);
        }

        const double alpha = cachedAlpha;

        if (firstCall)
        {
            previousAlpha = alpha;
            firstCall = false;
        }

        if (alpha != terms.alpha || previousAlpha != terms.previousAlpha)
            updateTerms (alpha, previousAlpha);

        const double c = alpha;
        double in = x;
        float out = 0.0f;

        for (int i = 0; i < sectionCount; ++i)
        {
            const double* coeff = coefficients.data() + 5 * i;
            const double b1 = coeff[1], b2 = coeff[2], a2 = coeff[4];
            const SectionTerms& st = sectionTerms[(size_t) i];
            double& s1 = states[(size_t) (2 * i)];
            double& s2 = states[(size_t) (2 * i + 1)];

            const double y = (st.numeratorScale * in + st.rb0 * in - terms.m * s1 + terms.g * s2) / st.denominator;
            const double s1Old = s1;
            const double s2Old = s2;

            s1 = flushTiny (terms.m * s1Old / terms.r - (in * b2 - y * a2) * terms.o);
            s2 = flushTiny (((in * b2 * c - in * b1 + st.a1MinusA2c * y) * terms.t - terms.h * s1Old + terms.m * s2Old)
                            / terms.r);

            out = static_cast<float> (y);
            in = out;
        }

        previousAlpha = alpha;
        return std::fpclassify (out) == FP_SUBNORMAL ? 0.0f : out;
    }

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

    static double flushTiny (double s) noexcept
    {
        return (s > -1.0e-240 && s < 1.0e-240) ? 0.0 : s;
    }

    void updateTerms (double alpha, double alphaBefore) noexcept;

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
};
