/*
 * prepare sizes the two parameter queues, the tone filter, two interpolators per channel and the
 * segment ring; reset must follow it to give the queues their latency and mark the stage fresh.
 * Each process call appends the block to the input queue and runs batch for every whole group of N
 * segments held. It then either drops a block's worth of output, or pops it into the output block
 * and tone-filters it. batch samples the input once every L samples into the ring, blends or
 * exchanges mirrored pairs within each group, then stretches the ring back out into the output
 * queue.
 */
#pragma once

// A literal rendering of one stage's block processing: rotating four-point
// interpolators advanced sample by sample, segment values in the masked ring,
// pops and peeks on the queues. The library's stage computes the same
// arithmetic in a different order of work; the tests hold the two bit for
// bit together.

#include "LagrangeInterpolator.h"

#include <vorn_dsp/vorn_dsp.h>

namespace reference
{
using namespace juce::vorn_dsp;

class Stage
{
public:
    using Block = juce::dsp::AudioBlock<float>;
    using ConstBlock = juce::dsp::AudioBlock<const float>;

    void prepare (const juce::dsp::ProcessSpec& setup, int segmentCapacity)
    {
        sampleRate = (float) setup.sampleRate;
        numChannels = (int) setup.numChannels;
        segmentSize.setQueueSize (segmentCapacity);
        mix.setQueueSize (segmentCapacity);
        toneFilter.prepare (setup);
        // The first numChannels interpolators read the input in batch's first pass; the other
        // numChannels expand the segments in its last pass.
        interpolators.assign ((size_t) (2 * numChannels), LagrangeInterpolator_4Points<float>());
        segments.reset (numChannels, segmentCapacity);
    }

    void reset (int latency)
    {
        segmentSize.resetForSampleRate (sampleRate);
        mix.resetForSampleRate (sampleRate);
        // The segment length stays fixed from here until a batch advances segmentSize.
        segmentSeconds = segmentSize.trackedValue();
        inputQueue.reset (numChannels, latency, 0);
        // The output queue gets twice the room of the input queue and is reset with latency as its
        // third argument, where the input queue gets 0.
        outputQueue.reset (numChannels, 2 * latency, latency);
        // While fresh, the next batch starts both interpolators from 0 instead of a point left by
        // a previous batch.
        fresh = true;
        toneFilter.reset();
    }

    void process (const ConstBlock& input, int numSamples, Block& output, float gain, bool accumulate, bool firstWriter, bool discard)
    {
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                push (inputQueue, c, input.getSample (c, i));

        const int N = numSegments.value.load();
        const float L = segmentSeconds * sampleRate;
        // Example: 100 samples held and 50 µs at 44100 Hz give L = 2.205, so S = floor (99 /
        // 2.205) = 44; with N = 2, G = 22.
        const int S = (int) std::floor ((float) (inputQueue.available[0] - 1) / L);
        const int G = S / N;

        // With fewer than N segments held, nothing is consumed and the input queue keeps filling.
        if (G > 0)
            batch (G, N, L);

        // A discarding call drops numSamples per channel from the output queue, leaves output as
        // it was and skips the tone filter.
        if (discard)
        {
            for (int c = 0; c < numChannels; ++c)
                inputDiscard (outputQueue, c, numSamples);
            return;
        }

        for (int c = 0; c < numChannels; ++c)
        {
            const int A = outputQueue.available[(size_t) c];
            const int n = std::min (A, numSamples);

            if (accumulate && ! firstWriter)
            {
                // With a non-positive gain, all numSamples are dropped rather than n, so the queue
                // advances as if the block had been read.
                if (gain > 0)
                    for (int i = 0; i < n; ++i)
                        output.addSample (c, i, gain * pop (outputQueue, c));
                else
                    inputDiscard (outputQueue, c, numSamples);
                continue;
            }

            // When writing, a non-positive gain means unity, and at exactly 1 the popped value is
            // stored without a multiply.
            const float x = gain > 0 ? gain : 1.0f;
            for (int i = 0; i < n; ++i)
                output.setSample (c, i, x == 1.0f ? pop (outputQueue, c) : x * pop (outputQueue, c));
            for (int i = n; i < numSamples; ++i)
                output.setSample (c, i, 0.0f);
        }

        // The coefficients are checked on every call that does not discard, and the filter covers
        // the first numSamples of the whole output, whatever earlier writers put there.
        toneFilter.checkCoeffs (numSamples);
        if (toneFilter.active)
        {
            auto region = output.getSubBlock (0, (size_t) numSamples);
            toneFilter.filterInPlace (region, numSamples);
        }
    }

