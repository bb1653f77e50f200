// Opening and closing the editor again and again while audio runs and the
// host automates every parameter: no crash, no thread left behind, and the
// processor never points at a closed editor.
#include "../support/MessagePump.h"
#include "../support/ProcessorProbes.h"
#include <QuietX11.h>
#include <editor/PluginEditor.h>
#include <gtest/gtest.h>

#include <thread>

namespace
{
const bool x11ErrorsQuiet = (quietX11Errors(), true);

/** The threads of this process, as the system lists them. */
int threadCount()
{
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

/** An audio thread that processes blocks and automates every parameter,
    as a host does. */
struct RunningHost
{
    explicit RunningHost (PluginProcessor& p) : processor (p)
    {
        processor.prepareToPlay (48000.0, 256);
        audio = std::thread ([this] { run(); });
    }

    ~RunningHost()
    {
        stop = true;
        audio.join();
    }

    void run()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (7);
        const auto parameters = processor.getParameters();

        while (! stop)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);

            auto* parameter = parameters[random.nextInt (parameters.size())];
            parameter->setValue (random.nextFloat());
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
            processor.processBlock (buffer, midi);
            ++blocks;
        }
    }

    PluginProcessor& processor;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio;
};

TEST (EditorLifecycle, FiftyOpensAndClosesUnderAutomationLeaveNothingBehind)
{
    PluginProcessor processor;

    // The first window starts the framework's own lasting helpers.
    std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditorIfNeeded());
    pumpMessages (50);
    const auto threadsBefore = threadCount();

    {
        RunningHost host (processor);

        for (int round = 0; round < 50; ++round)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor->addToDesktop (0);
            editor->setVisible (true);
            EXPECT_EQ (processor.labelUpdater.load(), dynamic_cast<PluginEditor*> (editor.get()));
            pumpMessages (round % 5 == 0 ? 60 : 15); // label pushes from the audio thread arrive meanwhile
            editor->removeFromDesktop();
            editor.reset();
            EXPECT_EQ (processor.labelUpdater.load(), nullptr);
            EXPECT_EQ (processor.getActiveEditor(), nullptr);
        }

        EXPECT_GT (host.blocks.load(), 50);
    }

    pumpMessages (50); // pending label messages find no editor
    EXPECT_EQ (threadCount(), threadsBefore);
}

TEST (EditorLifecycle, AClosingEditorLeavesAnotherEditorsRegistrationAlone)
{
    PluginProcessor processor;
    auto first = std::make_unique<PluginEditor> (processor);
    auto second = std::make_unique<PluginEditor> (processor);
    ASSERT_EQ (processor.labelUpdater.load(), second.get());
    ASSERT_EQ (processor.display, &second->controlBar.presetComponent);

    first.reset();
    EXPECT_EQ (processor.labelUpdater.load(), second.get());
    EXPECT_EQ (processor.display, &second->controlBar.presetComponent);
    setPlain (processor, "Tone", 33); // reaches the open editor
    EXPECT_TRUE (second->controls.toneSuite.label.getText().contains ("33"));

    second.reset();
    EXPECT_EQ (processor.labelUpdater.load(), nullptr);
    EXPECT_EQ (processor.display, nullptr);
}
} // namespace
