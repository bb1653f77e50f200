#pragma once

namespace juce::vorn_dsp
{

/** The whole effect: stages in series or in parallel, a dry line, and the
    routing between them, all delayed by one fixed latency.

    Every stage delays by D samples (one block, the span of the longest
    group and 6). Three stages in series delay by 3 D, so every path is
    held at 3 D, which is what the host is told:
    - series: the chain itself;
    - parallel: the stages read the input 2 D late from the dry line;
    - all stages silent, and bypass: the dry line, 3 D long.
    When the stages' inputs change (a mode change, or the chain starting
    again after all stages were silent in series), or on `restart`, the
    stages restart from silence and the dry line bridges until their output
    is valid, with a short crossfade back to the effect; what was sounding
    fades into the dry line over the first samples of the bridge, as it
    does when bypass begins. */
template <typename FloatType, int NumStages>
class PalimpsesterMultistage : public Processor<FloatType>
{
public:
    using typename Processor<FloatType>::InputBlock;
    using typename Processor<FloatType>::OutputBlock;

    explicit PalimpsesterMultistage (std::vector<std::string> modeChoices) : mode (std::move (modeChoices), 0)
    {
        // Found once: the audio thread compares indices, not names.
        const auto series = std::find (mode.choices.begin(), mode.choices.end(), seriesName);
        seriesIndex = series == mode.choices.end() ? -1 : (int) std::distance (mode.choices.begin(), series);

        for (int i = 0; i < NumStages; ++i)
            stages.push_back (std::make_unique<PalimpsesterStage<FloatType>>());
    }

    /** The delay of every path, reported to the host. */
    int getLatencySamples() const noexcept { return totalLatency; }

    //==============================================================================
    // The settings, from any thread, by stage index (0 to NumStages - 1);
    // none of them waits for the audio thread.

    void setSegmentCount (int stage, int count) noexcept { stages[(size_t) stage]->numSegments.value.store (count); }
    void setSegmentMicroseconds (int stage, FloatType microseconds) noexcept
    {
        stages[(size_t) stage]->segmentSize.setTarget (microseconds);
    }
    void setMix (int stage, FloatType percent) noexcept { stages[(size_t) stage]->mix.setTarget (percent); }

    /** The tone of every stage's shelf. */
    void setTone (FloatType percent) noexcept
    {
        for (auto& stage : stages)
            stage->toneFilter.tone.value.store (percent);
    }

    /** Series or parallel, by the index of `mode`'s choice. */
    void setModeIndex (int index) noexcept
    {
        if (index != mode.index.load())
            mode.index.store (index);
    }

    /** Starts the effect afresh with the next block, as if processing began
        `blocksBefore` blocks of `maxBlockSize` and `partial` samples before
        that block's first sample with silence: the stages restart from
        silence, their segment grids and groups where that silence leaves
        them, while the dry line carries the sound. So a restart at the same
        place of a timeline always finds the grids in the same step. A
        `partial` other than 0 expects the next block to be `maxBlockSize -
        partial` samples long, which brings later blocks in step with that
        timeline. Parallel stages, which hear the input 2 D late, hear
        silence until the input from the restart on reaches them. So all
        that comes out from 3 D after the restart on depends on the input
        from the restart on alone; the dry line goes on until the input from
        the restart on is no longer silent, so that where the restart fell
        within silence changes nothing either. Audio thread. */
    void restart (int64 blocksBefore = 0, int partial = 0) noexcept
    {
        restartRequested = true;
        restartBlocksBefore = jmax ((int64) 0, blocksBefore);
        restartPartial = jlimit (0, jmax (0, maxBlockSize - 1), partial);
    }

    /** The ranges the settings keep to, which size the buffers at the next
        prepare: the most segments in a group and the shortest and longest
        segment. */
    void setLimits (int mostSegments, FloatType shortestSeconds, FloatType longestSeconds) noexcept
    {
        maxSegments = mostSegments;
        minSegmentSeconds = shortestSeconds;
        maxSegmentSeconds = longestSeconds;
    }

