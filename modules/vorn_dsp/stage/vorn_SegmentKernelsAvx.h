#pragma once

// Eight-lane versions of the two resampling kernels for processors with AVX2,
// chosen at run time. Every lane performs the operations of the scalar
// kernels in the same order (no fused multiply-add), so the results are
// bit-identical on every processor.

#if VORN_DSP_AVX2

namespace juce::vorn_dsp::avx2
{

/** Whether the eight-lane kernels run: the processor has AVX2 and they are
    allowed (see simd::widestAllowed). */
inline bool isAvailable() noexcept
{
    static const bool available = SystemStats::hasAVX2();
    return available && simd::allows (8);
}

/** Eight cubics side by side. */
using Cubic8 = Cubic<Lanes8>;

VORN_AVX2_FUNCTION inline __m256 counting (int first) noexcept
{
    return _mm256_cvtepi32_ps (_mm256_add_epi32 (_mm256_set1_epi32 (first), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7)));
}

/** The four points from `first` in the low half, from `second` in the high. */
VORN_AVX2_FUNCTION inline __m256 twoRows (const float* first, const float* second) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (first)), _mm_loadu_ps (second), 1);
}

/** p0..p3 for eight lanes whose first points stand at `points + at[j]`. */
VORN_AVX2_FUNCTION inline void gather (const float* points, const int* at, __m256& p0, __m256& p1, __m256& p2, __m256& p3) noexcept
{
    const auto r0 = twoRows (points + at[0], points + at[4]);
    const auto r1 = twoRows (points + at[1], points + at[5]);
    const auto r2 = twoRows (points + at[2], points + at[6]);
    const auto r3 = twoRows (points + at[3], points + at[7]);
    const auto t0 = _mm256_unpacklo_ps (r0, r1), t1 = _mm256_unpackhi_ps (r0, r1);
    const auto t2 = _mm256_unpacklo_ps (r2, r3), t3 = _mm256_unpackhi_ps (r2, r3);
    p0 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
    p1 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
    p2 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
    p3 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
}

/** p0..p3 for eight lanes whose first points stand at `points + index[j]`. */
VORN_AVX2_FUNCTION inline void gather (const float* points, __m256i index, __m256& p0, __m256& p1, __m256& p2, __m256& p3) noexcept
{
    alignas (32) int at[8];
    _mm256_store_si256 (reinterpret_cast<__m256i*> (at), index);
    gather (points, at, p0, p1, p2, p3);
}

/** The cubics of the first `count` intervals between captured samples
    (interval i runs from points[i + 1] to points[i + 2]) as four rows of
    coefficients, `stride` apart: c0 of interval i at table[i], c1 at
    table[stride + i], and so on. Eight intervals at a time from plain
    loads, with the operations of cubicThrough, so the same bits. Fills
    whole chunks of eight: `points` must be readable up to the round-up of
    `count` to eight, plus three. */
VORN_AVX2_FUNCTION inline void tabulateCubics (const float* points, int count, float* table, int stride) noexcept
{
    for (int i = 0; i < count; i += 8)
    {
        const auto* p = points + i;
        const auto cubic = Cubic8::through (_mm256_loadu_ps (p), _mm256_loadu_ps (p + 1), _mm256_loadu_ps (p + 2), _mm256_loadu_ps (p + 3));
        _mm256_storeu_ps (table + i, cubic.c0);
        _mm256_storeu_ps (table + stride + i, cubic.c1);
        _mm256_storeu_ps (table + 2 * stride + i, cubic.c2);
        _mm256_storeu_ps (table + 3 * stride + i, cubic.c3);
    }
}

/** Segment values k .. k + 7 at `position` (k .. k + 7 as floats), from the
    cubics of the intervals in `table`; see resampleShortSegments. */
