#pragma once

// The four-lane bodies of the segment kernels (see vorn_SegmentKernels.h,
// whose functions choose the width), and the helpers they share. Each kernel
// starts at k and returns where it stopped; the scalar code finishes the
// batch.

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

/** Lane 0 and lane 3 of four integers. */
inline int firstLane (__m128i v) noexcept
{
    return _mm_cvtsi128_si32 (v);
}

inline int lastLane (__m128i v) noexcept
{
    return _mm_cvtsi128_si32 (_mm_shuffle_epi32 (v, 0xff));
}

/** The integers first, first + 1, first + 2, first + 3 as floats. */
inline __m128 counting (int first) noexcept
{
    return _mm_cvtepi32_ps (_mm_add_epi32 (_mm_set1_epi32 (first), _mm_setr_epi32 (0, 1, 2, 3)));
}

/** The cubics of interval i (from points[c][i + 1] to points[c][i + 2]) of
    `Channels` channels, each in every lane. */
template <int Channels>
inline void broadcastCubics (const float* const* points, int i, Cubic4* cubics) noexcept
{
    for (int c = 0; c < Channels; ++c)
    {
        const auto* p = points[c] + i;
        cubics[c] = broadcast (Cubic<float>::through (p[0], p[1], p[2], p[3]));
    }
}

/** Segment values from k on, four at a time, for segments of at most
    `tinySegmentLimit` samples; see resampleToSegments. Returns the k it
    stopped at.

    Many segments then fall between the same two samples, so the kernel
    walks the intervals between samples: one pass evaluates an interval's
    cubic for as many chunks of four segments from its first segment on as
    the longest interval can hold, storing them whole, and counts the
    segments that are in the interval; the next pass starts with the first
    segment beyond them and writes again, with its own cubic, what the
    chunks wrote past the interval. So no chunk gathers points lane by
    lane, the chunks of a pass are independent of each other, and the next
    interval's cubic is computed while they run: where a pass ends is
    known only at its end, and branching on it chunk by chunk mispredicts
    once per interval. */
template <int Channels>
inline int resampleTinySegments (const float* const* points, float L, int M, float* const* segments, int k) noexcept
{
    const auto chunks = (int) (1.0f / L) / 4 + 1;
    const auto length = _mm_set1_ps (L);
    const auto four = _mm_set1_ps (4.0f);
    auto interval = (int) ((float) k * L);
    Cubic4 cubic[(size_t) Channels], next[(size_t) Channels];
    broadcastCubics<Channels> (points, interval, cubic);

    while (k + 4 * chunks <= M)
    {
        broadcastCubics<Channels> (points, interval + 1, next);

        const auto start = _mm_set1_ps ((float) interval);
        const auto inInterval = _mm_set1_epi32 (interval);
        auto within = _mm_setzero_si128();
        auto position = counting (k); // whole numbers below 2^24: exact as floats

        for (int j = 0; j < chunks; ++j, position = _mm_add_ps (position, four))
        {
            const auto x = _mm_mul_ps (position, length);
            const auto t = _mm_sub_ps (x, start);
            within = _mm_sub_epi32 (within, _mm_cmpeq_epi32 (_mm_cvttps_epi32 (x), inInterval));

            // Only an interval's first segment can fall on its sample.
            const auto onSample = j == 0 ? _mm_cmpeq_ps (t, _mm_setzero_ps()) : _mm_setzero_ps();

            for (int c = 0; c < Channels; ++c)
                _mm_storeu_ps (segments[c] + k + 4 * j, select (onSample, cubic[c].c0, cubic[c].evaluate (t)));
        }

        within = _mm_add_epi32 (within, _mm_shuffle_epi32 (within, _MM_SHUFFLE (1, 0, 3, 2)));
        within = _mm_add_epi32 (within, _mm_shuffle_epi32 (within, _MM_SHUFFLE (2, 3, 0, 1)));
        const auto count = _mm_cvtsi128_si32 (within);
        k += count;

        // An interval longer than the pass goes on with the same cubic.
        if (count < 4 * chunks)
        {
            ++interval;
            for (int c = 0; c < Channels; ++c)
                cubic[c] = next[c];
        }
    }

    return k;
}
/** Segment values from k on, four at a time, while four remain; see
    resampleToSegments. Returns the k it stopped at. */
