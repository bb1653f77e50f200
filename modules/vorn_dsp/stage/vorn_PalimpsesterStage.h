#pragma once

namespace juce::vorn_dsp
{

template <typename FloatType, int NumStages>
class PalimpsesterMultistage;

/** One stage of the effect: resamples its input onto a grid of equal
    segments, mirrors every group of N segments onto itself by the mix,
    resamples back and delivers the result D samples later through a high
    shelf. The multistage calls `process` once per block. */
template <typename FloatType>
class PalimpsesterStage
{
public:
    /** The segment length in microseconds; its tracked value is in seconds. */
    template <typename T>
    class SecondsTrackingMicrosecondsArg_v2 final : public FloatArg_v2<T, true>
    {
    public:
        explicit SecondsTrackingMicrosecondsArg_v2 (T initialMicroseconds) { this->initialise (initialMicroseconds); }

        T trackingValue (T x) override { return x * (T) 0.000001; }
    };

    /** The stage's high shelf at 12300 Hz, Q 0.9, whose gain follows the tone
        percentage: tone x 0.56 - 56 dB (0 gives -56 dB, 100 gives 0 dB). */
    template <typename T>
    class ToneFilter final : public HighShelfFilter<T>
    {
    public:
        ToneFilter()
        {
            this->frequency.initialise (12300);
            this->q.initialise ((T) 0.9);
            this->gain.initialise (gainForTone (50));
            this->appliedFrequency = 12300;
            this->appliedQ = (T) 0.9;
            this->appliedGain = gainForTone (50);
            this->computeCoefficients (this->appliedFrequency, this->appliedQ, this->appliedGain);
        }

        static T gainForTone (T tonePercent) noexcept { return tonePercent * (T) 0.56 - 56; }

        FloatArgNoRamp_v2<T> tone { 50 };
        T lastTone = 50;

    protected:
        void _checkCoeffs() override
        {
            const auto value = tone.value.load();

            if (value == lastTone)
                return;

            lastTone = value;
            this->gain.setTarget (gainForTone (value));
        }

        /** A reset leaves the shelf at rest at the gain of the present tone,
            with coefficients to match, instead of ramping there from the
            tone it was built with. */
        void _reset() override
        {
            lastTone = tone.value.load();
            this->gain.setTarget (gainForTone (lastTone));
            HighShelfFilter<T>::_reset();

            this->appliedFrequency = this->frequency.currentValue();
            this->appliedQ = this->q.currentValue();
            this->appliedGain = this->gain.currentValue();
            this->computeCoefficients (this->appliedFrequency, this->appliedQ, this->appliedGain);
            this->active = ! this->gain.isAtRest (0);
        }
    };

    using InputBlock = dsp::AudioBlock<const FloatType>;
    using OutputBlock = dsp::AudioBlock<FloatType>;

private:
    // What every block reads, first and together: a host runs many
    // instances in turn, and each brings the lines its block touches into
    // the cache again.
    int numChannels = 0;
    bool fresh = true;
    FloatType sampleRate = 44100;
    FloatType segmentSeconds = (FloatType) 0.00005;
    CircularBufferQueue<FloatType> inputQueue;
    CircularBufferQueue<FloatType> outputQueue;
    /** Per channel, the point each resampling starts its next batch from
        (its p0): the captured sample taken out last, and the segment value
        the return resampling ended on. */
    PerChannel<FloatType> segmentsStartFrom, audioStartsFrom;

public:
    // The label texts users see are the plug-in's (its parameter table),
    // not the effect's.
    PalimpsesterStage() = default;

    /** Sizes everything that does not depend on the latency; a batch
        takes at most `latency` steps of the settings (its samples come from
        a queue that holds no more). */
    void prepare (const dsp::ProcessSpec& setup, int latency)
    {
        sampleRate = (FloatType) setup.sampleRate;
        numChannels = (int) setup.numChannels;
        segmentSize.setQueueSize (1);
        mix.setQueueSize (latency + 1);
        toneFilter.prepare (setup);
        segmentsStartFrom.assign (numChannels, 0);
        audioStartsFrom.assign (numChannels, 0);
    }