    /** D, the delay of one stage, and the segment buffer's room, as the
        last prepare sized them. */
    int getStageLatency() const noexcept { return latencyLength; }
    int getSegmentCapacity() const noexcept { return segmentCapacity; }

    /** Samples of channel c waiting in the dry line. */
    int dryLineQueued (int c) const noexcept { return dryQueue.available[(size_t) c]; }

    ChoiceArg_v2 mode;
    std::vector<std::unique_ptr<PalimpsesterStage<FloatType>>> stages;

    static constexpr int crossfadeLength = 64;
    static constexpr const char* seriesName = "Series";

protected:
    /** What the stages' queues currently hold the input of. */
    enum class Pipeline
    {
        none,
        chain,
        parallel
    };

    void _prepare (const dsp::ProcessSpec& setup) override
    {
        numChannels = (int) setup.numChannels;
        maxBlockSize = (int) setup.maximumBlockSize;
        latencyLength = maxBlockSize + (int) std::floor ((FloatType) maxSegments * maxSegmentSeconds * this->sampleRate) + 6;
        totalLatency = NumStages * latencyLength;
        segmentCapacity = (int) std::floor ((FloatType) latencyLength / (this->sampleRate * minSegmentSeconds)) + 3;

        for (auto& stage : stages)
            stage->prepare (setup, latencyLength);

        // The stages' scratch: borrowed from the process's pool block by
        // block, this effect's own when none is free.
        scratchLayout = StageScratch<FloatType>::layout (latencyLength, segmentCapacity);
        ownScratch.assign (scratchLayout.floats (numChannels), FloatType (0));
        ScratchPool<FloatType>::reserve (ownScratch.size());

#if VORN_DSP_AVX2
        // Asking the processor what it has reads system files: done here,
        // never for the first time on the audio thread.
        avx2::isAvailable();
#endif

        scratch.setSize (jmax (1, numChannels), jmax (1, maxBlockSize), false, false, true);
        dryScratch.setSize (jmax (1, numChannels), jmax (1, maxBlockSize), false, false, true);
        fadeFrom.setSize (jmax (1, numChannels), jmax (1, maxBlockSize), false, false, true);
        lookahead.setSize (jmax (1, numChannels), jmax (1, maxBlockSize), false, false, true);
        chainScratch.setSize (jmax (1, (NumStages - 1) * numChannels), jmax (1, maxBlockSize), false, false, true);
        chainChannels.assign ((size_t) jmax (1, numChannels), nullptr);
        queuedChannels.assign ((size_t) jmax (1, NumStages * numChannels), nullptr);
        capturedChannels.assign ((size_t) jmax (1, NumStages * numChannels), nullptr);
    }

    void _reset() override
    {
        dryQueue.reset (numChannels, totalLatency + maxBlockSize, totalLatency);

        for (auto& stage : stages)
            stage->reset (latencyLength);

        for (auto& silent : stageSilent)
            silent = false;

        pipeline = Pipeline::none;
        bridgeRemaining = 0;
        fadeRemaining = 0;
        parallelMuteRemaining = 0;
        restartRequested = false;
        bridgeWhileSilent = false;
        fadeOutLength = fadeOutDone = 0;
    }