template <int Channels>
inline int resampleToSegments (const float* const* points, float L, int M, float* const* segments, int k) noexcept
{
    // Four segments at a time. With segments shorter than a sample,
    // neighbouring segments mostly fall between the same two samples:
    // their cubic is computed once and evaluated for all four.
    const auto length = _mm_set1_ps (L);
    const auto zero = _mm_setzero_ps();
    int cachedIndex = -1;
    Cubic4 cached[(size_t) Channels] {};

    for (; k + 4 <= M; k += 4)
    {
        const auto x = _mm_mul_ps (counting (k), length);
        const auto index = _mm_cvttps_epi32 (x);
        const auto t = _mm_sub_ps (x, _mm_cvtepi32_ps (index));
        const auto onSample = _mm_cmpeq_ps (t, zero);
        const auto first = firstLane (index);

        if (first == lastLane (index))
        {
            if (first != cachedIndex)
            {
                for (int c = 0; c < Channels; ++c)
                {
                    const auto* p = points[c] + first;
                    cached[c] = broadcast (Cubic<float>::through (p[0], p[1], p[2], p[3]));
                }

                cachedIndex = first;
            }

            for (int c = 0; c < Channels; ++c)
                _mm_storeu_ps (segments[c] + k, select (onSample, cached[c].c0, cached[c].evaluate (t)));
        }
        else
        {
            for (int c = 0; c < Channels; ++c)
            {
                const auto around = Points4::gather (points[c], index);
                const auto value = Cubic4::through (around.p0, around.p1, around.p2, around.p3).evaluate (t);
                _mm_storeu_ps (segments[c] + k, select (onSample, around.p1, value));
            }
        }
    }

    return k;
}

/** mixPair for four pairs side by side: fronts `a`, backs `b`, the same
    operations lane by lane, so the same bits. */