    /** Restarts the stage with a latency of `latency` samples of silence. */
    void reset (int latency)
    {
        segmentSize.resetForSampleRate (sampleRate);
        mix.resetForSampleRate (sampleRate);
        segmentSeconds = segmentSize.trackedValue();

        fillQueues (latency, 0);
        blockOfWaiting.assign ((size_t) latency + 1, -1);
        waitingAtBlock.assign ((size_t) latency + 2, 0);
        fresh = true;
        std::fill (segmentsStartFrom.begin(), segmentsStartFrom.end(), FloatType (0));
        std::fill (audioStartsFrom.begin(), audioStartsFrom.end(), FloatType (0));

        toneFilter.reset();
    }

    /** Restarts the stage as it stands after a reset and `blocks` blocks of
        `blockSize` samples of silence, then `partial` samples more: the
        segment grid in step with a timeline that started that long ago,
        whatever was heard before. */
    void resetAsAfterSilence (int latency, int64 blocks, int blockSize, int partial)
    {
        reset (latency);
        fillQueues (latency, jmin (latency, waitingAfterSilence (blocks, blockSize) + partial));
    }

    /** Whether the mix sits at exactly 0: such a stage is silent. */
    bool isSilent() noexcept { return mix.isAtRest (0); }

    /** What `process` does with the block's share of the stage's output. */
    enum class Delivery
    {
        none,      // the block stays as it is; the output is let go (all stages silent)
        replace,   // the output replaces the block, which then passes the tone filter
        add,       // the output is added to the block, which then passes the tone filter
        filterOnly // the output is let go; the block passes the tone filter (a silent stage in a sum)
    };

    /** Captures the block, processes the batch it completes, and delivers
        the output queued D samples ago as `how` says. */
    void process (const InputBlock& input, int numSamples, const StageScratch<FloatType>& scratch, OutputBlock& output,
                  Delivery how) noexcept
    {
        Ordering steps (*this);
        steps.captureAndResample (input, numSamples, scratch);

        if (how == Delivery::none)
        {
            steps.skipDelivery (numSamples);
            return;
        }

        deliver (output, numSamples, how, scratch);

        toneFilter.checkCoeffs (numSamples);

        if (toneFilter.active)
        {
            auto region = output.getSubBlock (0, (size_t) numSamples);
            toneFilter.filterInPlace (region, numSamples);
        }
    }

    /** The steps of `process` one by one, for the multistage, which orders
        them across its stages itself: it delivers every stage's queued
        output before capturing, captures straight into a stage's input
        queue, and reads queued output where it lies. Only the multistage
        (and `process`) make one. */
    class Ordering
    {
    public:
        /** The first half of `process`: captures the block and processes the
            batch it completes, queueing the result for later blocks. */
        void captureAndResample (const InputBlock& input, int numSamples, const StageScratch<FloatType>& scratch) noexcept
        {
            stage.capture (input, numSamples);
            stage.processBatch (scratch);
        }

        /** Whether the next block's `numSamples` samples of every channel can
            be written straight into the input queue, in one piece: then
            `channels[c]` points where they go, and `resampleCaptured` takes
            them, which spares copying them in. */
        bool captureRoom (FloatType** channels, int numSamples) noexcept
        {
            for (int c = 0; c < stage.numChannels; ++c)
            {
                channels[c] = stage.inputQueue.reserve (c, numSamples);

                if (channels[c] == nullptr)
                    return false;
            }

            return true;
        }

        /** `captureAndResample` for a block written where `captureRoom` said. */
        void resampleCaptured (int numSamples, const StageScratch<FloatType>& scratch) noexcept
        {
            for (int c = 0; c < stage.numChannels; ++c)
                stage.inputQueue.commit (c, numSamples);

            stage.processBatch (scratch);
        }

