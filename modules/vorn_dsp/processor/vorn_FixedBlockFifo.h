#pragma once

namespace juce::vorn_dsp
{

/** Runs a block processor in blocks of exactly `blockSize` samples, whatever
    the caller's block sizes: host samples go into an input FIFO, every full
    block is processed, and the caller gets samples back from an output FIFO
    that starts with one block of silence. The whole costs a delay of one
    block and makes the processor's output independent of how the host cuts
    its audio: the same input gives the same output at any buffer size,
    split anywhere. */
template <typename FloatType>
class FixedBlockFifo
{
public:
    using Block = dsp::AudioBlock<FloatType>;

    /** Sizes the FIFOs; not on the audio thread. */
    void prepare (int numChannels, int samplesPerBlock)
    {
        blockSize = jmax (1, samplesPerBlock);
        channels = jmax (0, numChannels);
        incoming.setSize (jmax (1, channels), blockSize, false, false, true);
        outgoing.setSize (jmax (1, channels), blockSize, false, false, true);
        reset();
    }

    /** Empties both FIFOs: one block of silence waits to come out. */
    void reset() noexcept
    {
        incoming.clear();
        outgoing.clear();
        position = 0;
    }

    /** The delay the FIFOs add, in samples. */
    int getLatencySamples() const noexcept { return blockSize; }

    int getBlockSize() const noexcept { return blockSize; }

    static void copySamples (const FloatType* from, FloatType* to, int count) noexcept
    {
        std::copy (from, from + count, to);
    }

    /** Replaces `numSamples` samples of each of `numChannels` channels by
        what comes out of the FIFO; `processFullBlock` is called with a block
        of exactly `blockSize` samples, to be processed in place, whenever the
        input FIFO is full. Channels beyond the prepared count are left as
        they are. The caller's samples go into the input FIFO through
        `takeIn (from, to, count)`, a plain copy unless the caller has a
        check to make on the way, which then costs no pass of its own. */
    template <typename ProcessFullBlock, typename TakeIn = decltype (&copySamples)>
    void process (FloatType* const* data, int numChannels, int numSamples, ProcessFullBlock&& processFullBlock,
                  TakeIn&& takeIn = &copySamples)
    {
        const auto used = jmin (numChannels, channels);

        for (int done = 0; done < numSamples;)
        {
            const auto n = jmin (numSamples - done, blockSize - position);

            for (int c = 0; c < used; ++c)
            {
                auto* hostSamples = data[c] + done;
                takeIn (hostSamples, incoming.getWritePointer (c, position), n);
                std::copy (outgoing.getReadPointer (c, position), outgoing.getReadPointer (c, position) + n, hostSamples);
            }

            position += n;
            done += n;

            if (position == blockSize)
            {
                Block block (incoming.getArrayOfWritePointers(), (size_t) used, (size_t) blockSize);
                processFullBlock (block);

                // The processed block is what comes out next; the old output
                // has been handed out and its buffer takes the next input.
                std::swap (incoming, outgoing);
                position = 0;
            }
        }
    }

    /** Makes the next sample the first of a block: the input gathered so
        far is processed at once, by `processPartialBlock` in place, as a
        block of that many samples, and comes out after the rest of the
        block being handed out, so the delay stays one block. */
    template <typename ProcessPartialBlock>
    void startBlockHere (ProcessPartialBlock&& processPartialBlock)
    {
        if (position == 0)
            return;

        Block partial (incoming.getArrayOfWritePointers(), (size_t) channels, (size_t) position);
        processPartialBlock (partial);

        const auto rest = blockSize - position;

        for (int c = 0; c < channels; ++c)
        {
            auto* out = outgoing.getWritePointer (c);
            std::copy (out + position, out + blockSize, out);
            std::copy (incoming.getReadPointer (c), incoming.getReadPointer (c) + position, out + rest);
        }

        // The outgoing block now starts where the host is; the next input
        // fills a block from its start.
        position = 0;
    }

private:
    AudioBuffer<FloatType> incoming, outgoing;
    int blockSize = 1;
    int channels = 0;
    int position = 0;
};

} // namespace juce::vorn_dsp