    void _process (const InputBlock& input, OutputBlock& output) override
    {
        const auto scratchLoan = takeScratch();
        const auto n = jmin ((int) output.getNumSamples(), maxBlockSize);
        const auto channels = jmin (numChannels, (int) input.getNumChannels(), (int) output.getNumChannels());

        captureDry (input, n, channels);

        int sounding = 0, soundingBefore = 0;
        bool silentNow[(size_t) NumStages];

        for (int s = 0; s < NumStages; ++s)
        {
            silentNow[s] = stages[(size_t) s]->isSilent();
            sounding += silentNow[s] ? 0 : 1;
            soundingBefore += stageSilent[s] ? 0 : 1;
        }

        // The last stages falling silent sound once more, at a mix of 0, for
        // the block in which their sound fades into the dry line.
        const bool fallingSilent = sounding == 0 && soundingBefore > 0;

        for (int s = 0; s < NumStages; ++s)
        {
            if (! silentNow[s] && stageSilent[s])
                stages[(size_t) s]->toneFilter.reset();

            if (! fallingSilent)
                stageSilent[s] = silentNow[s];
        }

        if (fallingSilent)
            sounding = soundingBefore;

        const bool series = mode.index.load() == seriesIndex;
        const auto wanted = series ? (sounding > 0 ? Pipeline::chain : Pipeline::none) : Pipeline::parallel;
        const bool requested = std::exchange (restartRequested, false);
        const bool restart = wanted != Pipeline::none && (wanted != pipeline || requested);

        // What was sounding is rendered once more, with the stages as they
        // were, to fade from: the restarted stages give nothing yet.
        const bool fadeOut = restart && pipeline != Pipeline::none && sounding > 0;
        takeDry (n, channels, restart || fallingSilent || sounding == 0 || bridgeRemaining > 0 || fadeRemaining > 0);

        if (fadeOut)
            renderFadeFrom (input, n, channels, sounding);

        if (restart)
        {
            // A requested restart waits for the input from the restart on
            // in either mode; a mode change bridges only until the stages'
            // output is valid again.
            restartStages (requested || wanted == Pipeline::chain ? totalLatency : latencyLength, requested);
            parallelMuteRemaining = requested && wanted == Pipeline::parallel ? 2 * latencyLength : 0;
        }

        pipeline = wanted;

        if (series)
            processSeries (input, output, n, channels, sounding);
        else
            processParallel (output, n, channels, sounding);

        mixDry (output, n, channels, sounding == 0);

        if (fallingSilent)
        {
            for (int c = 0; c < channels; ++c)
            {
                std::copy (output.getChannelPointer ((size_t) c), output.getChannelPointer ((size_t) c) + n, fadeFrom.getWritePointer (c));
                std::copy (dryScratch.getReadPointer (c), dryScratch.getReadPointer (c) + n, output.getChannelPointer ((size_t) c));
            }

            // From the next block on they are silent.
            for (int s = 0; s < NumStages; ++s)
                stageSilent[s] = silentNow[s];

            startFadeOut (jmin (n, crossfadeLength));
        }

        continueFadeOut (output, n, channels);
    }

    void _processBypassed (const InputBlock& input, OutputBlock& output) override
    {
        const auto scratchLoan = takeScratch();
        const auto n = jmin ((int) output.getNumSamples(), maxBlockSize);
        const auto channels = jmin (numChannels, (int) input.getNumChannels(), (int) output.getNumChannels());

        captureDry (input, n, channels);

        // Entering bypass, the effect that was sounding fades into the dry
        // line instead of stopping at once.
        int sounding = 0;
        for (int s = 0; s < NumStages; ++s)
            sounding += stageSilent[s] ? 0 : 1;

        const bool fadeOut = pipeline != Pipeline::none && sounding > 0;
        takeDry (n, channels, true);

        if (fadeOut)
            renderFadeFrom (input, n, channels, sounding);

        for (int c = 0; c < channels; ++c)
            std::copy (dryScratch.getReadPointer (c), dryScratch.getReadPointer (c) + n, output.getChannelPointer ((size_t) c));

        continueFadeOut (output, n, channels);

        // The stages did not hear the rest of the bypass: their queues are
        // out of step, and leaving bypass restarts them.
        pipeline = Pipeline::none;
        restartRequested = false;
    }

private:
    int maxSegments = 91;
    FloatType maxSegmentSeconds = (FloatType) 0.000048;
    FloatType minSegmentSeconds = (FloatType) 0.000001;
    int numChannels = 0;
    int maxBlockSize = 0;
    int segmentCapacity = 0;
    int latencyLength = 0;                 // D, the delay of one stage
    int totalLatency = 0;                  // 3 D
    StageScratch<FloatType> scratchLayout; // the stages' scratch, not yet in memory
    std::vector<FloatType> ownScratch;     // where it lies when the pool has no area free
    StageScratch<FloatType> blockScratch;  // where it lies for the present block

