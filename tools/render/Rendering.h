#pragma once

#include <PluginProcessor.h>

#include <atomic>

/** Running audio through a plug-in instance the way a host plays it: in
    host blocks, through `processBlock`, with the plug-in's latency either
    trimmed (the output lines up with the input) or kept. */
namespace rendering
{
/** A fresh instance with `state` restored and prepared for the file:
    mono or stereo in and out, the sample rate, the host block size. Null
    when the state cannot be restored or the layout is refused. */
std::unique_ptr<PluginProcessor> makeInstance (const juce::MemoryBlock& state, int channels, double sampleRate,
                                               int blockSize);

/** Runs `input` through the prepared instance in blocks of `blockSize`,
    then as much silence as the latency, so that the last input sample
    comes out. Trimmed, the output is as long as the input and starts
    `latency` samples into what the plug-in gave; kept, it is that much
    longer and starts with the delay. Adds the input samples consumed to
    `progress`. */
juce::AudioBuffer<float> run (PluginProcessor& instance, const juce::AudioBuffer<float>& input, int blockSize,
                              bool keepLatency, std::atomic<juce::int64>* progress = nullptr);

struct Levels
{
    float peak = 0, rms = 0;
};

/** Peak and RMS over every channel. */
Levels measure (const juce::AudioBuffer<float>& audio);
} // namespace rendering
