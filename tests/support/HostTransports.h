#pragma once

#include "FakePlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

/** Play heads as real hosts give them, while the same audio plays on: a
    table of transports, each telling for the host block that starts at
    plug-in sample `s` (the `index`th block) what the play head says. The
    audio itself is continuous in every row; only what the host reports
    differs. Positions start well after 0, so that playing backwards stays
    on the timeline. */
namespace host_transports
{
constexpr juce::int64 startTime = 480000; // 10 s into the timeline at 48 kHz
constexpr int loopLength = 96000;         // 2 s
constexpr int locateAt = 144000;          // 3 s in, 10 s forward

struct Transport
{
    const char* name;
    std::function<void (FakePlayHead&, juce::int64 s, int index)> report;
    bool jumps = false; // whether the timeline really jumps: a loop or a locate
    double wetShare = 0.9;
};

/** A pseudo-random step in [-amount, amount] for block `index`; none in
    the first block, so that every row starts at the same position. */
inline juce::int64 jitter (int index, int amount)
{
    return index == 0 ? 0 : (juce::int64) ((index * 7919 + 13) % (2 * amount + 1)) - amount;
}

inline std::function<void (FakePlayHead&, juce::int64, int)> atRate (double rate)
{
    return [rate] (FakePlayHead& head, juce::int64 s, int) { head.time = startTime + (juce::int64) std::llround (rate * (double) s); };
}

inline std::vector<Transport> table()
{
    return {
        { "Exact", atRate (1.0) },
        { "Reverse", atRate (-1.0) },
        { "ReverseAtHalfSpeed", atRate (-0.5) },
        { "HalfSpeed", atRate (0.5) },
        { "OneAndAHalfSpeed", atRate (1.5) },
        { "DoubleSpeed", atRate (2.0) },
        { "JitterOfOne", [] (FakePlayHead& h, juce::int64 s, int i) { h.time = startTime + s + jitter (i, 1); } },
        { "JitterOfTwo", [] (FakePlayHead& h, juce::int64 s, int i) { h.time = startTime + s + jitter (i, 2); } },
        { "Frozen", [] (FakePlayHead& h, juce::int64, int) { h.time = startTime; } },
        // LV2 hosts: a position only now and then, nothing in between.
        { "EveryEighthBlock",
          [] (FakePlayHead& h, juce::int64 s, int i) {
        h.time = startTime + s;
        h.reporting = i % 8 == 0;
         } },
        // A host that updates its position every eighth block and repeats
        // the last one in between.
        { "StaleEveryEighthBlock",
          [] (FakePlayHead& h, juce::int64 s, int i) {
        if (i % 8 == 0)
            h.time = startTime + s;
         } },
        { "Loop", [] (FakePlayHead& h, juce::int64 s, int) { h.time = startTime + s % loopLength; }, true, 0.75 },
        { "Locate", [] (FakePlayHead& h, juce::int64 s, int) { h.time = startTime + s + (s >= locateAt ? 480000 : 0); }, true },
        };
}

/** Plays `input` through the prepared `processor` in host blocks of
    `blockSize`, its play head rolling as `transport` says. */
inline juce::AudioBuffer<float> play (juce::AudioProcessor& processor, const Transport& transport, const juce::AudioBuffer<float>& input,
                                      int blockSize)
{
    FakePlayHead head;
    processor.setPlayHead (&head);
    auto output = input;
    juce::MidiBuffer midi;

    for (int start = 0, index = 0; start < output.getNumSamples(); start += blockSize, ++index)
    {
        head.playing = true;
        head.reporting = true;
        transport.report (head, start, index);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start,
                                        juce::jmin (blockSize, output.getNumSamples() - start));
        processor.processBlock (block, midi);
    }

    processor.setPlayHead (nullptr);
    return output;
}

constexpr int windowLength = 2400; // 50 ms at 48 kHz

inline double levelOfDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start, int length)
{
    double sum = 0;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = start; i < start + length; ++i)
        {
            const double d = (double) a.getSample (c, i) - (double) b.getSample (c, i);
            sum += d * d;
        }
    return std::sqrt (sum / (double) (length * a.getNumChannels()));
}

/** The share of 50 ms windows, from the latency on, in which `output` is
    wet: it differs from the dry signal (the input delayed by `latency`) by
    at least half as much as `wet` (the effect without any restart) does. */
inline double wetShare (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& wet, const juce::AudioBuffer<float>& input,
                        int latency)
{
    juce::AudioBuffer<float> dry (input.getNumChannels(), input.getNumSamples());
    dry.clear();
    for (int c = 0; c < input.getNumChannels(); ++c)
        dry.copyFrom (c, latency, input, c, 0, input.getNumSamples() - latency);

    int windows = 0, wetWindows = 0;
    for (int start = latency; start + windowLength <= output.getNumSamples(); start += windowLength, ++windows)
    {
        // The dry signal itself never counts, even where `wet` were dry.
        const auto level = levelOfDifference (output, dry, start, windowLength);
        if (level > 0 && level >= 0.5 * levelOfDifference (wet, dry, start, windowLength))
            ++wetWindows;
    }

    return windows > 0 ? (double) wetWindows / windows : 0.0;
}

/** Whether two renders agree bit for bit in [from, to). */
inline bool sameIn (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from, int to)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c, from), b.getReadPointer (c, from), sizeof (float) * (size_t) (to - from)) != 0)
            return false;
    return true;
}
} // namespace host_transports
