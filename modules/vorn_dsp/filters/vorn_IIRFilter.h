#pragma once

namespace juce::vorn_dsp
{

#if VORN_DSP_SSE
namespace sse
{
/** A second-order section's coefficients and state in four lanes: lane by
    lane the operations of the scalar filter in the same order, so the same
    bits. */
using Section4 = BiquadSection<Lanes4>;
} // namespace sse
#endif

/** A per-channel second-order section (transposed direct form II) whose
    frequency, Q and gain are ramped arguments. Subclasses supply the
    coefficient formula in `_setCoeffs`. While the gain sits at exactly 0 dB
    the filter is skipped. */
template <typename FloatType>
class IIRFilter_OrderTwo : public Processor<FloatType>
{
public:
    using typename Processor<FloatType>::InputBlock;
    using typename Processor<FloatType>::OutputBlock;

    /** Brings the coefficients up to date for one block of `numSamples`. */
    void checkCoeffs (int numSamples)
    {
        _checkCoeffs();

        bool changed = false;
        changed = updateApplied (frequency, appliedFrequency, numSamples) || changed;
        changed = updateApplied (q, appliedQ, numSamples) || changed;
        changed = updateApplied (gain, appliedGain, numSamples) || changed;

        if (changed)
            _setCoeffs (appliedFrequency, appliedQ, appliedGain);

        const bool flat = gain.isAtRest (0);

        // Coming back from being skipped: resume from silence.
        if (! changed && ! active && ! flat)
            clearState();

        active = ! flat;
    }

    /** Filters channels [0, numChannels) of `block` in place. Channels are
        taken two at a time: each runs a serial recurrence, and interleaving
        two of them keeps the processor busy while one waits. */
    void filterInPlace (OutputBlock& block, int numSamples) noexcept
    {
        const auto channels = jmin ((int) block.getNumChannels(), numChannels);
        int c = 0;

        for (; c + 1 < channels; c += 2)
            filterTwo (block.getChannelPointer ((size_t) c), block.getChannelPointer ((size_t) c + 1), c, numSamples);

        for (; c < channels; ++c)
            filterOne (block.getChannelPointer ((size_t) c), c, numSamples);
    }

    /** Filters several blocks, each with its own filter, side by side:
        block b's channels [0, numChannels) with `filters[b]`, read from
        `sources[b]` (which may be the block itself) and written to
        `blocks[b]`, skipping filters that are not active (their blocks are
        left alone). Each filter runs a serial recurrence whose every sample
        waits for the one before; run one after another, the processor
        mostly waits, while side by side their recurrences overlap. Up to
        eight channels go into two vectors of four lanes, each lane doing
        what `filterOne` does, so the results are the same bits; more than
        that are filtered in turn. */
    static void filterSideBySide (IIRFilter_OrderTwo* const* filters, const FloatType* const* const* sources,
                                  FloatType* const* const* blocks, int numBlocks, int numChannels, int numSamples) noexcept
    {
        constexpr int maxLanes = 8;
        IIRFilter_OrderTwo* laneFilter[maxLanes] {};
        const FloatType* laneSource[maxLanes] {};
        FloatType* laneSamples[maxLanes] {};
        int laneChannel[maxLanes] {};
        int lanes = 0;

        auto filterAlone = [numSamples] (IIRFilter_OrderTwo* filter, const FloatType* source, FloatType* samples, int c) {
            if (source != samples)
                std::copy (source, source + numSamples, samples);

            filter->filterOne (samples, c, numSamples);
        };

        for (int b = 0; b < numBlocks; ++b)
        {
            auto* filter = filters[b];

            if (! filter->active)
                continue;

            for (int c = 0; c < jmin (numChannels, filter->numChannels); ++c)
            {
                if (lanes == maxLanes)
                {
                    filterAlone (filter, sources[b][c], blocks[b][c], c);
                    continue;
                }

                laneFilter[lanes] = filter;
                laneSource[lanes] = sources[b][c];
                laneSamples[lanes] = blocks[b][c];
                laneChannel[lanes] = c;
                ++lanes;
            }
        }

#if VORN_DSP_SSE
        if constexpr (std::is_same_v<FloatType, float>)
        {
            if (lanes > 1 && simd::allows (4))
            {
                filterLanes (laneFilter, laneSource, laneSamples, laneChannel, lanes, numSamples);
                return;
            }
        }
#endif

        for (int lane = 0; lane < lanes; ++lane)
            filterAlone (laneFilter[lane], laneSource[lane], laneSamples[lane], laneChannel[lane]);
    }