    /** Places the stages' scratch for this block: in an area borrowed from
        the pool, which the returned loan holds, or in the effect's own. */
    typename ScratchPool<FloatType>::Loan takeScratch() noexcept
    {
        auto loan = ScratchPool<FloatType>::borrow (ownScratch.size());
        blockScratch = scratchLayout.at (loan.memory() != nullptr ? loan.memory() : ownScratch.data(), numChannels);
        return loan;
    }
    CircularBufferQueue<FloatType> dryQueue;
    bool stageSilent[(size_t) NumStages] {};

    void processSeries (const InputBlock& input, OutputBlock& output, int n, int channels, int sounding) noexcept
    {
        for (int c = 0; c < channels; ++c)
        {
            const auto* from = input.getChannelPointer ((size_t) c);
            auto* to = output.getChannelPointer ((size_t) c);

            if (from != to)
                std::copy (from, from + n, to);
        }

        if (sounding > 0 && channels == numChannels && canDeliverAhead (n))
        {
            processChainDeliveringAhead (output, n);
            return;
        }

        // A silent stage in the chain passes its input through unmixed.
        using Delivery = typename PalimpsesterStage<FloatType>::Delivery;
        const auto how = sounding == 0 ? Delivery::none : Delivery::replace;

        for (int s = 0; s < NumStages; ++s)
        {
            const InputBlock stageInput (output);
            stages[(size_t) s]->process (stageInput, n, blockScratch, output, how);
        }
    }

    using Ordering = typename PalimpsesterStage<FloatType>::Ordering;

    /** Stage s's steps, for the orders below that interleave stages. */
    Ordering stepsOf (int s) const noexcept
    {
        return Ordering (*stages[(size_t) s]);
    }

    bool canDeliverAhead (int n) const noexcept
    {
        for (int s = 0; s < NumStages; ++s)
            if (! stepsOf (s).canDeliverAhead (n))
                return false;

        return true;
    }

    /** The chain, with the same result as stage after stage, in another
        order. A stage's output in this block was queued in earlier blocks:
        so every stage delivers first, stage s into its own block (the last
        into `output`), and their tone filters then run side by side instead
        of each waiting for the one before. Stage s + 1 then captures stage
        s's filtered block. Silent stages pass their input through unmixed
        as in `process`, with a gain of 1 either way.
        Copies are spared where the queues allow: a stage whose filter runs
        and whose queued output lies in one piece is not delivered by a
        copy, its filter reads the queue where it lies; and a stage's output
        goes straight into the next stage's input queue where that has the
        room in one piece. */
    void processChainDeliveringAhead (OutputBlock& output, int n) noexcept
    {
        FloatType* const* blocks[(size_t) NumStages];
        const FloatType* const* sources[(size_t) NumStages];
        bool readInPlace[(size_t) NumStages];
        bool capturedInPlace[(size_t) NumStages] {};
        OutputBlock stageOutputs[(size_t) NumStages];
        IIRFilter_OrderTwo<FloatType>* filters[(size_t) NumStages];

        for (int c = 0; c < numChannels; ++c)
            chainChannels[(size_t) c] = output.getChannelPointer ((size_t) c);

        for (int s = 0; s < NumStages; ++s)
        {
            if (s == NumStages - 1)
            {
                blocks[s] = chainChannels.data();
            }
            else
            {
                auto* room = capturedChannels.data() + s * numChannels;
                capturedInPlace[s + 1] = stepsOf (s + 1).captureRoom (room, n);
                blocks[s] = capturedInPlace[s + 1] ? room : chainScratch.getArrayOfWritePointers() + s * numChannels;
            }

            stageOutputs[s] = OutputBlock (blocks[s], (size_t) numChannels, (size_t) n);
            filters[s] = &stages[(size_t) s]->toneFilter;
        }

        stepsOf (0).captureAndResample (InputBlock (output), n, blockScratch);

        for (int s = 0; s < NumStages; ++s)
        {
            auto steps = stepsOf (s);
            filters[s]->checkCoeffs (n);

            auto* queued = queuedChannels.data() + s * numChannels;
            readInPlace[s] = filters[s]->active && steps.queuedInOnePiece (queued, n);
            sources[s] = readInPlace[s] ? queued : blocks[s];

            if (! readInPlace[s])
                steps.deliverReplacing (stageOutputs[s], n);
        }

        IIRFilter_OrderTwo<FloatType>::filterSideBySide (filters, sources, blocks, NumStages, numChannels, n);

        for (int s = 0; s < NumStages; ++s)
            if (readInPlace[s])
                stepsOf (s).skipDelivery (n);

        for (int s = 1; s < NumStages; ++s)
        {
            if (capturedInPlace[s])
                stepsOf (s).resampleCaptured (n, blockScratch);
            else
                stepsOf (s).captureAndResample (InputBlock (stageOutputs[s - 1]), n, blockScratch);
        }
    }

