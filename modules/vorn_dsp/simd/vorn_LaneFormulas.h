// The formulas every kernel width shares, written once over a lane type
// (float, double, sse::Lanes4, avx2::Lanes8). Included twice on purpose,
// without an include guard: once into juce::vorn_dsp for the scalar and
// four-lane code, once into juce::vorn_dsp::avx2 with
// VORN_LANE_FORMULA_FUNCTION set to build them for AVX2, since a function
// built for the baseline cannot inline eight-lane operations.

/** Coefficients c0..c3 of the cubic through p0..p3 at positions -1, 0, 1, 2,
    around p1: the four-point, third-order Lagrange weights in Horner form.
    Every width computes them here, so that each gives bit-identical
    results. */
template <typename Lanes>
struct Cubic
{
    using Scalar = typename ScalarOf<Lanes>::type;
    static constexpr auto third = (Scalar) (1.0 / 3.0);
    static constexpr auto half = (Scalar) 0.5;
    static constexpr auto sixth = (Scalar) (1.0 / 6.0);

    Lanes c0, c1, c2, c3;

    VORN_LANE_FORMULA_FUNCTION static Cubic through (Lanes p0, Lanes p1, Lanes p2, Lanes p3) noexcept
    {
        const auto outer = (p0 + p2) * Lanes (half);
        return { p1, p2 - p0 * Lanes (third) - p1 * Lanes (half) - p3 * Lanes (sixth), outer - p1,
                 (p3 - p0) * Lanes (sixth) + (p1 - p2) * Lanes (half) };
    }

    VORN_LANE_FORMULA_FUNCTION Lanes evaluate (Lanes t) const noexcept { return ((c3 * t + c2) * t + c1) * t + c0; }
};

/** A second-order section's coefficients and state. */
template <typename Lanes>
struct BiquadSection
{
    Lanes b0, b1, b2, a1, a2, s1, s2;

    /** One sample of the transposed direct form II. */
    VORN_LANE_FORMULA_FUNCTION Lanes step (Lanes x) noexcept
    {
        const auto y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};
