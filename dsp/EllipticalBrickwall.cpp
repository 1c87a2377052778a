#include "dsp/EllipticalBrickwall.h"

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