    /** Every stage hears the input as it was 2 D ago, read from the dry
        line, so their sum comes out 3 D late like the chain. */
    void processParallel (OutputBlock& output, int n, int channels, int sounding) noexcept
    {
        for (int c = 0; c < channels; ++c)
            dryQueue.buffer.read (c, n - 1 + 2 * latencyLength, scratch.getWritePointer (c), n);

        // After a restart the stages hear nothing from before it.
        if (parallelMuteRemaining > 0)
        {
            const auto muted = jmin (n, parallelMuteRemaining);
            for (int c = 0; c < channels; ++c)
                std::fill (scratch.getWritePointer (c), scratch.getWritePointer (c) + muted, FloatType (0));
            parallelMuteRemaining -= muted;
        }

        const InputBlock stageInput (scratch.getArrayOfReadPointers(), (size_t) channels, (size_t) n);

#if VORN_DSP_SSE
        if constexpr (std::is_same_v<FloatType, float>)
        {
            if (sounding > 0 && channels == numChannels && simd::allows (4) && canDeliverAhead (n))
            {
                sumDeliveredAhead (stageInput, output, n);
                return;
            }
        }
#endif

        // The first stage after silent ones replaces the block, the rest add
        // to it; a silent stage after a sounding one adds nothing.
        using Delivery = typename PalimpsesterStage<FloatType>::Delivery;
        bool earlierAllSilent = true;

        for (int s = 0; s < NumStages; ++s)
        {
            const auto how = sounding == 0      ? Delivery::none
                             : earlierAllSilent ? Delivery::replace
                             : stageSilent[s]   ? Delivery::filterOnly
                                                : Delivery::add;
            stages[(size_t) s]->process (stageInput, n, blockScratch, output, how);
            earlierAllSilent = earlierAllSilent && stageSilent[s];
        }
    }

#if VORN_DSP_SSE
    /** The parallel routing with the same result as stage after stage: as
        in series, every stage's output for this block was queued before,
        so all deliver first (stage 0 into `output`), and the sum with the
        tone filter after each contribution then runs in one pass. Queued
        output that lies in one piece is summed where it lies instead of
        being copied out first. */
    void sumDeliveredAhead (const InputBlock& stageInput, OutputBlock& output, int n) noexcept
    {
        using parallel_sum::Contribution;
        Contribution how[(size_t) NumStages];
        const float* const* deliveries[(size_t) NumStages];
        bool readInPlace[(size_t) NumStages] {};
        IIRFilter_OrderTwo<float>* filters[(size_t) NumStages];
        bool earlierAllSilent = true;

        for (int c = 0; c < numChannels; ++c)
            chainChannels[(size_t) c] = output.getChannelPointer ((size_t) c);

        for (int s = 0; s < NumStages; ++s)
        {
            auto& stage = *stages[(size_t) s];
            auto steps = stepsOf (s);
            auto* const* delivered = s == 0 ? chainChannels.data() : chainScratch.getArrayOfWritePointers() + (s - 1) * numChannels;
            auto* queued = queuedChannels.data() + s * numChannels;

            steps.captureAndResample (stageInput, n, blockScratch);
            how[s] = earlierAllSilent ? Contribution::replaces : (stageSilent[s] ? Contribution::none : Contribution::adds);
            earlierAllSilent = earlierAllSilent && stageSilent[s];
            deliveries[s] = delivered;

            if (how[s] == Contribution::none)
            {
                steps.skipDelivery (n);
            }
            else if (steps.queuedInOnePiece (queued, n))
            {
                readInPlace[s] = true;
                deliveries[s] = queued;
            }
            else
            {
                OutputBlock block (delivered, (size_t) numChannels, (size_t) n);
                steps.deliverReplacing (block, n);
            }

            stage.toneFilter.checkCoeffs (n);
            filters[s] = &stage.toneFilter;
        }

        parallel_sum::sumAndFilter<NumStages> (filters, deliveries, how, chainChannels.data(), numChannels, n);

        for (int s = 0; s < NumStages; ++s)
            if (readInPlace[s])
                stepsOf (s).skipDelivery (n);
    }
#endif

