/*
 * Plays audio through a plug-in instance block by block, as a host would, with a play head that
 * reports a rolling transport. `makeInstance` restores the state and sets a matching input and
 * output layout before `prepareToPlay`. `stream` pulls input into each block, adds one latency's
 * worth of silence after the input ends, processes the block and pushes only the frames past the
 * trimmed latency. `run` wraps `stream` around in-memory buffers, and `LevelMeter` gathers peak,
 * RMS and finiteness over the audio it is given.
 */
#include "Rendering.h"

namespace rendering
{
namespace
{
/** A transport rolling forward from a timeline position, as a DAW's while
    it plays a region there. */
struct RollingPlayHead final : juce::AudioPlayHead
{
    // Only the playing flag and the sample time are set; every other field of the position stays
    // unset.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setTimeInSamples (time);
        return info;
    }

    juce::int64 time = 0;
};

/** Gives an instance a play head for as long as it lives. */
struct PlayHeadAttachment
{
    // The head is detached in the destructor, so the processor is not left pointing at it. In
    // `stream` the head is declared first and so outlives the attachment.
    PlayHeadAttachment (juce::AudioProcessor& p, juce::AudioPlayHead& head) : processor (p) { processor.setPlayHead (&head); }
    ~PlayHeadAttachment() { processor.setPlayHead (nullptr); }
    juce::AudioProcessor& processor;
};
} // namespace

juce::int64 timelinePositionReported (juce::int64 audioPosition, juce::int64 latency)
{
    // With a latency of 256, audio position 100 reports 0 and audio position 1000 reports 744.
    return juce::jmax ((juce::int64) 0, audioPosition - latency);
}

std::unique_ptr<PluginProcessor> makeInstance (const juce::MemoryBlock& state, int channels, double sampleRate, int blockSize)
{
    auto instance = std::make_unique<PluginProcessor>();

    // An empty state keeps the defaults, while a state that fails to restore gives null.
    if (! state.isEmpty() && ! instance->setFromStateData (state.getData(), (int) state.getSize()))
        return nullptr;

    // Any channel count other than 1 asks for stereo, with the same layout used for input and
    // output.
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

bool stream (PluginProcessor& instance, int channels, int blockSize, bool keepLatency, juce::int64 timelineStart, const Pull& pull,
             const Push& push, std::atomic<juce::int64>* progress)
{
    const auto latency = (juce::int64) instance.getLatencySamples();
    const auto skip = keepLatency ? 0 : latency;
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    RollingPlayHead head;
    const PlayHeadAttachment attachment (instance, head);

    // Every block but the last has `blockSize` frames, as a host plays it:
    // the length, and so the last block, is known once the input ends.
    std::optional<juce::int64> total;

    // Example with blockSize 512, input 1000 and latency 100. The second pull returns 488, so
    // total becomes 1100. A third block of 76 frames of silence follows. With trimming the pushes
    // are 412, 512 and 76, which is 1000 frames.
    for (juce::int64 start = 0; ! total.has_value() || start < *total; start += blockSize)
    {
        block.setSize (channels, blockSize, false, false, true);
        block.clear();
        // Once the total is known, no more is pulled and the cleared block is silence.
        const auto fromInput = total.has_value() ? 0 : pull (block, blockSize);

        if (! total.has_value() && fromInput < blockSize)
            total = start + fromInput + latency; // the input, then silence to flush the delay

        const auto count = (int) (total.has_value() ? juce::jmin ((juce::int64) blockSize, *total - start) : blockSize);

        // This happens when input ends exactly on a block boundary with no latency. For example,
        // 1024 frames in blocks of 512 give an empty third pull, a total of 1024 and a count of 0.
        if (count <= 0)
            break;

        // The earlier content is kept, so pulled frames survive when the last block is shortened.
        block.setSize (channels, count, true, false, true);
        head.time = timelinePositionReported (timelineStart + start, latency);
        instance.processBlock (block, midi);

        // Only what lies past the trimmed delay is kept.
        const auto first = juce::jmax (start, skip);
        const auto end = start + count;

        // The push starts at the trim offset within the block. With skip 100, the first block
        // pushes frames 100 to 511; a block wholly before the skip pushes nothing.
        if (end > first && ! push (block, (int) (first - start), (int) (end - first)))
            return false;

        // Only input frames count toward progress, not the flushing silence.
        if (progress != nullptr && fromInput > 0)
            *progress += fromInput;
    }

    return true;
}

juce::AudioBuffer<float> run (PluginProcessor& instance, const juce::AudioBuffer<float>& input, int blockSize, bool keepLatency,
                              juce::int64 timelineStart, std::atomic<juce::int64>* progress)
{
    const auto channels = input.getNumChannels();
    const auto latency = instance.getLatencySamples();
    // The output is as long as the input, plus the latency when the latency is kept.
    juce::AudioBuffer<float> output (channels, input.getNumSamples() + (keepLatency ? latency : 0));
    int read = 0, written = 0;

    stream (
        instance, channels, blockSize, keepLatency, timelineStart,
        [&] (juce::AudioBuffer<float>& block, int frames) {
        // Returning fewer frames than asked is what marks the end of the input.
        const auto n = juce::jmin (frames, input.getNumSamples() - read);
        for (int c = 0; c < channels; ++c)
            block.copyFrom (c, 0, input, c, read, n);
        read += n;
        return n;
        },
        [&] (const juce::AudioBuffer<float>& block, int start, int count) {
        for (int c = 0; c < channels; ++c)
            output.copyFrom (c, written, block, c, start, count);
        written += count;
        return true;
    },
        progress);

    return output;
}

void LevelMeter::add (const juce::AudioBuffer<float>& audio, int start, int count)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const auto* channel = audio.getReadPointer (c, start);
        for (int i = 0; i < count; ++i)
        {
            finite = finite && std::isfinite (channel[i]);
            peak = juce::jmax (peak, std::abs (channel[i]));
            sumOfSquares += (double) channel[i] * channel[i];
        }
    }

    // Samples from every channel are pooled, so the RMS covers all channels together.
    samples += (double) count * audio.getNumChannels();
}

Levels LevelMeter::levels() const
{
    // Both levels are zero before any audio is added.
    return { peak, samples > 0 ? (float) std::sqrt (sumOfSquares / samples) : 0.0f };
}
} // namespace rendering
