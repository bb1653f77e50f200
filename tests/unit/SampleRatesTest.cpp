// Every sample rate a host or the renderer may run at, with every kind of
// setting: the output is finite and at a level that makes sense.
#include "../support/ProcessorProbes.h"
#include "../support/TestSignals.h"
#include <gtest/gtest.h>

namespace
{
/** A setting by name: "defaults", the two worst cases, or a factory preset. */
void apply (PluginProcessor& processor, const juce::String& setting)
{
    if (setting == "defaults")
        return;

    if (setting.startsWith ("worst"))
    {
        setPlain (processor, "Mode", setting == "worst parallel" ? 1.0f : 0.0f);
        for (int stage = 1; stage <= 3; ++stage)
        {
            setPlain (processor, ModelTree::ArgType_toString (ModelTree::SegSize, stage), 1);
            setPlain (processor, ModelTree::ArgType_toString (ModelTree::NSegs, stage), 91);
            setPlain (processor, ModelTree::ArgType_toString (ModelTree::SegMix, stage), 120);
        }
        return;
    }

    auto bytes = processor.presetManager.sourceOf (processor.presetManager.factoryPresetIdNamed (setting))->data;
    ASSERT_TRUE (processor.loadPresetState (bytes)) << setting;
}

struct Level
{
    bool finite = true;
    double rms = 0, peak = 0;
};

/** A quarter of a second of noise at -9 dBFS RMS through the processor, in
    host buffers of 512, measured after the latency. */
Level render (double rate, const juce::String& setting)
{
    PluginProcessor processor;
    apply (processor, setting);
    processor.prepareToPlay (rate, 512);

    const auto length = (int) (rate / 4) + processor.getLatencySamples();
    auto audio = noise (2, length);
    audio.applyGain (0.35f * std::sqrt (3.0f));
    juce::MidiBuffer midi;
    Level level;
    double sum = 0;
    int counted = 0;

    for (int start = 0; start < length; start += 512)
    {
        const auto n = juce::jmin (512, length - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, n);
        processor.processBlock (block, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                const auto x = (double) block.getSample (c, i);
                level.finite = level.finite && std::isfinite (x);
                if (start + i < processor.getLatencySamples() || ! std::isfinite (x))
                    continue;
                sum += x * x;
                level.peak = std::max (level.peak, std::abs (x));
                ++counted;
            }
    }

    level.rms = std::sqrt (sum / std::max (1, counted));
    return level;
}

TEST (SampleRates, EverySettingGivesFiniteOutputAtASaneLevelAtEveryRate)
{
    juce::StringArray settings { "defaults", "worst series", "worst parallel" };
    {
        PluginProcessor names;
        for (const auto& preset : names.presetManager.factoryListing())
            settings.add (preset.name);
    }

    for (const auto rate :
         { 8000.0, 11025.0, 16000.0, 22050.0, 24000.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0, 768000.0 })
    {
        for (const auto& setting : settings)
        {
            const auto level = render (rate, setting);
            EXPECT_TRUE (level.finite) << setting << " at " << rate;

            // The input is 0.35 RMS: no setting cuts it to nothing or
            // makes it blow up.
            EXPECT_GT (level.rms, 0.001) << setting << " at " << rate;
            EXPECT_LT (level.rms, 1.0) << setting << " at " << rate;
            EXPECT_LT (level.peak, 8.0) << setting << " at " << rate;
        }
    }
}

} // namespace
