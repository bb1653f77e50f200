/*
 * Checks how a PluginProcessor routes parameter changes: label texts sent to the label updater,
 * typed values checked against each parameter's range, the two Mode choices, muting and restoring
 * a stage, and feedback raised off the message thread. The Routing fixture plugs a LabelRecorder
 * and a DisplayRecorder into the processor in SetUp and unplugs them in TearDown. Each test then
 * reads what the processor reported through lastLabel() and display.shown. Tests clear the
 * recorders just before the step they check, so labels written during setup are not counted. The
 * last test builds its own processor with no recorders attached, as when no editor is open.
 */
#include "../support/ProcessorProbes.h"
#include <gtest/gtest.h>

#include <thread>

namespace
{
// Fixture shared by most tests here; the recorders are plain members, so each test starts with
// empty recordings.
class Routing : public testing::Test
{
protected:
    void SetUp() override
    {
        // The processor holds raw, non-owning pointers to the recorders; they must be attached
        // before any call that reports a label or a display change.
        processor.labelUpdater = &labels;
        processor.display = &display;
    }

    // Members are destroyed in reverse order, so display and labels go before processor; nulling
    // the pointers here keeps the processor from pointing at destroyed recorders.
    void TearDown() override
    {
        processor.labelUpdater = nullptr;
        processor.display = nullptr;
    }

    // Precondition: at least one label was recorded; back() on an empty vector is undefined.
    const RecordedLabel& lastLabel() const { return labels.labels.back(); }

