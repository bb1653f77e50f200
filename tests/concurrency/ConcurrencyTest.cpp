// The threads a host runs at once: the audio thread processing, other
// threads writing parameters, a host thread saving and restoring the state,
// the message thread loading presets and undoing. Each test checks what
// must hold afterwards; under the thread sanitizer every unsynchronised
// access between them is reported as well.
#include "../support/ProcessorProbes.h"
#include "../support/TestSignals.h"
#include <editor/Style.h>
#include <gtest/gtest.h>

#include <thread>

namespace
{
constexpr int blockSize = 256;

/** Processes noise on its own thread, with a bypassed stretch now and
    then, until it is destroyed; counts the blocks and whether every output
    sample was finite. */
class AudioThread
{
public:
    explicit AudioThread (PluginProcessor& p) : processor (p)
    {
        processor.prepareToPlay (48000.0, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    void waitForBlocks (int count) const
    {
        while (blocks < count)
            std::this_thread::yield();
    }

    std::atomic<int> blocks { 0 };
    std::atomic<bool> allFinite { true };

private:
    void run()
    {
        auto input = noise (2, blockSize, 9);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        while (running)
        {
            buffer.makeCopyOf (input, true);

            if (blocks % 50 >= 45)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        allFinite = false;

            ++blocks;
        }
    }

    PluginProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};

std::vector<juce::RangedAudioParameter*> parametersOf (PluginProcessor& processor)
{
    std::vector<juce::RangedAudioParameter*> parameters;
    for (const auto& id : ModelTree::canonicalIds())
        parameters.push_back (processor.tree.parameter (id));
    return parameters;
}

TEST (Concurrency, ParameterWritesFromSeveralThreadsWhileProcessing)
{
    PluginProcessor processor;
    const auto parameters = parametersOf (processor);
    AudioThread audio (processor);

    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w)
        writers.emplace_back ([&parameters, w] {
            juce::Random random (w);
            for (int i = 0; i < 4000; ++i)
                parameters[(size_t) random.nextInt ((int) parameters.size())]->setValueNotifyingHost (random.nextFloat());
        });

    // The message thread writes too, and delivers the labels and marker.
    LabelRecorder labels;
    processor.labelUpdater = &labels;
    juce::Random random (7);
    for (int i = 0; i < 400; ++i)
    {
        parameters[(size_t) random.nextInt ((int) parameters.size())]->setValueNotifyingHost (random.nextFloat());
        processor.deliverPendingFeedback(); // what the feedback timer does
    }

    for (auto& writer : writers)
        writer.join();

    audio.waitForBlocks (200);
    audio.stop();
    processor.labelUpdater = nullptr;

    EXPECT_TRUE (audio.allFinite.load());
    EXPECT_FALSE (labels.labels.empty());

    // Once the writers are done the DSP holds what the tree holds.
    for (int stage = 1; stage <= 3; ++stage)
        EXPECT_EQ (processor.dsp.stages[(size_t) stage - 1]->mix.requestedValue(),
                   plainValue (processor, ModelTree::ArgType_toString (ModelTree::SegMix, stage)));
}

TEST (Concurrency, StateSavedAndRestoredOnAHostThreadWhileProcessing)
{
    PluginProcessor processor;
    setPlain (processor, "Tone", 20);
    juce::MemoryBlock first;
    processor.getStateInformation (first);
    setPlain (processor, "Tone", 80);
    setPlain (processor, "Mode", 1);
    juce::MemoryBlock second;
    processor.getStateInformation (second);

    AudioThread audio (processor);

    std::thread host ([&] {
        for (int i = 0; i < 300; ++i)
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            const auto& restore = i % 2 == 0 ? first : second;
            processor.setStateInformation (restore.getData(), (int) restore.getSize());
        }
    });

