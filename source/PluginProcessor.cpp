#include "PluginProcessor.h"
#include "editor/PluginEditor.h"
#include "FactoryPresets.h"

#include <cstring>

namespace
{
/** A NaN or infinity from the host would stay in the delay memories and
    filter states until the next reset; such samples are taken as silence.
    The test reads the exponent bits (all set: not finite), which the
    compiler turns into vector code, unlike std::isfinite. */
void copyFiniteSamples (const float* from, float* to, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, from + i, sizeof (bits));
        to[i] = (bits & 0x7f800000u) == 0x7f800000u ? 0.0f : from[i];
    }
}
} // namespace

juce::AudioProcessor::BusesProperties PluginProcessor::createBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

PluginProcessor::PluginProcessor()
    : juce::AudioProcessor (createBuses()), tree (*this),
      presetManager (this, fileServerManager.presetsFolder, presetFormatName, registerFactoryPresets)
{
    undoManager = &tree.undoManager;
    keyMaker = this;

    // The DSP sizes its memories for the longest groups the parameters allow.
    const auto& segments = *ModelTree::kind (ModelTree::NSegs);
    const auto& segmentSize = *ModelTree::kind (ModelTree::SegSize);
    dsp.setLimits ((int) segments.maximum, (float) (segmentSize.minimum * 1.0e-6), (float) (segmentSize.maximum * 1.0e-6));

    // Every parameter's label has a bit of its own among the pending work.
    jassert (ModelTree::numParameters() <= mostLabelBits);

    for (const auto& parameter : ModelTree::parameters())
    {
        routes.push_back ({ tree.liveId (parameter.id), &parameter });
        tree.addParameterListener (routes.back().liveId, this);
    }

    for (auto& mix : savedStageMix)
        mix = 0.75f;

    if (! stateLoaded)
        initDefault();

    // The tree only notifies values that change, and the DSP starts from its
    // own defaults, so it is given every value once.
    for (const auto& r : routes)
        if (auto* parameter = tree.getParameter (r.liveId))
            writeToDsp (*r.parameter, parameter->convertFrom0to1 (parameter->getValue()));

    tree.undoManager.clearUndoHistory();
    listPrograms();
}

void PluginProcessor::attachEditor (juce::vorn_gui::LabelUpdater* editor)
{
    // What was left for an editor while none was open is shown anew by the
    // editor itself when it opens.
    pendingFeedback.store (0);
    labelUpdater = editor;
    feedbackTimer.startTimer (30);
}

void PluginProcessor::detachEditor (juce::vorn_gui::LabelUpdater* editor)
{
    // Another editor may already have taken the place: it keeps it.
    if (labelUpdater.compare_exchange_strong (editor, nullptr))
        feedbackTimer.stopTimer();
}

PluginProcessor::~PluginProcessor()
{
    // Neither timer may fire while the members they reach are destroyed; a
    // program load under way on another thread ends first.
    {
        const juce::ScopedLock hold (programLock);
        going = true;
    }
    programTimer.stopTimer();
    feedbackTimer.stopTimer();

    for (const auto& r : routes)
        tree.removeParameterListener (r.liveId, this);
}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void PluginProcessor::prepareToPlay (double sampleRate, int)
{
    // The DSP always sees blocks of exactly internalBlockSize samples, so
    // neither the latency nor the sound depends on the host's buffer.
    const auto channels = getTotalNumInputChannels();
    const juce::dsp::ProcessSpec setup { sampleRate, static_cast<juce::uint32> (internalBlockSize), static_cast<juce::uint32> (channels) };
    {
        const juce::SpinLock::ScopedLockType hold (fifoLock);
        dsp.prepare (setup);
        fifo.prepare (channels, internalBlockSize);

        // A prepare while the transport rolls starts the effect afresh where
        // the next block lies, as a fresh start there would. Restarts keep at
        // least the latency apart, in which the output is the dry line anyway.
        timeline.configure (fifo.getLatencySamples() + dsp.getLatencySamples());
    }

    setLatencySamples (fifo.getLatencySamples() + dsp.getLatencySamples());
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    // Leaving bypass needs nothing more: the DSP restarts its stages behind
    // its dry line, which carried the sound through the bypass.
    wasBypassed.store (false, std::memory_order_relaxed);
    runThroughFifo (buffer, false);
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runThroughFifo (buffer, true);
    wasBypassed.store (true, std::memory_order_relaxed);
}

