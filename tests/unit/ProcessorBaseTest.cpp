/*
 * These tests check the `Processor` base class: its public entry points must reach the overridable
 * hooks in a fixed order, and its default hooks must copy input to output. `RecordingProcessor`
 * logs each hook it reaches before calling the base version. `DefaultHooks` runs the default
 * process and bypass hooks on mismatched input and output blocks and checks that only the overlap
 * is written.
 */
#include <vorn_dsp/vorn_dsp.h>
#include <gtest/gtest.h>

namespace
{
using juce::vorn_dsp::Processor;

/** Records the order in which the entry points reach the hooks. */
struct RecordingProcessor : Processor<float>
{
    std::vector<std::string> calls;
    float sampleRateSeenInPrepare = 0;

    void _processBypassed (const InputBlock& in, OutputBlock& out) override
    {
        calls.push_back ("bypassed");
        Processor::_processBypassed (in, out);
    }
    void _process (const InputBlock& in, OutputBlock& out) override
    {
        calls.push_back ("process");
        Processor::_process (in, out);
    }
    void _prepare (const juce::dsp::ProcessSpec&) override
    {
        calls.push_back ("prepare");
        // Reading `sampleRate` here shows that `prepare` stores the new rate before it calls
        // `_prepare`.
        sampleRateSeenInPrepare = sampleRate;
    }
    void _reset() override { calls.push_back ("reset"); }
};

TEST (ProcessorBase, EntryPointsCallTheirHooksInOrder)
{
    RecordingProcessor processor;
    // Before `prepare`, the rate defaults to 44100.
    EXPECT_EQ (processor.sampleRate, 44100.0f);

    processor.prepare ({ 48000.0, 64, 2 });
    EXPECT_EQ (processor.sampleRate, 48000.0f);
    EXPECT_EQ (processor.sampleRateSeenInPrepare, 48000.0f);

    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    juce::dsp::AudioBlock<float> block (buffer);
    processor.process (juce::dsp::ProcessContextReplacing<float> (block));
    processor.processBypassed (juce::dsp::ProcessContextReplacing<float> (block));
    processor.reset();

    // `prepare` reaches `_prepare` and then `_reset`, so one prepare logs two entries. The last
    // "reset" comes from the explicit `reset()` call.
    EXPECT_EQ (processor.calls, (std::vector<std::string> { "prepare", "reset", "process", "bypassed", "reset" }));
    // The lock is free again after every entry point.
    EXPECT_TRUE (processor.lock.tryEnter());
    processor.lock.exit();
}

struct CopyCase
{
    const char* hook;
    bool bypassed;
};

class DefaultHooks : public testing::TestWithParam<CopyCase>
{};

TEST_P (DefaultHooks, CopyOnlyTheOverlapOfInputAndOutput)
{
    // The input has 1 channel of 8 samples and the output has 2 channels of 6. The overlap is
    // channel 0, samples 0 to 5, which should read 1 to 6 afterwards. Output channel 1 must keep
    // -7.
    juce::AudioBuffer<float> input (1, 8), output (2, 6);

    for (int i = 0; i < 8; ++i)
        input.setSample (0, i, (float) i + 1);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 6; ++i)
            output.setSample (c, i, -7.0f);

    const juce::dsp::AudioBlock<const float> in (input.getArrayOfReadPointers(), 1, 8);
    juce::dsp::AudioBlock<float> out (output);
    // The entry points only take replacing contexts; a thin subclass drives
    // the default hooks with two different blocks.
    struct Exposed : Processor<float>
    {
        // Calls the protected default hooks directly with separate input and output blocks.
        void run (bool bypassed, const InputBlock& i, OutputBlock& o) { bypassed ? _processBypassed (i, o) : _process (i, o); }
    } exposed;
    exposed.run (GetParam().bypassed, in, out);

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (output.getSample (0, i), (float) i + 1) << GetParam().hook;
        EXPECT_EQ (output.getSample (1, i), -7.0f) << "extra output channel touched by " << GetParam().hook;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Both, DefaultHooks, testing::Values (CopyCase { "Process", false }, CopyCase { "ProcessBypassed", true }),
                          [] (const testing::TestParamInfo<CopyCase>& testCase) { return std::string (testCase.param.hook); });
// clang-format on
} // namespace
