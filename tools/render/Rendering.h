#pragma once

#include <PluginProcessor.h>

#include <atomic>
#include <functional>

/** Running audio through a plug-in instance the way a host plays it: in
    host blocks, through `processBlock`, with the plug-in's latency either
    trimmed (the output lines up with the input) or kept. */
namespace rendering
{
/** A fresh instance with `state` restored and prepared for the file:
    mono or stereo in and out, the sample rate, the host block size. Null
    when the state cannot be restored or the layout is refused. */
std::unique_ptr<PluginProcessor> makeInstance (const juce::MemoryBlock& state, int channels, double sampleRate, int blockSize);

/** The timeline position a DAW reports to a plug-in of `latency` samples
    while it feeds it the audio of `audioPosition`: the position where the
    plug-in's output lands, one latency before the audio it hears, as a
    latency-compensating host (Ardour) reads the audio ahead; never before
    the timeline's start. */
juce::int64 timelinePositionReported (juce::int64 audioPosition, juce::int64 latency);

/** Fills the start of a block with up to the frames asked for; returns
    how many, fewer only once the input has ended. */
using Pull = std::function<int (juce::AudioBuffer<float>& block, int frames)>;

/** Takes `count` output frames of a block from `start` on; false stops
    the run. */
using Push = std::function<bool (const juce::AudioBuffer<float>& block, int start, int count)>;

/** Runs what `pull` gives through the prepared instance in blocks of
    `blockSize`, then as much silence as the latency, so that the last input
    sample comes out, and hands the output to `push` block by block.
    The instance hears the input as a DAW plays a region that starts at
    `timelineStart`: its play head reports a transport rolling from there,
    at the positions `timelinePositionReported` gives, so the effect's
    segment grids stand where they stand in such a DAW's export.
    Trimmed, the output is as long as the input and starts `latency`
    samples into what the plug-in gave; kept, it is that much longer and
    starts with the delay. Memory stays that of one block, however long the
    input. Adds the input frames consumed to `progress`. False when `push`
    refused. */
bool stream (PluginProcessor& instance, int channels, int blockSize, bool keepLatency, juce::int64 timelineStart, const Pull& pull,
             const Push& push, std::atomic<juce::int64>* progress = nullptr);

/** `stream` from one buffer into another. */
juce::AudioBuffer<float> run (PluginProcessor& instance, const juce::AudioBuffer<float>& input, int blockSize, bool keepLatency,
                              juce::int64 timelineStart = 0, std::atomic<juce::int64>* progress = nullptr);

struct Levels
{
    float peak = 0, rms = 0;
};

/** Peak and RMS over every channel, taken a block at a time; also whether
    every sample was finite. */
class LevelMeter
{
public:
    void add (const juce::AudioBuffer<float>& audio, int start, int count);
    Levels levels() const;
    bool allFinite() const noexcept { return finite; }

private:
    double sumOfSquares = 0, samples = 0;
    float peak = 0;
    bool finite = true;
};
} // namespace rendering