void PluginProcessor::runThroughFifo (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    const auto channels = juce::jmin (buffer.getNumChannels(), getTotalNumInputChannels());

    // Channels the FIFO does not replace pass as they are, but never as
    // NaN or infinity; the others are checked on their way into the FIFO.
    for (int c = juce::jmax (0, channels); c < buffer.getNumChannels(); ++c)
        copyFiniteSamples (buffer.getReadPointer (c), buffer.getWritePointer (c), buffer.getNumSamples());

    if (buffer.getNumSamples() <= 0 || channels <= 0)
        return;

    const juce::SpinLock::ScopedLockType hold (fifoLock);
    followTransport (buffer, channels, bypassed);

    fifo.process (
        buffer.getArrayOfWritePointers(), channels, buffer.getNumSamples(),
        [this, bypassed] (juce::dsp::AudioBlock<float>& block) { processInternalBlock (block, bypassed); }, copyFiniteSamples);
}

void PluginProcessor::processInternalBlock (juce::dsp::AudioBlock<float>& block, bool bypassed) noexcept
{
    // Only the processing of a block computes anything that could fall
    // into denormals: host calls that just fill the FIFO leave the
    // processor's modes be.
    const juce::ScopedNoDenormals noDenormals;
    const juce::dsp::ProcessContextReplacing<float> context (block);

    if (bypassed)
        dsp.processBypassed (context);
    else
        dsp.process (context);

    // The effect computes only finite samples; should it ever fail to, the
    // host still never receives one.
    for (size_t c = 0; c < block.getNumChannels(); ++c)
        copyFiniteSamples (block.getChannelPointer (c), block.getChannelPointer (c), (int) block.getNumSamples());
}

void PluginProcessor::followTransport (const juce::AudioBuffer<float>& buffer, int channels, bool bypassed) noexcept
{
    auto* head = getPlayHead();

    if (head == nullptr)
    {
        timeline.forgetEverything();
        return;
    }

    // Some hosts (LV2's) report the position only when it changes: a block
    // without one is told to the follower as such.
    const auto position = head->getPosition();
    juce::vorn_dsp::TimelineFollower::Report report;

    if (position.hasValue())
    {
        const auto time = position->getTimeInSamples();
        report.playing = position->getIsPlaying();
        report.hasTime = time.hasValue();
        report.time = time.orFallback (0);
    }

    const auto numSamples = buffer.getNumSamples();
    const auto isSilent = [&buffer, channels, numSamples] {
        for (int c = 0; c < channels; ++c)
        {
            const auto* samples = buffer.getReadPointer (c);

            // Not-a-number and infinity go in as silence too.
            for (int i = 0; i < numSamples; ++i)
                if (samples[i] != 0.0f && std::isfinite (samples[i]))
                    return false;
        }

        return true;
    };

    if (const auto restartAt = timeline.follow (position.hasValue() ? &report : nullptr, numSamples, isSilent))
        restartAtTimeline (*restartAt, bypassed);
}

void PluginProcessor::restartAtTimeline (juce::int64 time, bool bypassed) noexcept
{
    // Internal blocks and segment grids keep in step with the timeline, as
    // if the effect had heard silence from far before its start: so what
    // comes out depends on where on the timeline the audio lies, not on
    // where the host started its transport or what it played before.
    constexpr auto reach = juce::vorn_dsp::TimelineFollower::reach;
    const auto sinceOrigin = juce::jlimit ((juce::int64) 0, reach, time) + reach;
    const auto partial = (int) (sinceOrigin % internalBlockSize);

    fifo.startBlockHere ([this, bypassed] (juce::dsp::AudioBlock<float>& block) { processInternalBlock (block, bypassed); },
                         internalBlockSize - partial);
    dsp.restart (sinceOrigin / internalBlockSize, partial);
}

void PluginProcessor::reset()
{
    const juce::SpinLock::ScopedLockType hold (fifoLock);
    dsp.reset();
    fifo.reset();
    timeline.forgetEverything();
    wasBypassed.store (false, std::memory_order_relaxed);
}

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return new PluginEditor (*this);
}

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    getStateData (destData, true);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    setFromStateData (data, sizeInBytes);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