        /** Whether the next `numSamples` output samples are queued already and
            the batch of a block of `numSamples` cannot fill the queue: then they
            can be delivered before the block is captured, with the same result
            as after. Every stage's latency leaves that much room, so this holds
            at every block but right after a change of the block size. */
        bool canDeliverAhead (int numSamples) const noexcept
        {
            for (int c = 0; c < stage.numChannels; ++c)
            {
                const auto queued = stage.outputQueue.available[(size_t) c];

                if (queued < numSamples || queued + stage.inputQueue.available[(size_t) c] + numSamples > stage.outputQueue.capacity)
                    return false;
            }

            return true;
        }

        /** The second half of `process` for a stage whose delivery is taken as
            it stands, without the tone filter: the next `numSamples` queued
            samples replace the block's. */
        void deliverReplacing (OutputBlock& output, int numSamples) noexcept { stage.deliver (output, numSamples, Delivery::replace, {}); }

        /** Whether the next `numSamples` queued samples of every channel lie in
            one piece in the queue: then `channels[c]` points at them, to be
            read in place and dropped with `skipDelivery`, which spares copying
            them out. */
        bool queuedInOnePiece (const FloatType** channels, int numSamples) const noexcept
        {
            for (int c = 0; c < stage.numChannels; ++c)
            {
                if (stage.outputQueue.available[(size_t) c] < numSamples)
                    return false;

                channels[c] = stage.outputQueue.front (c, numSamples);

                if (channels[c] == nullptr)
                    return false;
            }

            return true;
        }

        /** Drops the next `numSamples` queued samples: those of a silent stage
            that adds nothing to a sum, or those read in place. */
        void skipDelivery (int numSamples) noexcept
        {
            for (int c = 0; c < stage.numChannels; ++c)
                stage.outputQueue.discard (c, numSamples);
        }

    private:
        template <typename, int>
        friend class PalimpsesterMultistage;
        friend class PalimpsesterStage;

        explicit Ordering (PalimpsesterStage& s) noexcept : stage (s) {}

        PalimpsesterStage& stage;
    };

    ToneFilter<FloatType> toneFilter;
    SecondsTrackingMicrosecondsArg_v2<FloatType> segmentSize { 50 };
    IntArg_v2 numSegments { 2 };
    PercentArg_v2<FloatType> mix { 100 };

    /** Captured samples not yet resampled, and output samples queued for
        delivery, of channel 0. */
    int waitingToResample() const noexcept { return inputQueue.available[0]; }
    int waitingToDeliver() const noexcept { return outputQueue.available[0]; }

private:
    /** The queues hold `latency` samples of silence, `waiting` of them in
        the input queue, still to be resampled. */
    void fillQueues (int latency, int waiting)
    {
        inputQueue.reset (numChannels, latency, waiting);
        outputQueue.reset (numChannels, 2 * latency, latency - waiting);
    }

    void capture (const InputBlock& input, int numSamples) noexcept
    {
        const auto channels = jmin (numChannels, (int) input.getNumChannels());

        for (int c = 0; c < channels; ++c)
            inputQueue.push (c, input.getChannelPointer ((size_t) c), numSamples);
    }

    void processBatch (const StageScratch<FloatType>& scratch) noexcept
    {
        if (numChannels <= 0)
            return;

        const int N = numSegments.value.load();
        const auto L = segmentSeconds * sampleRate;
        const int G = wholeGroupsIn (inputQueue.available[0], L, N);

        if (G <= 0)
            return;

        const int M = G * N;
        jassert (M + 2 <= scratch.segmentStride);
        int T = 1;

        // Channels go through the kernels in pairs, which share the work
        // on positions.
        for (int c = 0; c < numChannels; c += 2)
            T = resampleToSegments (c, jmin (2, numChannels - c), scratch, L, M);

        inputQueue.rewind();

        // The segment length is read after the batch's T steps, the mix
        // step by step, since groups later in the batch take later steps.
        const auto mixSteps = mix.advance (T, Read::everyStep);
        segmentSeconds = segmentSize.advance (T, Read::lastStep).value;
        const auto mixPlan = planFor (mixSteps);

        for (int c = 0; c < numChannels; ++c)
            mirror (segmentValues (scratch, c), G, N, M, T, mixPlan, mixSteps);

        for (int c = 0; c < numChannels; c += 2)
            resampleToAudio (c, jmin (2, numChannels - c), scratch, L, M, T);

        fresh = false;
    }