    FloatArg_v2<FloatType, false> frequency { 1000 };
    FloatArg_v2<FloatType, false> q { 1 };
    FloatArg_v2<FloatType, false> gain { 0 };
    int numChannels = 0;
    FloatType coeffs[5] { 1, 0, 0, 0, 0 };
    FloatType appliedFrequency = 1000, appliedQ = 1, appliedGain = 0;
    PerChannel<FloatType> z1, z2;
    bool active = true;

protected:
    void _process (const InputBlock& input, OutputBlock& output) override
    {
        const auto n = (int) output.getNumSamples();
        checkCoeffs (n);
        Processor<FloatType>::copyOverlap (input, output);

        if (active)
            filterInPlace (output, jmin (n, (int) input.getNumSamples()));
    }

    void _prepare (const dsp::ProcessSpec& setup) override
    {
        numChannels = (int) setup.numChannels;
        z1.assign (numChannels, FloatType (0));
        z2.assign (numChannels, FloatType (0));

        for (auto* argument : { &frequency, &q, &gain })
            argument->setQueueSize ((int) setup.maximumBlockSize);
    }

    void _reset() override
    {
        for (auto* argument : { &frequency, &q, &gain })
            argument->resetForSampleRate (this->sampleRate);

        clearState();
    }

    virtual void _setCoeffs (FloatType frequencyHz, FloatType quality, FloatType gainDb) = 0;
    virtual void _checkCoeffs() {}

    void clearState() noexcept
    {
        std::fill (z1.begin(), z1.end(), FloatType (0));
        std::fill (z2.begin(), z2.end(), FloatType (0));
    }

private:
    /** Channel c's section: the coefficients with its state. */
    BiquadSection<FloatType> sectionOf (int c) const noexcept
    {
        return { coeffs[0], coeffs[1], coeffs[2], coeffs[3], coeffs[4], z1[(size_t) c], z2[(size_t) c] };
    }

    void filterOne (FloatType* samples, int c, int numSamples) noexcept
    {
        auto section = sectionOf (c);

        for (int i = 0; i < numSamples; ++i)
            samples[i] = section.step (samples[i]);

        z1[(size_t) c] = section.s1;
        z2[(size_t) c] = section.s2;
    }

#if VORN_DSP_SSE
    /** `filterOne` for up to eight lanes at once, in two vectors of four,
        from `source[lane]` to `samples[lane]`. */
    static void filterLanes (IIRFilter_OrderTwo* const* filter, const float* const* source, float* const* samples, const int* channel,
                             int lanes, int numSamples) noexcept
    {
        switch (lanes)
        {
            case 2: filterLanes<2> (filter, source, samples, channel, numSamples); break;
            case 3: filterLanes<3> (filter, source, samples, channel, numSamples); break;
            case 4: filterLanes<4> (filter, source, samples, channel, numSamples); break;
            case 5: filterLanes<5> (filter, source, samples, channel, numSamples); break;
            case 6: filterLanes<6> (filter, source, samples, channel, numSamples); break;
            case 7: filterLanes<7> (filter, source, samples, channel, numSamples); break;
            default: filterLanes<8> (filter, source, samples, channel, numSamples); break;
        }
    }

