#pragma once

namespace juce::vorn_dsp::parallel_sum
{

/** How one stage's delivery meets the sum of the stages before it. */
enum class Contribution
{
    replaces, // the first stage to write: its delivery replaces the block
    adds,     // a later sounding stage: its delivery is added
    none      // a later silent stage: nothing is added
};

#if VORN_DSP_SSE
/** The parallel routing's sum in one pass: per sample, stage 0's delivery,
    then each later stage's contribution, each followed by that stage's
    tone filter (when active), written to `output`.

    Done stage after stage, each filter's recurrence waits sample by sample
    for its own previous sample. In one pass the three recurrences overlap:
    stage 1's filter works on sample i while stage 0's already works on
    i + 1. Stereo channels share one vector, each lane computing exactly
    what the scalar filter computes, so the result is the same bits. */
template <int NumStages>
void sumAndFilter (IIRFilter_OrderTwo<float>* const* filters, const float* const* const* deliveries, const Contribution* how,
                   float* const* output, int numChannels, int numSamples) noexcept
{
    jassert (how[0] == Contribution::replaces);

    for (int c = 0; c < numChannels; c += 2)
    {
        const bool pair = c + 1 < numChannels;
        const auto second = pair ? c + 1 : c;

        constexpr auto stages = (size_t) NumStages;
        sse::Section4 section[stages];
        bool active[stages];
        const float* left[stages];
        const float* right[stages];

        for (int s = 0; s < NumStages; ++s)
        {
            const auto& f = *filters[s];
            active[s] = f.active;
            section[s] = { _mm_set1_ps (f.coeffs[0]),
                           _mm_set1_ps (f.coeffs[1]),
                           _mm_set1_ps (f.coeffs[2]),
                           _mm_set1_ps (f.coeffs[3]),
                           _mm_set1_ps (f.coeffs[4]),
                           _mm_setr_ps (f.z1[(size_t) c], f.z1[(size_t) second], 0, 0),
                           _mm_setr_ps (f.z2[(size_t) c], f.z2[(size_t) second], 0, 0) };
            left[s] = deliveries[s][c];
            right[s] = deliveries[s][second];
        }

        auto* outLeft = output[c];
        auto* outRight = output[second];

        for (int i = 0; i < numSamples; ++i)
        {
            __m128 sum = _mm_setzero_ps();

            for (int s = 0; s < NumStages; ++s)
            {
                if (how[s] != Contribution::none)
                {
                    const auto delivered = _mm_setr_ps (left[s][i], right[s][i], 0, 0);
                    sum = how[s] == Contribution::replaces ? delivered : _mm_add_ps (sum, delivered);
                }

                if (active[s])
                    sum = section[s].step (sum);
            }

            outLeft[i] = _mm_cvtss_f32 (sum);
            if (pair)
                outRight[i] = _mm_cvtss_f32 (_mm_shuffle_ps (sum, sum, _MM_SHUFFLE (1, 1, 1, 1)));
        }

        for (int s = 0; s < NumStages; ++s)
        {
            if (! active[s])
                continue;

            auto& f = *filters[s];
            alignas (16) float state[2][4];
            _mm_store_ps (state[0], section[s].s1);
            _mm_store_ps (state[1], section[s].s2);
            f.z1[(size_t) c] = state[0][0];
            f.z2[(size_t) c] = state[1][0];

            if (pair)
            {
                f.z1[(size_t) second] = state[0][1];
                f.z2[(size_t) second] = state[1][1];
            }
        }
    }
}
#endif

} // namespace juce::vorn_dsp::parallel_sum