    /** G, the whole groups of N segments of L samples that `available`
        captured samples span. */
    static int wholeGroupsIn (int available, FloatType L, int N) noexcept
    {
        // S, the whole segments the captured samples span, is the floor of
        // the quotient; truncation differs only below zero (an empty
        // queue), where both leave no group, and takes a few steps less
        // on the chain every later step of the batch waits for.
        const int S = (int) ((FloatType) (available - 1) / L);
        return N >= 2 ? S / N : 0;
    }

    /** The samples waiting in the input queue after `blocks` blocks of
        `blockSize` samples of silence from a reset: where the segment grid
        stands then. The silence leaves every other part of the stage as a
        reset does. The count goes round a cycle within the queue's
        capacity of blocks, so even a block count of hours costs no more. */
    int waitingAfterSilence (int64 blocks, int blockSize) noexcept
    {
        const int N = numSegments.value.load();
        const auto L = segmentSeconds * sampleRate;
        const auto capacity = inputQueue.capacity;
        std::fill (blockOfWaiting.begin(), blockOfWaiting.end(), -1);

        int waiting = 0;

        for (int block = 0;; ++block)
        {
            if (block == blocks)
                return waiting;

            if (const auto seen = blockOfWaiting[(size_t) waiting]; seen >= 0)
                return waitingAtBlock[(size_t) (seen + (blocks - seen) % (block - seen))];

            blockOfWaiting[(size_t) waiting] = block;
            waitingAtBlock[(size_t) block] = waiting;

            const auto captured = jmin (waiting + blockSize, capacity);
            const auto G = wholeGroupsIn (captured, L, N);
            waiting = G > 0 ? jmax (0, captured - segment_kernels::samplesConsumed (G * N, L)) : captured;
        }
    }

    /** Each channel's segments lie in a region of their own, whose first
        and last used entries frame the batch for the return resampling. */
    static FloatType* segmentValues (const StageScratch<FloatType>& scratch, int channel) noexcept
    {
        return scratch.segmentsOf (channel) + 1;
    }

    /** Resamples `count` (1 or 2) channels from `first` on; returns T. */
    int resampleToSegments (int first, int count, const StageScratch<FloatType>& scratch, FloatType L, int M) noexcept
    {
        const FloatType* points[2] {};
        FloatType* segments[2] {};
        FloatType* cubicTables[2] {};

        for (int j = 0; j < count; ++j)
        {
            points[j] = gatherCapturedPoints (first + j, scratch.capturedOf (first + j));
            segments[j] = segmentValues (scratch, first + j);
            cubicTables[j] = scratch.cubicsOf (first + j);
        }

        const auto stride = scratch.tableStride;
        const auto T = count == 2 ? segment_kernels::resampleToSegments<2> (points, L, M, segments, cubicTables, stride)
                                  : segment_kernels::resampleToSegments<1> (points, L, M, segments, cubicTables, stride);

        for (int j = 0; j < count; ++j)
        {
            // The sample taken out last becomes the next batch's p0.
            segmentsStartFrom[(size_t) (first + j)] = points[j][T];
            inputQueue.discard (first + j, T);
        }

        return T;
    }

    /** Channel c's captured samples, framed by p0 before them and the newest
        one held twice after them, gathered at `points`. */
    const FloatType* gatherCapturedPoints (int c, FloatType* points) noexcept
    {
        const auto available = inputQueue.available[(size_t) c];

        points[0] = fresh ? FloatType (0) : segmentsStartFrom[(size_t) c];
        inputQueue.buffer.read (c, available - 1, points + 1, available);
        points[available + 1] = points[available + 2] = points[available];
        return points;
    }

    using MixReading = typename FloatArg_v2<FloatType, true>::Reading;

    enum class MixPlan
    {
        exchange,
        leave,
        perGroup,
        constant
    };