    for (int i = 0; i < 200; ++i)
    {
        processor.deliverPendingFeedback();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    host.join();
    audio.waitForBlocks (100);
    audio.stop();

    EXPECT_TRUE (audio.allFinite.load());
    EXPECT_FLOAT_EQ (plainValue (processor, "Tone"), 80.0f); // the last one restored
    EXPECT_FLOAT_EQ (plainValue (processor, "Mode"), 1.0f);
}

TEST (Concurrency, PresetsLoadedAndUndoneWhileProcessing)
{
    PluginProcessor processor;
    DisplayRecorder display;
    processor.display = &display;
    AudioThread audio (processor);

    std::vector<juce::MemoryBlock> presets;
    for (const auto& preset : processor.presetManager.factoryListing())
        presets.push_back (processor.presetManager.sourceOf (preset.id)->data);
    ASSERT_FALSE (presets.empty());

    for (int i = 0; i < 60; ++i)
    {
        auto data = presets[(size_t) i % presets.size()];
        ASSERT_TRUE (processor.loadPresetState (data));
        if (i % 3 == 2)
            processor.undoManager->undo();
        processor.deliverPendingFeedback();
    }

    audio.waitForBlocks (100);
    audio.stop();
    processor.display = nullptr;

    EXPECT_TRUE (audio.allFinite.load());
    EXPECT_GT (display.loadedPresetShown, 0); // each undo shows what it brought back
}

/** A state document recording `loadedPreset` as the loaded preset. */
juce::MemoryBlock stateRecording (PluginProcessor& source, const juce::String& loadedPreset)
{
    juce::MemoryBlock block;
    source.getStateInformation (block);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    xml->setAttribute ("LoadedPreset", loadedPreset);
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

TEST (Concurrency, TheSelectorUsesTheLibraryWhileAHostRestoresStatesNamingComingAndGoingPresets)
{
    PluginProcessor processor;
    PalimpsesterLookAndFeel lookAndFeel;
    juce::vorn_gui::PresetComponent selector (lookAndFeel, juce::URL(), processor.presetManager);
    const auto folder = processor.presetManager.getPresetsFolder().getChildFile ("Race");
    ASSERT_TRUE (folder.createDirectory());

    PluginProcessor source;
    const auto presetFile = [&] (int n) { return folder.getChildFile ("preset_" + juce::String (n) + ".pl11"); };
    for (int n = 0; n < 4; ++n)
        ASSERT_TRUE (presetFile (n).create() && source.savePresetState (presetFile (n)));

    // The host thread restores documents naming presets that stay, that
    // are new (written just before) and that were deleted.
    std::atomic<bool> hostDone { false };
    std::thread host ([&] {
        for (int i = 0; i < 300; ++i)
        {
            const auto fresh = presetFile (4 + i % 8);
            fresh.create();
            source.savePresetState (fresh);
            const auto gone = presetFile (4 + (i + 4) % 8);
            gone.deleteFile();

            for (const auto& named : { presetFile (i % 4), fresh, gone })
            {
                const auto state = stateRecording (source, named.getFullPathName());
                processor.setStateInformation (state.getData(), (int) state.getSize());
            }
        }

        hostDone = true;
    });

    // Meanwhile the message thread does what the user's clicks do.
    for (int i = 0; ! hostDone; ++i)
    {
        processor.presetManager.rescan(); // what opening the menu does, without a window
        selector.createSubMenu();
        selector.resetChoice();
        selector.openChosen (presetFile (i % 4));
        selector.stepPreset (i % 2 == 0 ? 1 : -1);
        processor.deliverPendingFeedback();
    }

    host.join();

    // A last restore on the host's thread names a deleted preset: nothing is
    // loaded, nothing would be overwritten, and the box says so once the
    // timer has run.
    std::thread ([&] {
        const auto state = stateRecording (source, presetFile (99).getFullPathName());
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }).join();

    processor.deliverPendingFeedback();
    EXPECT_EQ (processor.presetManager.getLoadedTitle(), "");
    EXPECT_EQ (processor.presetManager.getSaveTarget(), juce::File());
    EXPECT_EQ (selector.getText(), "*New ");
    folder.deleteRecursively();
}
} // namespace

namespace
{
/** What a processor at its defaults gives for `blocks` blocks of noise. */
juce::AudioBuffer<float> renderNoise (PluginProcessor& processor, int seed, int blocks)
{
    processor.prepareToPlay (48000.0, 64);
    auto signal = noise (2, 64 * blocks, seed);
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;

    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, signal, c, 64 * b, 64);
        processor.processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            signal.copyFrom (c, 64 * b, block, c, 0, 64);
    }

    return signal;
}
} // namespace

// Hosts process tracks on several threads at once, and the instances lend
// each other scratch memory: no area is ever lent to two threads at once, so
// every instance gives what it gives alone.
TEST (Concurrency, InstancesOnSeveralThreadsSoundAsEachAlone)
{
    constexpr int blocks = 400, threads = 3;
    std::vector<juce::AudioBuffer<float>> alone, together ((size_t) threads);

    for (int t = 0; t < threads; ++t)
    {
        PluginProcessor processor;
        alone.push_back (renderNoise (processor, t + 1, blocks));
    }

    std::vector<std::unique_ptr<PluginProcessor>> processors;
    for (int t = 0; t < threads; ++t)
        processors.push_back (std::make_unique<PluginProcessor>());

    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back ([&, t] { together[(size_t) t] = renderNoise (*processors[(size_t) t], t + 1, blocks); });
    for (auto& thread : running)
        thread.join();

    for (int t = 0; t < threads; ++t)
    {
        EXPECT_GT (alone[(size_t) t].getMagnitude (0, 64 * blocks), 0.1f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64 * blocks; ++i)
                ASSERT_EQ (together[(size_t) t].getSample (c, i), alone[(size_t) t].getSample (c, i))
                    << "thread " << t << " channel " << c << " sample " << i;
    }
}
