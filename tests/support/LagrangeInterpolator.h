#pragma once

// The rotating four-point interpolator of the literal rendering (see
// ReferenceStage.h). The library's stage carries only the point each batch
// starts from, and computes the cubics in its kernels.

#include <vorn_dsp/vorn_dsp.h>

namespace reference
{
using juce::int64;
using juce::vorn_dsp::Cubic;

/** A four-point interpolator over a stream of points, kept in rotating
    slots: `order` names the slot of p0 (oldest) to p3 (newest). The cubic
    is valid between p1 (t = 0) and p2 (t = 1). */
template <typename FloatType>
struct LagrangeInterpolator_4Points
{
    FloatType points[4] {};
    FloatType coeffs[4] {};
    int64 order[4] { 0, 1, 2, 3 };

    void start (FloatType p0, FloatType p1, FloatType p2, FloatType p3) noexcept
    {
        points[0] = p0;
        points[1] = p1;
        points[2] = p2;
        points[3] = p3;

        for (int64 i = 0; i < 4; ++i)
            order[i] = i;

        computeCoefficients();
    }

    /** x becomes p3; the former p1, p2, p3 become p0, p1, p2. */
    void advance (FloatType x) noexcept
    {
        const auto oldest = order[0];
        points[oldest] = x;

        for (int i = 0; i < 3; ++i)
            order[i] = order[i + 1];

        order[3] = oldest;
        computeCoefficients();
    }

    FloatType point (int i) const noexcept { return points[order[i]]; }

    FloatType evaluate (FloatType t) const noexcept { return Cubic<FloatType> { coeffs[0], coeffs[1], coeffs[2], coeffs[3] }.evaluate (t); }

private:
    void computeCoefficients() noexcept
    {
        const auto c = Cubic<FloatType>::through (point (0), point (1), point (2), point (3));
        coeffs[0] = c.c0;
        coeffs[1] = c.c1;
        coeffs[2] = c.c2;
        coeffs[3] = c.c3;
    }
};

} // namespace reference
