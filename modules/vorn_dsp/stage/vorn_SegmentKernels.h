#pragma once

namespace juce::vorn_dsp::segment_kernels
{

/** The longest segment, in samples, for which eight consecutive segments
    always span fewer than eight samples, rounding of the positions
    included. */
constexpr float shortSegmentLimit = 0.99f;

/** The longest segment, in samples, that the four-lane kernel takes
    interval by interval (see resampleTinySegments): four or more segments
    fall between every two samples. */
constexpr float tinySegmentLimit = 0.25f;

/** The segment value at x = k * L from `points` (p0 of the batch at index 0,
    captured sample j at index j + 1): the captured sample itself when x
    falls on it, otherwise the cubic through the samples around x. */
template <typename FloatType>
inline FloatType segmentValueAt (const FloatType* points, FloatType x) noexcept
{
    const auto i = (int) x;
    const auto t = x - (FloatType) i;

    return t == 0 ? points[i + 1]
                  : Cubic<FloatType>::through (points[i], points[i + 1], points[i + 2], points[i + 3]).evaluate (t);
}

#if VORN_DSP_SSE
/** The cubics of interval i (from points[c][i + 1] to points[c][i + 2]) of
    `Channels` channels, each in every lane. */
template <int Channels>
inline void broadcastCubics (const float* const* points, int i, sse::Cubic4* cubics) noexcept
{
    for (int c = 0; c < Channels; ++c)
    {
        const auto* p = points[c] + i;
        cubics[c] = sse::broadcast (Cubic<float>::through (p[0], p[1], p[2], p[3]));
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
int resampleTinySegments (const float* const* points, float L, int M, float* const* segments, int k) noexcept
{
    const auto chunks = (int) (1.0f / L) / 4 + 1;
    const auto length = _mm_set1_ps (L);
    const auto four = _mm_set1_ps (4.0f);
    auto interval = (int) ((float) k * L);
    sse::Cubic4 cubic[(size_t) Channels], next[(size_t) Channels];
    broadcastCubics<Channels> (points, interval, cubic);

    while (k + 4 * chunks <= M)
    {
        broadcastCubics<Channels> (points, interval + 1, next);

        const auto start = _mm_set1_ps ((float) interval);
        const auto inInterval = _mm_set1_epi32 (interval);
        auto within = _mm_setzero_si128();
        auto position = sse::counting (k); // whole numbers below 2^24: exact as floats

        for (int j = 0; j < chunks; ++j, position = _mm_add_ps (position, four))
        {
            const auto x = _mm_mul_ps (position, length);
            const auto t = _mm_sub_ps (x, start);
            within = _mm_sub_epi32 (within, _mm_cmpeq_epi32 (_mm_cvttps_epi32 (x), inInterval));

            // Only an interval's first segment can fall on its sample.
            const auto onSample = j == 0 ? _mm_cmpeq_ps (t, _mm_setzero_ps()) : _mm_setzero_ps();

            for (int c = 0; c < Channels; ++c)
                _mm_storeu_ps (segments[c] + k + 4 * j, sse::select (onSample, cubic[c].c0, cubic[c].evaluate (t)));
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
#endif

/** T, the captured samples a batch of M segments of L samples consumes:
    up to the last segment's position, at least one. */
template <typename FloatType>
inline int samplesConsumed (int M, FloatType L) noexcept
{
    const auto last = (FloatType) (M - 1) * L;
    return jmax (1, (int) std::ceil (last));
}

/** Resamples captured audio of `Channels` channels onto the segment grid.

    `points[c]` holds p0 (the sample before the batch) at index 0, the
    captured samples from index 1, and two copies of the newest captured
    sample after them, which stand in for look-ahead points that have not
    arrived yet; it must be readable for 24 entries beyond those. Writes M
    segment values to `segments[c]` at positions k * L (k = 0 .. M - 1, in
    samples from the first captured sample) and returns T, the number of
    captured samples the batch consumes. The channels share the positions,
    so they are computed once for all of them. `cubicTables[c]` is scratch
    memory of four rows `tableStride` apart, each room for 16 entries more
    than the captured samples. */
template <int Channels, typename FloatType>
int resampleToSegments (const FloatType* const* points, FloatType L, int M, FloatType* const* segments,
                        FloatType* const* cubicTables, int tableStride) noexcept
{
    juce::ignoreUnused (cubicTables, tableStride);

    for (int c = 0; c < Channels; ++c)
        segments[c][0] = points[c][1];

    int k = 1;

   #if VORN_DSP_AVX2
    if constexpr (std::is_same_v<FloatType, float>)
        if (avx2::isAvailable())
            k = L <= shortSegmentLimit ? avx2::resampleShortSegments<Channels> (points, L, M, segments, k, cubicTables, tableStride)
                                       : avx2::resampleToSegments<Channels> (points, L, M, segments, k);
   #endif

   #if VORN_DSP_SSE
    if constexpr (std::is_same_v<FloatType, float>)
        if (L <= tinySegmentLimit)
            k = resampleTinySegments<Channels> (points, L, M, segments, k);

    if constexpr (std::is_same_v<FloatType, float>)
    {
        // Four segments at a time. With segments shorter than a sample,
        // neighbouring segments mostly fall between the same two samples:
        // their cubic is computed once and evaluated for all four.
        const auto length = _mm_set1_ps (L);
        const auto zero = _mm_setzero_ps();
        int cachedIndex = -1;
        sse::Cubic4 cached[(size_t) Channels] {};

        for (; k + 4 <= M; k += 4)
        {
            const auto x = _mm_mul_ps (sse::counting (k), length);
            const auto index = _mm_cvttps_epi32 (x);
            const auto t = _mm_sub_ps (x, _mm_cvtepi32_ps (index));
            const auto onSample = _mm_cmpeq_ps (t, zero);
            const auto first = sse::firstLane (index);

            if (first == sse::lastLane (index))
            {
                if (first != cachedIndex)
                {
                    for (int c = 0; c < Channels; ++c)
                    {
                        const auto* p = points[c] + first;
                        cached[c] = sse::broadcast (Cubic<float>::through (p[0], p[1], p[2], p[3]));
                    }

                    cachedIndex = first;
                }

                for (int c = 0; c < Channels; ++c)
                    _mm_storeu_ps (segments[c] + k, sse::select (onSample, cached[c].c0, cached[c].evaluate (t)));
            }
            else
            {
                for (int c = 0; c < Channels; ++c)
                {
                    const auto around = sse::Points4::gather (points[c], index);
                    const auto value = sse::Cubic4::through (around.p0, around.p1, around.p2, around.p3).evaluate (t);
                    _mm_storeu_ps (segments[c] + k, sse::select (onSample, around.p1, value));
                }
            }
        }
    }
   #endif

    for (; k < M; ++k)
        for (int c = 0; c < Channels; ++c)
            segments[c][k] = segmentValueAt (points[c], (FloatType) k * L);

    return samplesConsumed (M, L);
}

/** The crossfade of one pair: the front moves towards the back by `K`, the
    back takes what keeps the pair's sum. Between two non-zero values of the
    same sign the result is held on the right side of the partner against
    rounding: not beyond it up to 100 %, not short of it above. */
template <typename FloatType>
inline void mixPair (FloatType& front, FloatType& back, FloatType K) noexcept
{
    const auto a = front, b = back;
    auto v = a + K * (b - a);
    const bool sameSign = (a > 0 && b > 0) || (a < 0 && b < 0);

    if (sameSign)
    {
        const bool keepBelow = (K <= 1) == (a < b);
        v = keepBelow ? jmin (v, b) : jmax (v, b);
    }

    front = v;
    back = a + b - v;
}

/** Exchanges every pair (j, N - 1 - j), j = 0, 2, 4 ... < N / 2, of every
    group of N values. */
template <typename FloatType>
void exchangePairs (FloatType* values, int numGroups, int N) noexcept
{
   #if VORN_DSP_AVX2
    if constexpr (std::is_same_v<FloatType, float>)
    {
        if (avx2::isAvailable())
        {
            for (int g = 0; g < numGroups; ++g)
                avx2::exchangeGroup (values + g * N, N, (N / 2 + 1) / 2);

            return;
        }
    }
   #endif

    for (int g = 0; g < numGroups; ++g)
    {
        auto* group = values + g * N;

        for (int j = 0; j < N / 2; j += 2)
            std::swap (group[j], group[N - 1 - j]);
    }
}

#if VORN_DSP_SSE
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
    const auto limited = sse::select (keepBelow, _mm_min_ps (v, b), _mm_max_ps (v, b));
    front = sse::select (sameSign, limited, v);
    back = _mm_sub_ps (_mm_add_ps (a, b), front);
}
#endif

/** Mixes every pair (j, N - 1 - j), j = 0, 2, 4 ... < N / 2, of one group
    of N values by `K`. */
template <typename FloatType>
void mixGroup (FloatType* group, int N, FloatType K) noexcept
{
    const int pairs = (N / 2 + 1) / 2;
    int q = 0;

   #if VORN_DSP_AVX2
    if constexpr (std::is_same_v<FloatType, float>)
    {
        if (avx2::isAvailable())
        {
            avx2::mixGroup (group, N, K, pairs);
            return;
        }
    }
   #endif

   #if VORN_DSP_SSE
    if constexpr (std::is_same_v<FloatType, float>)
    {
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
    }
   #endif

    for (; q < pairs; ++q)
        mixPair (group[2 * q], group[N - 1 - 2 * q], K);
}

/** Mixes every group g by `mixOfGroup (g)`; a mix of 0 or less leaves the
    group alone. */
template <typename FloatType, typename MixOfGroup>
void mixPairs (FloatType* values, int numGroups, int N, MixOfGroup&& mixOfGroup) noexcept
{
    for (int g = 0; g < numGroups; ++g)
    {
        const FloatType K = mixOfGroup (g);

        if (K > 0)
            mixGroup (values + g * N, N, K);
    }
}

/** Resamples a batch of M segment values of `Channels` channels back to T
    audio samples.

    `values[c]` holds, by index, the previous batch's last p1 of the output
    interpolator at 0, the batch values oldest first from 1 to M, and a copy
    of the newest at M + 1 for the one look-ahead beyond it. Output sample k
    lies at distance d = (M - 1) - k / L from the newest value.

    The interpolator's p2 sits at distance r, its points p0..p3 at distances
    r + 2 .. r - 1 (indices M - r - 2 .. M - r + 1). Advancing it while p2
    lies beyond d and the look-ahead exists leaves r = min (M - 2,
    max (floor (d), 1)) at every sample, so each sample is computed on its
    own. Once d falls below r (the look-ahead would pass the newest value),
    this and the remaining samples are interpolated linearly.
    Writes each channel's last p1 of the interpolator to `lastP1[c]`. */
template <int Channels, typename FloatType>
void resampleToAudio (const FloatType* const* values, FloatType L, int M, int T, FloatType* const* output, FloatType* lastP1) noexcept
{
    auto distanceOf = [L, M] (int k) { return (FloatType) (M - 1) - (FloatType) k / L; };
    auto pointOf = [M] (FloatType d) { return jmin (M - 2, jmax ((int) std::floor (d), 1)); };

    for (int c = 0; c < Channels; ++c)
        output[c][0] = values[c][1];

    int k = 1;

    // The distance only falls from sample to sample, so the samples keep
    // their look-ahead up to a point and lose it from there on: that point
    // is found once, not asked for sample by sample (a division each). Only
    // the samples within the last segment lose it, a few at most, so it is
    // looked for from the end. `lastDistance` keeps the distance of that
    // point (of the last sample when all keep their look-ahead), which the
    // code after the cubics needs again. A sample has its look-ahead when
    // r <= d, which comes down to d >= min (1, M - 2), since r is the
    // floor of d clamped to [1, M - 2]: no floor needed.
    int lookAheadEnd = T;
    FloatType lastDistance = 0;
    const auto lookAheadLimit = (FloatType) jmin (1, M - 2);

    while (lookAheadEnd > k)
    {
        const auto d = distanceOf (lookAheadEnd - 1);

        if (lookAheadEnd == T)
            lastDistance = d;

        if (d >= lookAheadLimit)
            break;

        lastDistance = d;
        --lookAheadEnd;
    }

   #if VORN_DSP_AVX2
    if constexpr (std::is_same_v<FloatType, float>)
        if (avx2::isAvailable())
            k = avx2::resampleToAudio<Channels> (values, L, M, output, k, lookAheadEnd);
   #endif

   #if VORN_DSP_SSE
    if constexpr (std::is_same_v<FloatType, float>)
    {
        const auto length = _mm_set1_ps (L);
        const auto newest = _mm_set1_ps ((float) (M - 1));
        const auto highest = _mm_set1_ps ((float) (M - 2));
        const auto one = _mm_set1_ps (1.0f);

        // Whole chunks of four whose last sample still has its look-ahead.
        for (; k + 4 <= lookAheadEnd; k += 4)
        {
            const auto d = _mm_sub_ps (newest, _mm_div_ps (sse::counting (k), length));
            const auto r = _mm_min_ps (highest, _mm_max_ps (_mm_cvtepi32_ps (_mm_cvttps_epi32 (d)), one));
            const auto firstPoint = _mm_cvttps_epi32 (_mm_sub_ps (highest, r));
            const auto t = _mm_sub_ps (_mm_add_ps (r, one), d);
            const auto onValue = _mm_cmpeq_ps (d, r);

            for (int c = 0; c < Channels; ++c)
            {
                const auto around = sse::Points4::gather (values[c], firstPoint);
                const auto value = sse::Cubic4::through (around.p0, around.p1, around.p2, around.p3).evaluate (t);
                _mm_storeu_ps (output[c] + k, sse::select (onValue, around.p2, value));
            }
        }
    }
   #endif

    for (; k < lookAheadEnd; ++k)
    {
        const auto d = distanceOf (k);
        const auto r = pointOf (d);

        for (int c = 0; c < Channels; ++c)
        {
            const auto* v = values[c] + M - r;
            output[c][k] = d == (FloatType) r ? v[0]
                                              : Cubic<FloatType>::through (v[-2], v[-1], v[0], v[1])
                                                    .evaluate ((FloatType) (r + 1) - d);
        }
    }

    const auto lastPoint = T > 1 ? pointOf (jmax ((FloatType) 0, lastDistance)) : M - 2;

    for (int c = 0; c < Channels; ++c)
        lastP1[c] = values[c][M - lastPoint - 1];

    for (; k < T; ++k)
    {
        const auto d = jmax ((FloatType) 0, k == lookAheadEnd ? lastDistance : distanceOf (k));
        const auto i = (int) d;
        const auto f = d - (FloatType) i;

        for (int c = 0; c < Channels; ++c)
        {
            const auto u = values[c][M - i];
            const auto o = values[c][M - i - 1];

            if (f == 0)
            {
                output[c][k] = u;
                continue;
            }

            auto y = u * (1 - f) + o * f;

            if (u != 0 && o != 0 && ((u > 0) == (o > 0)))
                y = jlimit (jmin (u, o), jmax (u, o), y);

            output[c][k] = y;
        }
    }
}

} // namespace juce::vorn_dsp::segment_kernels