template <int Channels>
VORN_AVX2_FUNCTION inline void shortSegmentChunk (const float* const* table, int stride, float* const* out, int k, __m256 position,
                                                  __m256 length) noexcept
{
    const auto x = _mm256_mul_ps (position, length);
    const auto index = _mm256_cvttps_epi32 (x);
    const auto t = _mm256_sub_ps (x, _mm256_cvtepi32_ps (index));
    const auto onSample = _mm256_cmp_ps (t, _mm256_setzero_ps(), _CMP_EQ_OQ);
    const auto first = _mm256_cvtsi256_si32 (index);
    const auto offset = _mm256_sub_epi32 (index, _mm256_set1_epi32 (first));

    for (int c = 0; c < Channels; ++c)
    {
        const auto* row = table[c] + first;
        const Cubic8 cubic { _mm256_permutevar8x32_ps (_mm256_loadu_ps (row), offset),
                             _mm256_permutevar8x32_ps (_mm256_loadu_ps (row + stride), offset),
                             _mm256_permutevar8x32_ps (_mm256_loadu_ps (row + 2 * stride), offset),
                             _mm256_permutevar8x32_ps (_mm256_loadu_ps (row + 3 * stride), offset) };
        _mm256_storeu_ps (out[c] + k, _mm256_blendv_ps (cubic.evaluate (t), cubic.c0, onSample));
    }
}

/** Segment values from k on, for segments no longer than
    `shortSegmentLimit` samples; see segment_kernels::resampleToSegments.

    Eight such segments span less than eight samples, so the eight lanes'
    intervals lie within eight consecutive intervals from the first lane's
    on. Every interval's cubic is computed once, beforehand, into `tables`
    (one per channel, see tabulateCubics); each chunk then loads the eight
    entries from its first interval on and each lane permutes its own into
    place. That leaves no branch in the loop: the segment grid wanders
    across the samples irregularly, and branching on where a chunk falls
    mispredicts often. Returns the k it stopped at. */
template <int Channels>
VORN_AVX2_FUNCTION int resampleShortSegments (const float* const* points, float L, int M, float* const* segments, int k,
                                              float* const* tables, int stride) noexcept
{
    const auto intervals = (int) ((float) (M - 1) * L) + 1;

    for (int c = 0; c < Channels; ++c)
        tabulateCubics (points[c], intervals, tables[c], stride);

    // Local copies of the channels' pointers: the stores below may alias
    // anything, and would otherwise make every chunk load them again.
    const float* table[(size_t) Channels];
    float* out[(size_t) Channels];

    for (int c = 0; c < Channels; ++c)
    {
        table[c] = tables[c];
        out[c] = segments[c];
    }

    const auto length = _mm256_set1_ps (L);
    const auto eight = _mm256_set1_ps (8.0f);
    auto position = counting (k); // whole numbers below 2^24: exact as floats

    for (; k + 8 <= M; k += 8, position = _mm256_add_ps (position, eight))
        shortSegmentChunk<Channels> (table, stride, out, k, position, length);

    // The last few values, too few for a chunk of their own, come from one
    // more chunk that ends with the batch: it writes some values again,
    // with the same bits, instead of leaving them to scalar code.
    if (k < M && M - 8 >= 1)
    {
        shortSegmentChunk<Channels> (table, stride, out, M - 8, counting (M - 8), length);
        k = M;
    }

    return k;
}

/** Segment values from k on, in chunks of eight, for segments longer than
    `shortSegmentLimit` samples (shorter ones take resampleShortSegments);
    see segment_kernels::resampleToSegments. A chunk then spans six samples
    or more, so each lane gathers its own four points. Returns the k it
    stopped at. */