    PluginProcessor processor;
    LabelRecorder labels;
    DisplayRecorder display;
};

TEST_F (Routing, LabelTextsOfEveryKind)
{
    // Built from explicit UTF-8 bytes so the expected unit text does not depend on how the source
    // file itself is encoded.
    const juce::String micro (juce::CharPointer_UTF8 ("\xc2\xb5"));
    struct Row
    {
        ModelTree::ArgType type;
        int stage;
        juce::String text;
    };
    // Stage -1 marks the parameters that belong to no stage, here Tone and Mode; Invalid is still
    // reported, with empty text. Stage 1 mix reads 100 % and stage 3 mix 0 %, the defaults of a
    // fresh processor.
    const Row rows[] = {
        { ModelTree::NSegs, 1, "N: 31" },
        { ModelTree::SegSize, 2, "Segment Size: 11.0" + micro + "s" },
        { ModelTree::SegMix, 1, "Mix: 100.0%" },
        { ModelTree::SegMix, 3, "Mix: 0.0%" },
        { ModelTree::Tone, -1, "Presence: 75.0%" },
        { ModelTree::Mode, -1, "Mode: Series" },
        { ModelTree::Invalid, -1, "" },
    };

    for (const auto& row : rows)
    {
        processor.callUpdateLabel (row.type, row.stage);
        EXPECT_EQ (lastLabel().text, row.text);
        EXPECT_EQ (lastLabel().type, (int) row.type);
        EXPECT_EQ (lastLabel().stage, row.stage);
    }

    // setPlain goes through the parameter itself, so the label arrives as a side effect of the
    // change, with no callUpdateLabel call.
    setPlain (processor, "Mode", 1);
    EXPECT_EQ (lastLabel().text, "Mode: Parallel");
    setPlain (processor, "2- Seg Size", 23.45f);
    // 23.45 is shown with one decimal, as 23.4, and the label carries stage 2 from the "2-"
    // parameter.
    EXPECT_EQ (lastLabel().text, "Segment Size: 23.4" + micro + "s");
    EXPECT_EQ (lastLabel().stage, 2);
}

// One typed entry: the parameter id, the plain value the user typed, and whether the test expects
// that value to be taken.
struct TypedCase
{
    const char* id;
    float typed;
    bool accepted;
};

// Runs each TypedCase on the Routing fixture, so the labels typed values produce are recorded.
class TypedValues : public Routing, public testing::WithParamInterface<TypedCase>
{};

TEST_P (TypedValues, AcceptedOnlyWithinTheRangeAsOneGesture)
{
    const auto& c = GetParam();
    auto* parameter = processor.tree.parameter (c.id);
    const auto before = parameter->getValue();
    // Counts gestures on this one parameter only, from here on.
    GestureCounter gestures (*parameter);

    ModelTree::ArgType type;
    int stage;
    // Splits the id into type and stage so the label shown before typing can be captured and
    // compared after a rejected entry.
    ModelTree::ArgType_index_fromString (c.id, type, stage);
    processor.callUpdateLabel (type, stage);
    const auto presentText = lastLabel().text;
    // Cleared so the single label written by userUpdateValue is the only one present.
    labels.labels.clear();

    processor.userUpdateValue (c.id, c.typed);
    // Exactly one label in both branches: a rejected entry still rewrites the label, with the text
    // it had before.
    ASSERT_EQ (labels.labels.size(), 1u);

    if (c.accepted)
    {
        // Accepted values land within 0.001 of what was typed and are applied as one begin/end
        // gesture.
        EXPECT_NEAR (plainValue (processor, c.id), c.typed, 1.0e-3f);
        EXPECT_EQ (gestures.gestures, 1);
    }
    else
    {
        // Exact equality: a rejected entry must leave the normalised value untouched, down to the
        // bit.
        EXPECT_EQ (parameter->getValue(), before);
        EXPECT_EQ (gestures.gestures, 0);
        EXPECT_EQ (lastLabel().text, presentText);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Limits, TypedValues, testing::Values (
    TypedCase { "2- Seg Size", 12, true },   TypedCase { "2- Seg Size", 1, true },    TypedCase { "2- Seg Size", 48, true },
    TypedCase { "2- Seg Size", 0.99f, false }, TypedCase { "2- Seg Size", 48.5f, false },
    TypedCase { "1- Seg Mix", 120, true },   TypedCase { "1- Seg Mix", 0, true },     TypedCase { "1- Seg Mix", 130, false },
    TypedCase { "1- Seg Mix", -0.1f, false },
    TypedCase { "3- N Segs", 2, true },      TypedCase { "3- N Segs", 91, true },     TypedCase { "3- N Segs", 92, false },
    TypedCase { "3- N Segs", 1.9f, false },
    TypedCase { "Tone", 100, true },         TypedCase { "Tone", 0, true },           TypedCase { "Tone", 100.5f, false },
    TypedCase { "Tone", std::numeric_limits<float>::quiet_NaN(), false }),
    [] (const testing::TestParamInfo<TypedCase>& testCase) { return "Case" + std::to_string (testCase.index); });
// clang-format on

TEST_F (Routing, TheSameValueTypedAgainRecordsNoGestureButRewritesTheLabel)
{
    auto* parameter = processor.tree.parameter ("2- Seg Size");
    // The first entry, 11 + 9 = 20, sets the value before the gesture counter exists, so its
    // gesture is not counted.
    processor.userUpdateValue ("2- Seg Size", 11.0f + 9.0f);
    GestureCounter gestures (*parameter);
    labels.labels.clear();

    // Typing the value already held makes no gesture, yet the label is still written once.
    processor.userUpdateValue ("2- Seg Size", 20.0f);
    EXPECT_EQ (gestures.gestures, 0);
    ASSERT_EQ (labels.labels.size(), 1u);
    EXPECT_TRUE (lastLabel().text.startsWith ("Segment Size: 20.0"));
}

TEST_F (Routing, ModeTakesOnlyItsTwoChoices)
{
    struct Row
    {
        float typed;
        int index;
    };
    // Typed values map onto the two choices: 1, 7 and 1e30 give index 1, while 0, 0.7 and -3 give
    // index 0; the parameter's normalised value equals the index.
    for (const auto& row : { Row { 1, 1 }, Row { 0, 0 }, Row { 7, 1 }, Row { 0.7f, 0 }, Row { -3, 0 }, Row { 1e30f, 1 } })
    {
        processor.userUpdateValue ("Mode", row.typed);
        EXPECT_EQ (processor.dsp.mode.index.load(), row.index) << row.typed;
        EXPECT_EQ (processor.tree.parameter ("Mode")->getValue(), (float) row.index) << row.typed;
    }

    processor.userUpdateValue ("Mode", 1);
    // NaN is ignored: the index stays at the 1 set on the line before.
    processor.userUpdateValue ("Mode", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (processor.dsp.mode.index.load(), 1);
}

TEST_F (Routing, ToggleSilencesAStageAndBringsItBack)
{
    // Stage 2 starts at 50 % so the toggle has a value to come back to.
    setPlain (processor, "2- Seg Mix", 50);
    auto* mix = processor.tree.parameter ("2- Seg Mix");
    GestureCounter gestures (*mix);

    // Returns true when the toggle silences the stage, setting its mix to normalised 0; false when
    // it brings the stage back.
    EXPECT_TRUE (processor.togglePalimpsesterStageMix (2));
    EXPECT_EQ (mix->getValue(), 0.0f);
    EXPECT_FALSE (processor.togglePalimpsesterStageMix (2));
    EXPECT_NEAR (plainValue (processor, "2- Seg Mix"), 50.0f, 0.01f);
    // Each toggle is one gesture: one to mute, one to restore.
    EXPECT_EQ (gestures.gestures, 2);

    // A stage silent since the start comes on at 90 %.
    EXPECT_FALSE (processor.togglePalimpsesterStageMix (3));
    EXPECT_NEAR (plainValue (processor, "3- Seg Mix"), 90.0f, 0.01f);
}

TEST_F (Routing, AutomationOffTheMessageThreadReachesTheDspAtOnceAndTheLabelLater)
{
    // Starts from an unmodified preset with empty recorders, so only what the automation causes is
    // seen.
    processor.setPresetModified (false, false);
    display.shown.clear();
    labels.labels.clear();

    // The change is made on another thread, which is joined before any check, so its writes are
    // visible here.
    std::thread automation ([this] { setPlain (processor, "Tone", 40); });
    automation.join();

    // Every stage's tone value already holds 40, with no message-thread step in between.
    for (auto& stage : processor.dsp.stages)
        EXPECT_EQ (stage->toneFilter.tone.value.load(), 40.0f);
    EXPECT_TRUE (processor.presetModified.load());
    EXPECT_TRUE (labels.labels.empty());
    EXPECT_TRUE (display.shown.empty());

    // Feedback held back during automation is delivered here: one Tone label and one modified flag
    // for the display.
    processor.deliverPendingFeedback();
    ASSERT_EQ (labels.labels.size(), 1u);
    EXPECT_EQ (lastLabel().text, "Presence: 40.0%");
    EXPECT_EQ (lastLabel().type, (int) ModelTree::Tone);
    EXPECT_EQ (display.shown, std::vector<bool> { true });
}

TEST_F (Routing, EveryChangeMarksThePresetModifiedOnce)
{
    processor.setPresetModified (false, false);
    display.shown.clear();

    // The same change twice: the preset becomes modified and the display is told only once.
    processor.parameterChanged ("Mode", 0);
    processor.parameterChanged ("Mode", 0);
    EXPECT_TRUE (processor.presetModified.load());
    EXPECT_EQ (display.shown, std::vector<bool> { true });
    EXPECT_EQ (lastLabel().text, "Mode: Series");

    // An unknown id is ignored: no label is written, so the last one is still Mode's.
    processor.parameterChanged ("No such parameter", 3);
    EXPECT_EQ (lastLabel().text, "Mode: Series");
}

// No fixture: labelUpdater and display stay unset, as when no editor is open.
TEST (RoutingWithoutEditor, UpdatesTheDspAndTheFlagWithoutLabelWork)
{
    PluginProcessor processor;
    processor.setPresetModified (false, false);

    std::thread automation ([&] { setPlain (processor, "1- N Segs", 12); });
    automation.join();
    // The second change is made on this thread, so both paths are covered.
    setPlain (processor, "3- Seg Size", 30);

    // stages is indexed by stage minus one: "1- N Segs" is stages[0] and "3- Seg Size" is
    // stages[2].
    EXPECT_EQ (processor.dsp.stages[0]->numSegments.value.load(), 12);
    EXPECT_EQ (processor.dsp.stages[2]->segmentSize.targetValue(), 30.0f);
    EXPECT_TRUE (processor.presetModified.load());

    // An editor opened later gets no stale labels.
    LabelRecorder labels;
    processor.labelUpdater = &labels;
    // Feedback from changes made while no editor was attached is not delivered later.
    processor.deliverPendingFeedback();
    EXPECT_TRUE (labels.labels.empty());
    processor.labelUpdater = nullptr;
}
} // namespace