    void restartStages (int bridgeLength, bool requested)
    {
        for (auto& stage : stages)
        {
            if (requested)
                stage->resetAsAfterSilence (latencyLength, restartBlocksBefore, maxBlockSize, restartPartial);
            else
                stage->reset (latencyLength);
        }

        bridgeRemaining = bridgeLength;
        fadeRemaining = crossfadeLength;
        bridgeWhileSilent = requested;
    }

    void captureDry (const InputBlock& input, int n, int channels) noexcept
    {
        for (int c = 0; c < channels; ++c)
            dryQueue.push (c, input.getChannelPointer ((size_t) c), n);
    }

    /** Takes the block's share of the dry line (the input 3 D ago) into
        `dryScratch` when it is `needed`, or lets it go. Keeps the line at
        3 D either way. */
    void takeDry (int n, int channels, bool needed) noexcept
    {
        for (int c = 0; c < channels; ++c)
        {
            if (needed)
                dryQueue.pop (c, dryScratch.getWritePointer (c), n);
            else
                dryQueue.discard (c, n);
        }
    }

    /** Puts the dry line out where the stages have nothing valid:
        everywhere when all stages are silent, and while restarted stages
        refill, followed by a short crossfade back to them. */
    void mixDry (OutputBlock& output, int n, int channels, bool dryOnly) noexcept
    {
        if (dryOnly)
        {
            for (int c = 0; c < channels; ++c)
                std::copy (dryScratch.getReadPointer (c), dryScratch.getReadPointer (c) + n, output.getChannelPointer ((size_t) c));

            advanceBridge (n);
            return;
        }

        if (bridgeRemaining <= 0 && fadeRemaining <= 0)
            return;

        for (int i = 0; i < n; ++i)
        {
            const auto wet = wetWeightOfNextSample (bridgeWhileSilent && isSilentDry (i, channels));

            for (int c = 0; c < channels; ++c)
            {
                auto* out = output.getChannelPointer ((size_t) c);
                const auto dry = dryScratch.getSample (c, i);
                out[i] = wet == 0 ? dry : dry + wet * (out[i] - dry);
            }
        }
    }