template <int Channels>
VORN_AVX2_FUNCTION int resampleToSegments (const float* const* points, float L, int M, float* const* segments, int k) noexcept
{
    const auto length = _mm256_set1_ps (L);
    const auto zero = _mm256_setzero_ps();

    for (; k + 8 <= M; k += 8)
    {
        const auto x = _mm256_mul_ps (counting (k), length);
        const auto index = _mm256_cvttps_epi32 (x);
        const auto t = _mm256_sub_ps (x, _mm256_cvtepi32_ps (index));
        const auto onSample = _mm256_cmp_ps (t, zero, _CMP_EQ_OQ);

        for (int c = 0; c < Channels; ++c)
        {
            __m256 p0, p1, p2, p3;
            gather (points[c], index, p0, p1, p2, p3);
            const auto cubic = Cubic8::through (p0, p1, p2, p3);
            _mm256_storeu_ps (segments[c] + k, _mm256_blendv_ps (cubic.evaluate (t), p1, onSample));
        }
    }

    return k;
}

/** Eight mixPairs side by side: fronts `a`, backs `b`, the same operations
    lane by lane, so the same bits. */
VORN_AVX2_FUNCTION inline void mixEightPairs (__m256 a, __m256 b, __m256 k, bool upToFull, __m256& front, __m256& back) noexcept
{
    const auto zero = _mm256_setzero_ps();
    const auto v = _mm256_add_ps (a, _mm256_mul_ps (k, _mm256_sub_ps (b, a)));
    const auto sameSign = _mm256_or_ps (_mm256_and_ps (_mm256_cmp_ps (a, zero, _CMP_GT_OQ), _mm256_cmp_ps (b, zero, _CMP_GT_OQ)),
                                        _mm256_and_ps (_mm256_cmp_ps (a, zero, _CMP_LT_OQ), _mm256_cmp_ps (b, zero, _CMP_LT_OQ)));
    const auto rising = _mm256_cmp_ps (a, b, _CMP_LT_OQ);
    const auto keepBelow = upToFull ? rising : _mm256_xor_ps (rising, _mm256_cmp_ps (zero, zero, _CMP_EQ_OQ));
    const auto limited = _mm256_blendv_ps (_mm256_max_ps (v, b), _mm256_min_ps (v, b), keepBelow);
    front = _mm256_blendv_ps (v, limited, sameSign);
    back = _mm256_sub_ps (_mm256_add_ps (a, b), front);
}

/** Applies `pairOp (fronts, backs, newFronts, newBacks)` to eight pairs in
    place: their fronts are the even lanes of the sixteen values `lo`, `hi`
    (oldest first), their backs the odd lanes of the sixteen values `loB`,
    `hiB` (newest first). Each half of the sixteen values takes one lane
    permutation and a blend each way: the shuffle unit, which takes one
    operation per cycle, has half as much to do as with pairwise
    unpacking. */
template <typename PairOp>
VORN_AVX2_FUNCTION inline void eightPairsInPlace (__m256& lo, __m256& hi, __m256& loB, __m256& hiB, PairOp&& pairOp) noexcept
{
    const auto evens = _mm256_setr_epi32 (0, 2, 4, 6, 0, 2, 4, 6);
    const auto oddsNewestFirst = _mm256_setr_epi32 (7, 5, 3, 1, 7, 5, 3, 1);
    const auto a = _mm256_blend_ps (_mm256_permutevar8x32_ps (lo, evens), _mm256_permutevar8x32_ps (hi, evens), 0xf0);
    const auto b = _mm256_blend_ps (_mm256_permutevar8x32_ps (hiB, oddsNewestFirst), _mm256_permutevar8x32_ps (loB, oddsNewestFirst), 0xf0);

    __m256 front, back;
    pairOp (a, b, front, back);

    lo = _mm256_blend_ps (lo, _mm256_permutevar8x32_ps (front, _mm256_setr_epi32 (0, 0, 1, 1, 2, 2, 3, 3)), 0x55);
    hi = _mm256_blend_ps (hi, _mm256_permutevar8x32_ps (front, _mm256_setr_epi32 (4, 4, 5, 5, 6, 6, 7, 7)), 0x55);
    loB = _mm256_blend_ps (loB, _mm256_permutevar8x32_ps (back, _mm256_setr_epi32 (7, 7, 6, 6, 5, 5, 4, 4)), 0xaa);
    hiB = _mm256_blend_ps (hiB, _mm256_permutevar8x32_ps (back, _mm256_setr_epi32 (3, 3, 2, 2, 1, 1, 0, 0)), 0xaa);
}

