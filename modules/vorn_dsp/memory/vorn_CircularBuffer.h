#pragma once

namespace juce::vorn_dsp
{

/** A multi-channel ring of samples in one power-of-two vector. Channel c
    starts writing at c * size; every channel advances by one per written
    sample, so the channels' most recent `size` samples never overlap. */
template <typename FloatType>
struct CircularBuffer
{
    std::vector<FloatType> data;
    PerChannel<int> positions;
    int numChannels = 0;
    int size = 0;
    int mask = 0;

    /** Sizes the ring for `newNumChannels` x `newSize` samples and clears it.
        Reuses the storage when the figures have not grown. */
    void reset (int newNumChannels, int newSize)
    {
        if (newNumChannels != numChannels || newSize != size || data.empty())
        {
            numChannels = newNumChannels;
            size = newSize;
            mask = (int) nextPowerOfTwo (jmax (2, numChannels * size)) - 1;
        }

        positions.assign (numChannels, 0);
        for (int c = 0; c < numChannels; ++c)
            positions[(size_t) c] = c * size;

        data.assign ((size_t) mask + 1, FloatType (0));
    }

    void write (int channel, FloatType x) noexcept
    {
        auto& position = positions[(size_t) channel];
        position = (position + 1) & mask;
        data[(size_t) position] = x;
    }

    /** Writes n samples in order; the same as n calls of `write`. */
    void write (int channel, const FloatType* source, int n) noexcept
    {
        auto& position = positions[(size_t) channel];
        int start = (position + 1) & mask;

        while (n > 0)
        {
            const auto run = jmin (n, mask + 1 - start);
            std::copy (source, source + run, data.data() + start);
            source += run;
            n -= run;
            position = (start + run - 1) & mask;
            start = 0;
        }
    }

    /** Where the next n samples of `channel` go, when they follow each
        other in memory without wrapping round, else null: for writing them
        in place, followed by `advance`. */
    FloatType* nextRun (int channel, int n) noexcept
    {
        const int start = (positions[(size_t) channel] + 1) & mask;
        return start + n <= mask + 1 ? data.data() + start : nullptr;
    }

    /** Counts n samples written in place (see `nextRun`) as written. */
    void advance (int channel, int n) noexcept
    {
        auto& position = positions[(size_t) channel];
        position = (position + n) & mask;
    }

    /** The n consecutive samples from `delayOfOldest` back from the newest
        on, when they follow each other in memory, else null. */
    const FloatType* run (int channel, int delayOfOldest, int n) const noexcept
    {
        const int start = (positions[(size_t) channel] - delayOfOldest) & mask;
        return start + n <= mask + 1 ? data.data() + start : nullptr;
    }

    /** The sample `delay` samples back from the newest (0 is the newest). */
    FloatType read (int channel, int delay) const noexcept { return data[(size_t) ((positions[(size_t) channel] - delay) & mask)]; }

    /** Copies n consecutive samples, oldest first, the oldest being
        `delayOfOldest` samples back from the newest. */
    void read (int channel, int delayOfOldest, FloatType* destination, int n) const noexcept
    {
        int start = (positions[(size_t) channel] - delayOfOldest) & mask;

        while (n > 0)
        {
            const auto run = jmin (n, mask + 1 - start);
            std::copy (data.data() + start, data.data() + start + run, destination);
            destination += run;
            n -= run;
            start = 0;
        }
    }
};

/** The ring used as a per-channel first-in-first-out queue. Pushing beyond
    the capacity drops the oldest unread samples. */
template <typename FloatType>
struct CircularBufferQueue
{
    CircularBuffer<FloatType> buffer;
    PerChannel<int> available;
    int numChannels = 0;
    int capacity = 0;

    /** Sizes and clears the queue, then lets it start with `prefill`
        samples of silence waiting to be read. */
    void reset (int newNumChannels, int newCapacity, int prefill)
    {
        numChannels = newNumChannels;
        capacity = newCapacity;
        buffer.reset (numChannels, capacity);

        const auto waiting = jmax (0, jmin (capacity, prefill));
        available.assign (numChannels, waiting);

        // The ring is all zeros after its reset: writing the silence only
        // moves the write positions.
        for (auto& position : buffer.positions)
            position = (position + waiting) & buffer.mask;
    }

    void push (int channel, const FloatType* source, int n) noexcept
    {
        auto& count = available[(size_t) channel];
        count = jmin (count + n, capacity);
        buffer.write (channel, source, n);
    }

    /** Room for the next n samples, to be written in place and then
        counted by `commit`, when they fit without dropping an unread sample
        and without wrapping round; else null, and `push` it is. Writing in
        place spares the copy from a scratch block. */
    FloatType* reserve (int channel, int n) noexcept
    {
        return available[(size_t) channel] + n <= capacity ? buffer.nextRun (channel, n) : nullptr;
    }

    /** Queues the n samples written where `reserve` said. */
    void commit (int channel, int n) noexcept
    {
        available[(size_t) channel] += n;
        buffer.advance (channel, n);
    }

    /** The k <= available oldest samples where they lie, when they follow
        each other in memory, else null: for reading them in place, followed
        by `discard`. */
    const FloatType* front (int channel, int k) const noexcept { return buffer.run (channel, available[(size_t) channel] - 1, k); }

    /** Pops the k <= available oldest samples into `destination`. */
    void pop (int channel, FloatType* destination, int k) noexcept
    {
        auto& count = available[(size_t) channel];
        buffer.read (channel, count - 1, destination, k);
        count -= k;
    }

    /** The j-th oldest unread sample, without popping it. */
    FloatType peek (int channel, int j) const noexcept { return buffer.read (channel, available[(size_t) channel] - 1 - j); }

    void discard (int channel, int k) noexcept
    {
        auto& count = available[(size_t) channel];
        count = jmax (count - k, 0);
    }

    /** Moves every channel's unread samples back to the start of its span
        (where it begins writing after a reset), so that the next samples go
        where the last ones went instead of moving on through the whole ring.
        A queue that is mostly read soon after it is written so keeps working
        in a few lines, which stay in the cache while a host runs many
        instances in turn, where the moving ring would touch lines last used
        a whole round of the ring before. What the queue holds and gives is
        the same either way; the move is left out unless all channels hold
        the same count and stand in step, each run in one piece. */
    void rewind() noexcept
    {
        if (numChannels <= 0)
            return;

        const auto count = available[0];
        const auto newest = buffer.positions[0];

        for (int c = 0; c < numChannels; ++c)
        {
            const auto start = c * capacity;

            if (available[(size_t) c] != count || buffer.positions[(size_t) c] != ((newest + start) & buffer.mask)
                || buffer.positions[(size_t) c] - count + 1 < start)
                return;
        }

        for (int c = 0; c < numChannels; ++c)
        {
            auto& position = buffer.positions[(size_t) c];
            auto* data = buffer.data.data();
            const auto start = c * capacity;
            const auto oldest = position - count + 1;

            if (oldest > start)
                std::copy (data + oldest, data + oldest + count, data + start);

            position = (start + count - 1) & buffer.mask;
        }
    }
};

} // namespace juce::vorn_dsp