    /** What the effect would give over the next `crossfadeLength` samples
        without the switch, into `fadeFrom`: the stages as they were, in the
        routing they had, mixed with the dry line as they were mixed. This
        block may be shorter than the fade; the samples after it are already
        decided by what the stages hold (their delay is longer than a fade),
        so they are rendered from silence as input, with the dry line's next
        samples. The stages are restarted, or out of use, afterwards. */
    void renderFadeFrom (const InputBlock& input, int n, int channels, int sounding) noexcept
    {
        const auto length = jmax (n, jmin (crossfadeLength, maxBlockSize));

        for (int c = 0; c < channels; ++c)
        {
            auto* ahead = lookahead.getWritePointer (c);
            std::copy (input.getChannelPointer ((size_t) c), input.getChannelPointer ((size_t) c) + n, ahead);
            std::fill (ahead + n, ahead + length, FloatType (0));

            for (int i = n; i < length; ++i)
                dryScratch.setSample (c, i, dryQueue.peek (c, i - n));
        }

        const InputBlock aheadInput (lookahead.getArrayOfReadPointers(), (size_t) channels, (size_t) length);
        OutputBlock rendered (fadeFrom.getArrayOfWritePointers(), (size_t) channels, (size_t) length);

        if (pipeline == Pipeline::chain)
            processSeries (aheadInput, rendered, length, channels, sounding);
        else
            processParallel (rendered, length, channels, sounding);

        mixDry (rendered, length, channels, false);
        startFadeOut (length);
    }

    void startFadeOut (int length) noexcept
    {
        fadeOutLength = length;
        fadeOutDone = 0;
    }

    /** Crossfades from `fadeFrom` into what the blocks now hold, over
        `fadeOutLength` samples from where the switch came, block by block. */
    void continueFadeOut (OutputBlock& output, int n, int channels) noexcept
    {
        for (int i = 0; i < n && fadeOutDone < fadeOutLength; ++i, ++fadeOutDone)
        {
            const auto from = (FloatType) (fadeOutLength - fadeOutDone) / (FloatType) (fadeOutLength + 1);

            for (int c = 0; c < channels; ++c)
            {
                auto* out = output.getChannelPointer ((size_t) c);
                out[i] += from * (fadeFrom.getSample (c, fadeOutDone) - out[i]);
            }
        }
    }

    /** Whether the dry line's sample i is exactly 0 on every channel. */
    bool isSilentDry (int i, int channels) const noexcept
    {
        for (int c = 0; c < channels; ++c)
            if (dryScratch.getSample (c, i) != 0)
                return false;

        return true;
    }

    /** How much of the stages' output the next sample takes; a bridge that
        may wait for sound holds while `drySilent`. */
    FloatType wetWeightOfNextSample (bool drySilent = false) noexcept
    {
        if (bridgeRemaining > 0)
        {
            --bridgeRemaining;
            return 0;
        }

        if (fadeRemaining == crossfadeLength && drySilent)
            return 0;

        bridgeWhileSilent = false;

        if (fadeRemaining > 0)
            return (FloatType) (crossfadeLength - --fadeRemaining) / (FloatType) (crossfadeLength + 1);

        return 1;
    }

    void advanceBridge (int n) noexcept
    {
        for (int i = 0; i < n && (bridgeRemaining > 0 || fadeRemaining > 0); ++i)
            wetWeightOfNextSample();
    }

    AudioBuffer<FloatType> scratch;
    AudioBuffer<FloatType> dryScratch;            // the block's share of the dry line
    AudioBuffer<FloatType> fadeFrom;              // what a switch fades from
    AudioBuffer<FloatType> lookahead;             // the input for rendering `fadeFrom`
    int fadeOutLength = 0, fadeOutDone = 0;       // of the fade from `fadeFrom`
    AudioBuffer<FloatType> chainScratch;          // the deliveries of all stages but one, series or parallel
    std::vector<FloatType*> chainChannels;        // the output block's channels
    std::vector<const FloatType*> queuedChannels; // per stage, its queued output where it lies
    std::vector<FloatType*> capturedChannels;     // per stage, where the next stage's input queue takes its output
    Pipeline pipeline = Pipeline::none;
    int seriesIndex = -1; // the index of the series choice in `mode`
    int bridgeRemaining = 0;
    int fadeRemaining = 0;
    int parallelMuteRemaining = 0; // samples the parallel stages hear as silence after a restart
    bool restartRequested = false;
    int64 restartBlocksBefore = 0; // where a requested restart puts the segment grids
    int restartPartial = 0;
    bool bridgeWhileSilent = false; // the bridge goes on while the dry line is silent
};

} // namespace juce::vorn_dsp