/** Applies `pairOp` (see eightPairsInPlace) to every pair (j, N - 1 - j),
    j = 0, 2, 4 ... of a group, `pairs` of them: eight at a time while the
    fronts' and the backs' sixteen values lie apart, then the at most eight
    pairs left in the middle in one go, with masked loads and stores that
    touch only those pairs' values: all of them are read before any is
    written, since the values of the middle pairs interleave, and values
    beyond the group (small groups) are neither read nor written. */
template <typename PairOp>
VORN_AVX2_FUNCTION inline void forEveryPair (float* group, int N, int pairs, PairOp&& pairOp) noexcept
{
    int q = 0;

    for (; q + 8 <= pairs && 4 * q + 32 <= N; q += 8)
    {
        auto* fronts = group + 2 * q;
        auto* backs = group + N - 16 - 2 * q;
        auto lo = _mm256_loadu_ps (fronts), hi = _mm256_loadu_ps (fronts + 8);
        auto loB = _mm256_loadu_ps (backs), hiB = _mm256_loadu_ps (backs + 8);

        eightPairsInPlace (lo, hi, loB, hiB, pairOp);

        _mm256_storeu_ps (fronts, lo);
        _mm256_storeu_ps (fronts + 8, hi);
        _mm256_storeu_ps (backs, loB);
        _mm256_storeu_ps (backs + 8, hiB);
    }

    const auto left = pairs - q;
    jassert (left <= 8);

    if (left <= 0)
        return;

    // Pair q + i is in use when i < left: fronts at even lanes 0, 2, 4, 6
    // of the low half for i = 0 .. 3 and of the high half for 4 .. 7; backs
    // at odd lanes 7, 5, 3, 1 of the high half for i = 0 .. 3 and of the low
    // half for 4 .. 7.
    const auto count = _mm256_set1_epi32 (left);
    constexpr int none = 8;
    const auto frontsLow = _mm256_cmpgt_epi32 (count, _mm256_setr_epi32 (0, none, 1, none, 2, none, 3, none));
    const auto frontsHigh = _mm256_cmpgt_epi32 (count, _mm256_setr_epi32 (4, none, 5, none, 6, none, 7, none));
    const auto backsLow = _mm256_cmpgt_epi32 (count, _mm256_setr_epi32 (none, 7, none, 6, none, 5, none, 4));
    const auto backsHigh = _mm256_cmpgt_epi32 (count, _mm256_setr_epi32 (none, 3, none, 2, none, 1, none, 0));

    auto* fronts = group + 2 * q;
    auto* backs = group + N - 16 - 2 * q;
    auto lo = _mm256_maskload_ps (fronts, frontsLow), hi = _mm256_maskload_ps (fronts + 8, frontsHigh);
    auto loB = _mm256_maskload_ps (backs, backsLow), hiB = _mm256_maskload_ps (backs + 8, backsHigh);

    eightPairsInPlace (lo, hi, loB, hiB, pairOp);

    _mm256_maskstore_ps (fronts, frontsLow, lo);
    _mm256_maskstore_ps (fronts + 8, frontsHigh, hi);
    _mm256_maskstore_ps (backs, backsLow, loB);
    _mm256_maskstore_ps (backs + 8, backsHigh, hiB);
}

// The pair operations are classes, not lambdas: a lambda's call operator
// does not take its enclosing function's instruction set, and some
// compilers refuse eight-lane arguments without it.

/** mixEightPairs by one mix `k`. */
struct MixEightPairs
{
    __m256 k;
    bool upToFull;