    /** `filterOne` for `Lanes` lanes at once. Lanes without a channel of
        their own read lane 0's source through zero coefficients, and are
        never stored.

        Each lane's samples lie in a row of their own, while a step takes one
        sample of every lane: four samples of four lanes are loaded as four
        rows and transposed into four steps' inputs (and the outputs back),
        with a few shuffles where gathering lane by lane would take a load
        and an insert for every sample of every lane. */
    template <int Lanes>
    static void filterLanes (IIRFilter_OrderTwo* const* filter, const float* const* source, float* const* samples, const int* channel,
                             int numSamples) noexcept
    {
        constexpr auto lanes = (size_t) Lanes;
        constexpr auto vectors = (lanes + 3) / 4;
        alignas (16) float row[7][4 * vectors] {};

        for (size_t lane = 0; lane < lanes; ++lane)
        {
            const auto* f = filter[lane];
            for (size_t k = 0; k < 5; ++k)
                row[k][lane] = f->coeffs[k];
            row[5][lane] = f->z1[(size_t) channel[lane]];
            row[6][lane] = f->z2[(size_t) channel[lane]];
        }

        sse::Section4 section[vectors];

        for (size_t v = 0; v < vectors; ++v)
            section[v] = { _mm_load_ps (row[0] + 4 * v), _mm_load_ps (row[1] + 4 * v), _mm_load_ps (row[2] + 4 * v),
                           _mm_load_ps (row[3] + 4 * v), _mm_load_ps (row[4] + 4 * v), _mm_load_ps (row[5] + 4 * v),
                           _mm_load_ps (row[6] + 4 * v) };

        const float* in[4 * vectors];
        float* out[4 * vectors];
        for (size_t lane = 0; lane < 4 * vectors; ++lane)
        {
            in[lane] = source[lane < lanes ? lane : 0];
            out[lane] = samples[lane < lanes ? lane : 0];
        }

        int i = 0;

        for (; i + 4 <= numSamples; i += 4)
        {
            __m128 x[vectors][4];

            for (size_t v = 0; v < vectors; ++v)
            {
                for (size_t j = 0; j < 4; ++j)
                    x[v][j] = _mm_loadu_ps (in[4 * v + j] + i);

                _MM_TRANSPOSE4_PS (x[v][0], x[v][1], x[v][2], x[v][3]);
            }

            for (size_t j = 0; j < 4; ++j)
                for (size_t v = 0; v < vectors; ++v)
                    x[v][j] = section[v].step (x[v][j]);

            for (size_t v = 0; v < vectors; ++v)
            {
                _MM_TRANSPOSE4_PS (x[v][0], x[v][1], x[v][2], x[v][3]);

                for (size_t j = 0; j < 4 && 4 * v + j < lanes; ++j)
                    _mm_storeu_ps (out[4 * v + j] + i, x[v][j]);
            }
        }

        for (; i < numSamples; ++i)
        {
            for (size_t v = 0; v < vectors; ++v)
            {
                const auto* lane = in + 4 * v;
                alignas (16) float y[4];
                _mm_store_ps (y, section[v].step (_mm_setr_ps (lane[0][i], lane[1][i], lane[2][i], lane[3][i])));

                for (size_t j = 0; j < 4 && 4 * v + j < lanes; ++j)
                    out[4 * v + j][i] = y[j];
            }
        }

        for (size_t v = 0; v < vectors; ++v)
        {
            _mm_store_ps (row[5] + 4 * v, section[v].s1);
            _mm_store_ps (row[6] + 4 * v, section[v].s2);
        }

        for (size_t lane = 0; lane < lanes; ++lane)
        {
            filter[lane]->z1[(size_t) channel[lane]] = row[5][lane];
            filter[lane]->z2[(size_t) channel[lane]] = row[6][lane];
        }
    }
#endif

    void filterTwo (FloatType* left, FloatType* right, int c, int numSamples) noexcept
    {
        auto l = sectionOf (c), r = sectionOf (c + 1);

        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = l.step (left[i]);
            right[i] = r.step (right[i]);
        }

        z1[(size_t) c] = l.s1;
        z2[(size_t) c] = l.s2;
        z1[(size_t) c + 1] = r.s1;
        z2[(size_t) c + 1] = r.s2;
    }

    /** Moves one applied value along its argument's ramp to the value
        after the block's first step; true if it changed. While the flags
        are held elsewhere the applied value stays for this block. */
    static bool updateApplied (FloatArg_v2<FloatType, false>& argument, FloatType& applied, int numSamples) noexcept
    {
        const auto next = argument.advance (numSamples, Read::firstStep);

        if (! (next.atRest || next.advanced) || next.value == applied)
            return false;

        applied = next.value;
        return true;
    }
};

/** The high shelf of the widely published audio-EQ cookbook. */
template <typename FloatType>
class HighShelfFilter : public IIRFilter_OrderTwo<FloatType>
{
public:
    HighShelfFilter() { computeCoefficients (1000, 1, 0); }

protected:
    void _setCoeffs (FloatType frequencyHz, FloatType quality, FloatType gainDb) override
    {
        computeCoefficients (frequencyHz, quality, gainDb);
    }

    /** The corner is kept below 0.45 of the sample rate: at Nyquist and
        above the cookbook's angle folds back, and past it the filter is
        unstable. At 44.1 kHz and above every corner up to 19.8 kHz stays
        as asked. */
    void computeCoefficients (FloatType frequencyHz, FloatType quality, FloatType gainDb) noexcept
    {
        const auto corner = jmin (frequencyHz, maxCornerOfRate * this->sampleRate);
        const auto A = std::sqrt (std::pow ((FloatType) 10, gainDb * (FloatType) 0.05));
        const auto omega = corner * (FloatType) 6.2831855 / this->sampleRate;
        const auto cs = std::cos (omega);
        const auto sn = std::sin (omega);
        const auto beta = std::sqrt (A) * sn / quality;
        const auto k = 1 / ((A + 1) - (A - 1) * cs + beta);

        auto& c = this->coeffs;
        c[0] = A * ((A + 1) + (A - 1) * cs + beta) * k;
        c[1] = -2 * A * ((A - 1) + (A + 1) * cs) * k;
        c[2] = A * ((A + 1) + (A - 1) * cs - beta) * k;
        c[3] = 2 * ((A - 1) - (A + 1) * cs) * k;
        c[4] = ((A + 1) - (A - 1) * cs - beta) * k;
    }

public:
    static constexpr auto maxCornerOfRate = (FloatType) 0.45;
};

} // namespace juce::vorn_dsp
