#pragma once

// Lane types: a vector of floats that reads like a float, so that a formula
// written once as a template (vorn_LaneFormulas.h) computes the same
// operations, in the same order, in one lane (float, double) or many.

namespace juce::vorn_dsp
{

/** The number type of one lane. */
template <typename Lanes>
struct ScalarOf
{
    using type = Lanes;
};

namespace simd
{
/** The widest kernels allowed to run: 8, 4 or 1 lanes. Every width gives
    the same bits; tests narrow it to check each one. */
inline std::atomic<int>& widestAllowed() noexcept
{
    static std::atomic<int> lanes { 8 };
    return lanes;
}

inline bool allows (int lanes) noexcept
{
    return widestAllowed().load (std::memory_order_relaxed) >= lanes;
}
} // namespace simd

#if VORN_DSP_SSE
namespace sse
{
/** Four floats. */
struct Lanes4
{
    Lanes4() noexcept = default;
    Lanes4 (__m128 v) noexcept : value (v) {}
    explicit Lanes4 (float x) noexcept : value (_mm_set1_ps (x)) {}
    operator __m128() const noexcept { return value; }

    __m128 value;
};

inline Lanes4 operator+ (Lanes4 a, Lanes4 b) noexcept
{
    return _mm_add_ps (a, b);
}
inline Lanes4 operator- (Lanes4 a, Lanes4 b) noexcept
{
    return _mm_sub_ps (a, b);
}
inline Lanes4 operator* (Lanes4 a, Lanes4 b) noexcept
{
    return _mm_mul_ps (a, b);
}
} // namespace sse

template <>
struct ScalarOf<sse::Lanes4>
{
    using type = float;
};
#endif

#if VORN_DSP_AVX2
namespace avx2
{
/** Eight floats; usable only inside functions built for AVX2. */
struct Lanes8
{
    Lanes8() noexcept = default;
    VORN_AVX2_FUNCTION Lanes8 (__m256 v) noexcept : value (v) {}
    VORN_AVX2_FUNCTION explicit Lanes8 (float x) noexcept : value (_mm256_set1_ps (x)) {}
    VORN_AVX2_FUNCTION operator __m256() const noexcept { return value; }

    __m256 value;
};

VORN_AVX2_FUNCTION inline Lanes8 operator+ (Lanes8 a, Lanes8 b) noexcept
{
    return _mm256_add_ps (a, b);
}
VORN_AVX2_FUNCTION inline Lanes8 operator- (Lanes8 a, Lanes8 b) noexcept
{
    return _mm256_sub_ps (a, b);
}
VORN_AVX2_FUNCTION inline Lanes8 operator* (Lanes8 a, Lanes8 b) noexcept
{
    return _mm256_mul_ps (a, b);
}
} // namespace avx2

template <>
struct ScalarOf<avx2::Lanes8>
{
    using type = float;
};
#endif

} // namespace juce::vorn_dsp
