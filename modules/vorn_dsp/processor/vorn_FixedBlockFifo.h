#pragma once

namespace juce::vorn_dsp
{

/** Runs a block processor in blocks of exactly `blockSize` samples, whatever
    the caller's block sizes: host samples go into an input FIFO, every full
    block is processed, and the caller gets samples back from an output ring
    that starts with one block of silence. The whole costs a delay of one
    block and makes the processor's output independent of how the host cuts
    its audio: the same input gives the same output at any buffer size,
    split anywhere. A caller that keeps the blocks in step with something of
    its own (a timeline) can make the next block shorter, once. */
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
        blockLength = blockSize;
        readIndex = 0;
        activeChannels = channels;
    }

    /** The delay the FIFOs add, in samples. */
    int getLatencySamples() const noexcept { return blockSize; }

    static void copySamples (const FloatType* from, FloatType* to, int count) noexcept { std::copy (from, from + count, to); }

    /** Replaces `numSamples` samples of each of `numChannels` channels by
        what comes out of the FIFO; `processFullBlock` is called with a block
        of exactly `blockSize` samples (or the shorter length that
        `startBlockHere` asked for), to be processed in place, whenever the
        input FIFO holds one. Channels beyond the prepared count are left as
        they are. The caller's samples go into the input FIFO through
        `takeIn (from, to, count)`, a plain copy unless the caller has a
        check to make on the way, which then costs no pass of its own. */
    template <typename ProcessFullBlock, typename TakeIn = decltype (&copySamples)>
    void process (FloatType* const* data, int numChannels, int numSamples, ProcessFullBlock&& processFullBlock,
                  TakeIn&& takeIn = &copySamples)
    {
        const auto used = jmin (numChannels, channels);
        activeChannels = used;

        for (int done = 0; done < numSamples;)
        {
            const auto n = jmin (numSamples - done, blockLength - position);

            for (int c = 0; c < used; ++c)
            {
                auto* hostSamples = data[c] + done;
                takeIn (hostSamples, incoming.getWritePointer (c, position), n);
                readRing (c, hostSamples, n);
            }

            readIndex = (readIndex + n) % blockSize;
            position += n;
            done += n;

            if (position == blockLength)
            {
                processIncoming (processFullBlock);
                blockLength = blockSize;
            }
        }
    }

    /** Makes the next sample the first of a block: the input gathered so
        far is processed at once, by `processPartialBlock` in place, as a
        block of that many samples, and comes out after the rest of what is
        being handed out, so the delay stays one block. The block that starts
        here is `nextBlockLength` samples long (at most `blockSize`); those
        after it are whole again. */
    template <typename ProcessPartialBlock>
    void startBlockHere (ProcessPartialBlock&& processPartialBlock, int nextBlockLength)
    {
        if (position > 0)
            processIncoming (processPartialBlock);

        blockLength = jlimit (1, blockSize, nextBlockLength);
    }

private:
    /** Processes the `position` samples gathered and queues them behind
        the `blockSize - position` samples still waiting in the ring. */
    template <typename ProcessBlock>
    void processIncoming (ProcessBlock& processBlock)
    {
        Block block (incoming.getArrayOfWritePointers(), (size_t) activeChannels, (size_t) position);
        processBlock (block);

        const auto writeIndex = (readIndex + blockSize - position) % blockSize;
        const auto firstRun = jmin (position, blockSize - writeIndex);

        for (int c = 0; c < activeChannels; ++c)
        {
            const auto* processed = incoming.getReadPointer (c);
            auto* ring = outgoing.getWritePointer (c);
            std::copy (processed, processed + firstRun, ring + writeIndex);
            std::copy (processed + firstRun, processed + position, ring);
        }

        position = 0;
    }

    /** The next `n` samples of the ring for channel `c`, without moving on. */
    void readRing (int c, FloatType* destination, int n) const noexcept
    {
        const auto* ring = outgoing.getReadPointer (c);
        const auto firstRun = jmin (n, blockSize - readIndex);
        std::copy (ring + readIndex, ring + readIndex + firstRun, destination);
        std::copy (ring, ring + (n - firstRun), destination + firstRun);
    }

    AudioBuffer<FloatType> incoming, outgoing;
    int blockSize = 1;
    int channels = 0;
    int activeChannels = 0; // the channels the caller last handed in
    int position = 0;       // samples gathered for the block being filled
    int blockLength = 1;    // where the block being filled ends
    int readIndex = 0;      // where the ring hands out its next sample
};

} // namespace juce::vorn_dsp
