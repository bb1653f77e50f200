#pragma once

#if VORN_DSP_SSE

namespace juce::vorn_dsp::sse
{

/** Four cubics side by side. */
using Cubic4 = Cubic<Lanes4>;

/** The same cubic in every lane. */
inline Cubic4 broadcast (const Cubic<float>& c) noexcept
{
    return { Lanes4 (c.c0), Lanes4 (c.c1), Lanes4 (c.c2), Lanes4 (c.c3) };
}

/** The four points starting at `points + base[j]` for each lane j, as the
    columns p0, p1, p2, p3. */
struct Points4
{
    __m128 p0, p1, p2, p3;

    static Points4 gather (const float* points, __m128i base) noexcept
    {
        alignas (16) int index[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (index), base);

        Points4 rows { _mm_loadu_ps (points + index[0]), _mm_loadu_ps (points + index[1]), _mm_loadu_ps (points + index[2]),
                       _mm_loadu_ps (points + index[3]) };
        _MM_TRANSPOSE4_PS (rows.p0, rows.p1, rows.p2, rows.p3);
        return rows;
    }
};

/** Lanes of `mask` set take `a`, the others `b`. */
inline __m128 select (__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
}

inline int firstLane (__m128i v) noexcept
{
    return _mm_cvtsi128_si32 (v);
}
inline int lastLane (__m128i v) noexcept
{
    return _mm_cvtsi128_si32 (_mm_shuffle_epi32 (v, 0xff));
}
inline float lastLane (__m128 v) noexcept
{
    return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, 0xff));
}

/** The integers first, first + 1, first + 2, first + 3 as floats. */
inline __m128 counting (int first) noexcept
{
    return _mm_cvtepi32_ps (_mm_add_epi32 (_mm_set1_epi32 (first), _mm_setr_epi32 (0, 1, 2, 3)));
}

} // namespace juce::vorn_dsp::sse

#endif