    VORN_AVX2_FUNCTION void operator() (__m256 a, __m256 b, __m256& front, __m256& back) const noexcept
    {
        mixEightPairs (a, b, k, upToFull, front, back);
    }
};

/** Each pair's values trade places. */
struct ExchangeEightPairs
{
    VORN_AVX2_FUNCTION void operator() (__m256 a, __m256 b, __m256& front, __m256& back) const noexcept
    {
        front = b;
        back = a;
    }
};

/** segment_kernels::mixGroup, every pair of the group at once. */
VORN_AVX2_FUNCTION inline void mixGroup (float* group, int N, float K, int pairs) noexcept
{
    forEveryPair (group, N, pairs, MixEightPairs { _mm256_set1_ps (K), K <= 1 });
}

/** segment_kernels::exchangePairs for one group, every pair at once. */
VORN_AVX2_FUNCTION inline void exchangeGroup (float* group, int N, int pairs) noexcept
{
    forEveryPair (group, N, pairs, ExchangeEightPairs {});
}

/** Output samples from k up to `lookAheadEnd`, the first sample without its
    look-ahead, in chunks of eight; see segment_kernels::resampleToAudio.

    Where a chunk's samples lie takes a division and a dozen dependent
    steps, and its values then wait on that chain, the loads and the cubic:
    chunk by chunk, that chain is longer than the processor can look ahead
    to overlap the next chunks. So the positions of a run of chunks are
    worked out first (independent of each other, they overlap freely), then
    the values, from positions that are ready. Returns the k it stopped at. */
template <int Channels>
VORN_AVX2_FUNCTION int resampleToAudio (const float* const* values, float L, int M, float* const* output, int k, int lookAheadEnd) noexcept
{
    const auto length = _mm256_set1_ps (L);
    const auto newest = _mm256_set1_ps ((float) (M - 1));
    const auto highest = _mm256_set1_ps ((float) (M - 2));
    const auto one = _mm256_set1_ps (1.0f);

    constexpr int run = 16;
    alignas (32) int firstPoints[run][8];
    alignas (32) float fractions[run][8];
    alignas (32) float onValues[run][8];
    int starts[run];

    while (k < lookAheadEnd && lookAheadEnd - 8 >= 1)
    {
        int chunks = 0;

        for (; chunks < run && k < lookAheadEnd; ++chunks, k += 8)
        {
            // The last chunk ends with the last sample that has its
            // look-ahead, writing some samples again, with the same bits,
            // rather than leaving the few that do not fill a chunk to
            // scalar code.
            k = jmin (k, lookAheadEnd - 8);
            starts[chunks] = k;

            const auto d = _mm256_sub_ps (newest, _mm256_div_ps (counting (k), length));
            const auto r = _mm256_min_ps (highest, _mm256_max_ps (_mm256_cvtepi32_ps (_mm256_cvttps_epi32 (d)), one));
            _mm256_store_si256 (reinterpret_cast<__m256i*> (firstPoints[chunks]), _mm256_cvttps_epi32 (_mm256_sub_ps (highest, r)));
            _mm256_store_ps (fractions[chunks], _mm256_sub_ps (_mm256_add_ps (r, one), d));
            _mm256_store_ps (onValues[chunks], _mm256_cmp_ps (d, r, _CMP_EQ_OQ));
        }

        for (int i = 0; i < chunks; ++i)
        {
            const auto t = _mm256_load_ps (fractions[i]);
            const auto onValue = _mm256_load_ps (onValues[i]);

            for (int c = 0; c < Channels; ++c)
            {
                __m256 p0, p1, p2, p3;
                gather (values[c], firstPoints[i], p0, p1, p2, p3);
                const auto cubic = Cubic8::through (p0, p1, p2, p3);
                _mm256_storeu_ps (output[c] + starts[i], _mm256_blendv_ps (cubic.evaluate (t), p2, onValue));
            }
        }
    }

    return k;
}

} // namespace juce::vorn_dsp::avx2

#endif
