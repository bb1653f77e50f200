#include "Rendering.h"

namespace rendering
{
std::unique_ptr<PluginProcessor> makeInstance (const juce::MemoryBlock& state, int channels, double sampleRate,
                                               int blockSize)
{
    auto instance = std::make_unique<PluginProcessor>();

    if (! state.isEmpty() && ! instance->setFromStateData (state.getData(), (int) state.getSize()))
        return nullptr;

    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    if (! instance->setBusesLayout (layout))
        return nullptr;

    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

juce::AudioBuffer<float> run (PluginProcessor& instance, const juce::AudioBuffer<float>& input, int blockSize,
                              bool keepLatency, std::atomic<juce::int64>* progress)
{
    const auto channels = input.getNumChannels();
    const auto length = input.getNumSamples();
    const auto latency = instance.getLatencySamples();
    const auto skip = keepLatency ? 0 : latency;
    const auto total = length + latency; // the input, then silence to flush the delay

    juce::AudioBuffer<float> output (channels, total - skip);
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += blockSize)
    {
        const auto count = juce::jmin (blockSize, total - start);
        const auto fromInput = juce::jlimit (0, count, length - start);
        block.setSize (channels, count, false, false, true);
        block.clear();

        for (int c = 0; c < channels; ++c)
            if (fromInput > 0)
                block.copyFrom (c, 0, input, c, start, fromInput);

        instance.processBlock (block, midi);

        // Only what lies past the trimmed delay is kept.
        const auto first = juce::jmax (start, skip);
        const auto end = start + count;

        for (int c = 0; c < channels; ++c)
            if (end > first)
                output.copyFrom (c, first - skip, block, c, first - start, end - first);

        if (progress != nullptr && fromInput > 0)
            *progress += fromInput;
    }

    return output;
}

Levels measure (const juce::AudioBuffer<float>& audio)
{
    Levels levels;
    double sumOfSquares = 0;
    const auto count = (double) audio.getNumSamples() * audio.getNumChannels();

    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const auto* samples = audio.getReadPointer (c);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            levels.peak = juce::jmax (levels.peak, std::abs (samples[i]));
            sumOfSquares += (double) samples[i] * samples[i];
        }
    }

    levels.rms = count > 0 ? (float) std::sqrt (sumOfSquares / count) : 0.0f;
    return levels;
}
} // namespace rendering