    PalimpsesterStage<float>::ToneFilter<float> toneFilter;
    PalimpsesterStage<float>::SecondsTrackingMicrosecondsArg_v2<float> segmentSize { 50 };
    IntArg_v2 numSegments { 2 };
    PercentArg_v2<float> mix { 100 };

private:
    static void push (CircularBufferQueue<float>& q, int c, float x)
    {
        // available stops at capacity while the new sample is still written to the buffer.
        q.available[(size_t) c] = std::min (q.available[(size_t) c] + 1, q.capacity);
        q.buffer.write (c, x);
    }

    static float pop (CircularBufferQueue<float>& q, int c)
    {
        // Offset 0 is the oldest sample not yet taken; taking it only lowers the count and leaves
        // the buffer as it is.
        const float x = q.peek (c, 0);
        q.available[(size_t) c] -= 1;
        return x;
    }

    static void inputDiscard (CircularBufferQueue<float>& q, int c, int k) { q.discard (c, k); }

    /** The j-th captured sample not yet taken, or the newest one held when
        the look-ahead reaches beyond it. */
    float captured (int c, int j) const
    {
        const int available = inputQueue.available[(size_t) c];
        return j < available ? inputQueue.peek (c, j) : inputQueue.buffer.read (c, 0);
    }

    float segmentAt (int c, int distance) const { return segments.read (c, distance); }

