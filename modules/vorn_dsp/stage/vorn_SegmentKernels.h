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

    return t == 0 ? points[i + 1] : Cubic<FloatType>::through (points[i], points[i + 1], points[i + 2], points[i + 3]).evaluate (t);
}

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
int resampleToSegments (const FloatType* const* points, FloatType L, int M, FloatType* const* segments, FloatType* const* cubicTables,
                        int tableStride) noexcept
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
    {
        if (simd::allows (4))
        {
            if (L <= tinySegmentLimit)
                k = sse::resampleTinySegments<Channels> (points, L, M, segments, k);

            k = sse::resampleToSegments<Channels> (points, L, M, segments, k);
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
        if (simd::allows (4))
            q = sse::mixGroup (group, N, K, pairs);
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
        if (simd::allows (4))
            k = sse::resampleToAudio<Channels> (values, L, M, output, k, lookAheadEnd);
#endif

    for (; k < lookAheadEnd; ++k)
    {
        const auto d = distanceOf (k);
        const auto r = pointOf (d);

        for (int c = 0; c < Channels; ++c)
        {
            const auto* v = values[c] + M - r;
            output[c][k] =
                d == (FloatType) r ? v[0] : Cubic<FloatType>::through (v[-2], v[-1], v[0], v[1]).evaluate ((FloatType) (r + 1) - d);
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