inline void mixFourPairs (__m128 a, __m128 b, __m128 k, bool upToFull, __m128& front, __m128& back) noexcept
{
    const auto zero = _mm_setzero_ps();
    const auto v = _mm_add_ps (a, _mm_mul_ps (k, _mm_sub_ps (b, a)));
    const auto sameSign = _mm_or_ps (_mm_and_ps (_mm_cmpgt_ps (a, zero), _mm_cmpgt_ps (b, zero)),
                                     _mm_and_ps (_mm_cmplt_ps (a, zero), _mm_cmplt_ps (b, zero)));
    const auto rising = _mm_cmplt_ps (a, b);
    const auto keepBelow = upToFull ? rising : _mm_xor_ps (rising, _mm_cmpeq_ps (zero, zero));
    const auto limited = select (keepBelow, _mm_min_ps (v, b), _mm_max_ps (v, b));
    front = select (sameSign, limited, v);
    back = _mm_sub_ps (_mm_add_ps (a, b), front);
}
/** mixGroup four pairs at a time; returns the pairs done (all of them). */
inline int mixGroup (float* group, int N, float K, int pairs) noexcept
{
    int q = 0;
    const auto k = _mm_set1_ps (K);
    const bool upToFull = K <= 1;
    __m128 front, back;

    // Four pairs at a time, while the fronts' and the backs' eight
    // values do not overlap: fronts at 2q, 2q + 2 ... take the even
    // lanes of group[2q .. 2q + 7], backs at N - 1 - 2q, N - 3 - 2q ...
    // the odd lanes of group[N - 8 - 2q .. N - 1 - 2q], newest first.
    for (; q + 4 <= pairs && 4 * q + 16 <= N; q += 4)
    {
        auto* fronts = group + 2 * q;
        auto* backs = group + N - 8 - 2 * q;

        const auto lo = _mm_loadu_ps (fronts), hi = _mm_loadu_ps (fronts + 4);
        const auto loB = _mm_loadu_ps (backs), hiB = _mm_loadu_ps (backs + 4);
        const auto a = _mm_shuffle_ps (lo, hi, _MM_SHUFFLE (2, 0, 2, 0));
        const auto b = _mm_shuffle_ps (hiB, loB, _MM_SHUFFLE (1, 3, 1, 3));
        mixFourPairs (a, b, k, upToFull, front, back);

        const auto odds = _mm_shuffle_ps (lo, hi, _MM_SHUFFLE (3, 1, 3, 1));
        _mm_storeu_ps (fronts, _mm_unpacklo_ps (front, odds));
        _mm_storeu_ps (fronts + 4, _mm_unpackhi_ps (front, odds));

        const auto evens = _mm_shuffle_ps (loB, hiB, _MM_SHUFFLE (2, 0, 2, 0));
        const auto reversed = _mm_shuffle_ps (back, back, _MM_SHUFFLE (0, 1, 2, 3));
        _mm_storeu_ps (backs, _mm_unpacklo_ps (evens, reversed));
        _mm_storeu_ps (backs + 4, _mm_unpackhi_ps (evens, reversed));
    }

    // The pairs near the middle, whose values interleave, are gathered
    // four at a time: the pair-by-pair code branches on the signs of
    // noise, and mispredicts about half the time.
    // The vectors are built from the values themselves, not loaded from
    // where they were just stored one by one, which the processor
    // cannot forward and stalls on.
    for (; q < pairs; q += 4)
    {
        const auto count = jmin (4, pairs - q);
        auto frontOf = [&] (int i) { return i < count ? group[2 * (q + i)] : 0.0f; };
        auto backOf = [&] (int i) { return i < count ? group[N - 1 - 2 * (q + i)] : 0.0f; };

        mixFourPairs (_mm_setr_ps (frontOf (0), frontOf (1), frontOf (2), frontOf (3)),
                      _mm_setr_ps (backOf (0), backOf (1), backOf (2), backOf (3)), k, upToFull, front, back);

        alignas (16) float fronts[4], backs[4];
        _mm_store_ps (fronts, front);
        _mm_store_ps (backs, back);

        for (int i = 0; i < count; ++i)
        {
            group[2 * (q + i)] = fronts[i];
            group[N - 1 - 2 * (q + i)] = backs[i];
        }
    }

    return q;
}

/** Output samples from k on, four at a time, in whole chunks whose last
    sample still has its look-ahead; see resampleToAudio. Returns the k it
    stopped at. */
template <int Channels>
inline int resampleToAudio (const float* const* values, float L, int M, float* const* output, int k, int lookAheadEnd) noexcept
{
    const auto length = _mm_set1_ps (L);
    const auto newest = _mm_set1_ps ((float) (M - 1));
    const auto highest = _mm_set1_ps ((float) (M - 2));
    const auto one = _mm_set1_ps (1.0f);

    // Whole chunks of four whose last sample still has its look-ahead.
    for (; k + 4 <= lookAheadEnd; k += 4)
    {
        const auto d = _mm_sub_ps (newest, _mm_div_ps (counting (k), length));
        const auto r = _mm_min_ps (highest, _mm_max_ps (_mm_cvtepi32_ps (_mm_cvttps_epi32 (d)), one));
        const auto firstPoint = _mm_cvttps_epi32 (_mm_sub_ps (highest, r));
        const auto t = _mm_sub_ps (_mm_add_ps (r, one), d);
        const auto onValue = _mm_cmpeq_ps (d, r);

        for (int c = 0; c < Channels; ++c)
        {
            const auto around = Points4::gather (values[c], firstPoint);
            const auto value = Cubic4::through (around.p0, around.p1, around.p2, around.p3).evaluate (t);
            _mm_storeu_ps (output[c] + k, select (onValue, around.p2, value));
        }
    }

    return k;
}

} // namespace juce::vorn_dsp::sse

#endif