    void batch (int G, int N, float L)
    {
        // Each channel writes M segment values; T becomes the number of input samples channel 0
        // consumed, and later the number of output samples produced.
        const int M = G * N;
        int T = 1;

        for (int c = 0; c < numChannels; ++c)
        {
            auto& I = interpolators[(size_t) c];
            // Starting from the point the previous batch left keeps the curve continuous across
            // batches.
            const float p0 = fresh ? 0.0f : I.point (1);
            const float p1 = pop (inputQueue, c);
            I.start (p0, p1, captured (c, 0), captured (c, 1));
            segments.write (c, p1);

            int e = 1;
            int taken = 1;
            for (int k = 1; k < M; ++k)
            {
                // Segment k lies k × L samples after segment 0. With L = 2.205, segment 1 steps e
                // from 1 to 3, popping twice, and is evaluated at fraction 0.205.
                const float x = (float) k * L;
                while (x > (float) e)
                {
                    ++e;
                    // Once the queue is empty, e and taken still advance and captured supplies the
                    // held newest sample.
                    if (inputQueue.available[(size_t) c] > 0)
                        pop (inputQueue, c);
                    ++taken;
                    I.advance (captured (c, 1));
                }
                segments.write (c, x == (float) e ? I.point (2) : I.evaluate (x - std::floor (x)));
            }

            if (c == 0)
                T = taken;
        }

        // The mix may ramp across the T consumed samples, while the segment size is read only at
        // its last step, so a new length takes effect from the next batch.
        const auto mixSteps = mix.advance (T, Read::everyStep);
        segmentSeconds = segmentSize.advance (T, Read::lastStep).value;

        // One value for the whole batch: at 1 the pairs are exchanged, at 0 left.
        const bool oneValue = mixSteps.numSteps <= 1;
        const bool shortcutOne = oneValue && mixSteps.value == 1.0f;
        const bool shortcutZero = oneValue && mixSteps.value == 0.0f;

        for (int c = 0; c < numChannels; ++c)
        {
            auto& data = segments.data;
            // Turns a segment's number within the batch, 0 for the first written, into its ring
            // index by counting back from the channel's current position.
            auto index = [&] (int value) { return (size_t) ((segments.positions[(size_t) c] - (M - 1 - value)) & segments.mask); };

            for (int g = 0; g < G; ++g)
            {
                float K = mixSteps.value;
                if (! oneValue)
                    K = mixSteps.steps[std::min (mixSteps.numSteps - 1, (int) std::floor ((float) (g * N) * ((float) T / (float) M)))];

                // j rises by 2 below N / 2, so only every other mirrored pair is touched: N = 4
                // gives (0, 3), and N = 6 gives (0, 5) and (2, 3).
                for (int j = 0; j < N / 2; j += 2)
                {
                    auto& a = data[index (g * N + j)];
                    auto& b = data[index (g * N + N - 1 - j)];

                    if (shortcutZero)
                        continue;
                    if (shortcutOne)
                    {
                        std::swap (a, b);
                        continue;
                    }
                    if (K <= 0)
                        continue;

                    const float av = a, bv = b;
                    float v = av + K * (bv - av);
                    // Example: a = 1, b = 3 and K = 0.5 give 2 and 2; K = 1 gives 3 and 1, the
                    // plain exchange.
                    if (av != 0 && bv != 0 && ((av > 0) == (bv > 0)))
                    {
                        if (K <= 1)
                            v = av < bv ? std::min (v, bv) : std::max (v, bv);
                        else
                            v = av < bv ? std::max (v, bv) : std::min (v, bv);
                    }
                    a = v;
                    // b takes what a gave up, so each pair keeps its sum.
                    b = av + bv - v;
                }
            }
        }

        for (int c = 0; c < numChannels; ++c)
        {
            auto& J = interpolators[(size_t) (numChannels + c)];
            // Negative distances read the newest segment, so the window never reaches past the
            // batch.
            auto value = [&] (int distance) { return distance >= 0 ? segmentAt (c, distance) : segmentAt (c, 0); };
            J.start (fresh ? 0.0f : J.point (1), value (M - 1), value (M - 2), value (M - 3));

            std::vector<float> out;
            out.push_back (J.point (1));
            int r = M - 2;
            bool linear = false;

            for (int k = 1; k < T; ++k)
            {
                // Output sample k sits d segments back from the newest: with M = 44 and L = 2.205,
                // k = 1 gives d = 43 − 0.4535 = 42.5465, falling toward 0 as k nears T.
                const float d = (float) (M - 1) - (float) k / L;

                if (! linear)
                {
                    while (r > d && r >= 2)
                    {
                        J.advance (value (r - 2));
                        --r;
                    }

                    if (r <= d)
                    {
                        out.push_back (d == (float) r ? J.point (2) : J.evaluate ((float) (r + 1) - d));
                        continue;
                    }

                    // Once the four-point window cannot reach d, every later sample of this batch
                    // is a linear blend of neighbouring segments.
                    linear = true;
                }

                const float dd = std::max (0.0f, d);
                const int i = (int) std::floor (dd);
                const float f = dd - (float) i;
                const float u = value (i), o = value (i + 1);
                float y = f == 0 ? u : u * (1 - f) + o * f;
                // Between two nonzero values of one sign, the result is held within them.
                if (f != 0 && u != 0 && o != 0 && ((u > 0) == (o > 0)))
                    y = std::clamp (y, std::min (u, o), std::max (u, o));
                out.push_back (y);
            }

            // Samples beyond the output queue's capacity are dropped.
            for (float y : out)
                if (outputQueue.available[(size_t) c] < outputQueue.capacity)
                    push (outputQueue, c, y);
        }

        fresh = false;
    }

    int numChannels = 0;
    float sampleRate = 44100;
    float segmentSeconds = 0.00005f;
    CircularBufferQueue<float> inputQueue, outputQueue;
    CircularBuffer<float> segments;
    std::vector<LagrangeInterpolator_4Points<float>> interpolators;
    bool fresh = true;
};
} // namespace reference
