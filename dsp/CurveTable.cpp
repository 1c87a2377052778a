/*
 * Builds a CurveTable's sample array and lookup positions from breakpoints or raw samples.
 * Breakpoints are first drawn as straight lines on a uniform grid whose density follows their
 * closest x gap. They are then resampled off that grid, linearly or with the four-point cubic.
 * Each array ends with a copy of its last entry, and resetPositions maps input -1..+1 onto entries
 * 0..count - 1.
 */
#include "dsp/CurveTable.h"

#include "dsp/Interpolation.h"

#include <algorithm>
#include <cmath>

std::vector<float> curveGrid (const std::vector<std::pair<double, double>>& points)
{
    float closest = 0.1f;

    for (size_t k = 1; k < points.size(); ++k)
    {
        const auto c = static_cast<float> (std::abs (points[k].first - points[k - 1].first));

        // Duplicate x values give a gap of 0 and are skipped.
        if (c < closest && c > 0.0f)
            closest = c;
    }

    // Since closest never exceeds 0.1, d is at least 10 and d - 1 is never zero. For example, a
    // gap of 0.25 gives d = 5, with grid points at -1, -0.5, 0, 0.5 and +1.
    const int d = std::min (static_cast<int> (1.0f / closest) + 1, 100000);

    // The breakpoints joined by straight lines, on d points across -1..+1.
    std::vector<float> grid ((size_t) d + 1);
    const double firstY = points.empty() ? 0.0 : points.front().second;
    const double lastY = points.empty() ? 0.0 : points.back().second;
    size_t above = 0;   // the first breakpoint right of the grid point

    for (int j = 0; j < d; ++j)
    {
        const double l = 2.0 * j / (d - 1) - 1.0;

        while (above < points.size() && points[above].first <= l)
            ++above;

        // Left of the first breakpoint the line runs from (-1, firstY), and right of the last it
        // runs to (+1, lastY), so the curve is flat there. With no points the grid is all zeros.
        const double t = above > 0 ? points[above - 1].first : -1.0;
        const double g = above > 0 ? points[above - 1].second : firstY;
        const double u = above < points.size() ? points[above].first : 1.0;
        const double h = above < points.size() ? points[above].second : lastY;

        // t equals u only when the last breakpoint sits at +1 and l reaches it; its y is taken
        // then, avoiding a division by zero.
        grid[(size_t) j] = static_cast<float> (t == u ? g : g + (l - t) / (u - t) * (h - g));
    }

    grid[(size_t) d] = grid[(size_t) d - 1];
    return grid;
}

std::vector<float> resampleCurvePoints (std::vector<std::pair<double, double>> points, unsigned size, bool cubic)
{
    std::sort (points.begin(), points.end());

    const auto grid = curveGrid (points);
    const int d = static_cast<int> (grid.size()) - 1;

    std::vector<float> out;
    out.reserve ((size_t) size + 1);

    const auto at = [&grid, d] (int k) { return grid[(size_t) std::clamp (k, 0, d)]; };

    for (unsigned i = 0; i < size; ++i)
    {
        const double along = size > 1 ? static_cast<double> (i) / (size - 1) : 0.0;

        if (cubic)
        {
            // Spread over d steps, one more than the grid spans: the last
            // entries repeat the end value.
            const double g = along * d;
            const int k = static_cast<int> (g);
            const auto t = static_cast<float> (g - k);
            out.push_back (cubicInterpolate (at (k - 1), at (k), at (k + 1), at (k + 2), t));
        }
        else
        {
            // With d = 10 and size 3, the reads fall at grid 0, 4.5 and 9; the last one blends
            // into the copy at d with weight 0.
            const double g = along * (d - 1);
            const int k = static_cast<int> (g);
            out.push_back ((at (k + 1) - at (k)) * static_cast<float> (g - k) + at (k));
        }
    }

    out.push_back (out.empty() ? 0.0f : out.back());
    return out;
}

void CurveTable::build (const float* points, unsigned pointCount, unsigned size, bool cubic)
{
    std::vector<std::pair<double, double>> pairs;
    pairs.reserve (pointCount / 2);

    // An odd trailing float is dropped. A size of 0 takes pointCount, which counts floats, not
    // pairs.
    for (unsigned k = 0; k + 1 < pointCount; k += 2)
        pairs.emplace_back (points[k], points[k + 1]);

    samples = resampleCurvePoints (std::move (pairs), size != 0 ? size : pointCount, cubic);
    resetPositions (static_cast<unsigned> (samples.size() - 1));
}

void CurveTable::setSamples (const float* values, unsigned n)
{
    samples.assign (values, values + n);
    samples.push_back (n > 0 ? values[n - 1] : 0.0f);
    resetPositions (n);
}

void CurveTable::resetPositions (unsigned newCount)
{
    count = newCount;
    // For example, count 9 gives a centre and scales of 4, so input -1 lands on entry 0 and +1 on
    // entry 8.
    centre = positiveScale = negativeScale = static_cast<float> (count - 1) * 0.5f;
}