    /** How this batch mixes: a mix standing at 1 or 0 exchanges or leaves
        the pairs, one that moves within the batch is looked up per group. */
    static MixPlan planFor (const MixReading& mixSteps) noexcept
    {
        if (mixSteps.numSteps > 1)
            return MixPlan::perGroup;

        const auto K = mixSteps.value;
        return K == 1 ? MixPlan::exchange : (K == 0 ? MixPlan::leave : MixPlan::constant);
    }

    void mirror (FloatType* values, int G, int N, int M, int T, MixPlan plan, const MixReading& mixSteps) noexcept
    {
        switch (plan)
        {
            case MixPlan::exchange: segment_kernels::exchangePairs (values, G, N); break;

            case MixPlan::leave: break;

            case MixPlan::perGroup:
            {
                const auto ratio = (FloatType) T / (FloatType) M;
                const auto* steps = mixSteps.steps;
                const auto lastIndex = mixSteps.numSteps - 1;
                // The product is never negative: truncation is its floor.
                segment_kernels::mixPairs (values, G, N,
                                           [=] (int g) { return steps[jmin (lastIndex, (int) ((FloatType) (g * N) * ratio))]; });
                break;
            }

            case MixPlan::constant:
            {
                const auto K = mixSteps.value;
                segment_kernels::mixPairs (values, G, N, [K] (int) { return K; });
                break;
            }
        }
    }

    /** Resamples `count` (1 or 2) channels from `first` on back to the
        audio rate and queues the result for delivery. */
    void resampleToAudio (int first, int count, const StageScratch<FloatType>& scratch, FloatType L, int M, int T) noexcept
    {
        const FloatType* values[2] {};
        FloatType* resampled[2] {};
        bool inPlace[2] {};
        FloatType lastP1[2] {};

        for (int j = 0; j < count; ++j)
        {
            const auto c = first + j;
            auto* framed = segmentValues (scratch, c) - 1;
            framed[0] = fresh ? FloatType (0) : audioStartsFrom[(size_t) c];
            framed[M + 1] = framed[M];
            values[j] = framed;

            // Straight into the output queue where it has the room in one
            // piece, as it mostly has.
            resampled[j] = outputQueue.reserve (c, T);
            inPlace[j] = resampled[j] != nullptr;

            if (! inPlace[j])
                resampled[j] = scratch.resampledOf (c);
        }

        if (count == 2)
            segment_kernels::resampleToAudio<2> (values, L, M, T, resampled, lastP1);
        else
            segment_kernels::resampleToAudio<1> (values, L, M, T, resampled, lastP1);

        for (int j = 0; j < count; ++j)
        {
            const auto c = first + j;
            audioStartsFrom[(size_t) c] = lastP1[j];

            if (inPlace[j])
            {
                outputQueue.commit (c, T);
                continue;
            }

            const auto room = outputQueue.capacity - outputQueue.available[(size_t) c];
            outputQueue.push (c, resampled[j], jmin (T, room));
        }
    }

    /** `scratch` is used only to add (`Delivery::add`). */
    void deliver (OutputBlock& output, int numSamples, Delivery how, const StageScratch<FloatType>& scratch) noexcept
    {
        const auto channels = jmin (numChannels, (int) output.getNumChannels());

        for (int c = 0; c < channels; ++c)
        {
            auto* destination = output.getChannelPointer ((size_t) c);
            const auto waiting = outputQueue.available[(size_t) c];
            const auto n = jmin (waiting, numSamples);

            switch (how)
            {
                case Delivery::none:
                case Delivery::filterOnly: outputQueue.discard (c, numSamples); break;

                case Delivery::add:
                {
                    auto* popped = scratch.resampledOf (0);
                    outputQueue.pop (c, popped, n);
                    FloatVectorOperations::add (destination, popped, n);
                    break;
                }

                case Delivery::replace:
                    outputQueue.pop (c, destination, n);

                    if (n < numSamples)
                        std::fill (destination + n, destination + numSamples, FloatType (0));
                    break;
            }
        }
    }

    // For `waitingAfterSilence`: the block at which each count of waiting
    // samples was first met, and the count at each block.
    std::vector<int> blockOfWaiting, waitingAtBlock;
};

} // namespace juce::vorn_dsp
