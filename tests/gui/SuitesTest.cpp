// Suites, the grid and the link rows: layout, typed values, keyboard steps.
#include "../support/MessagePump.h"
#include "../support/ProcessorProbes.h"
#include <editor/Style.h>
#include <gtest/gtest.h>

namespace
{
using namespace juce::vorn_gui;

/** A stand-in for the processor: records what suites hand over. */
struct RecordingUpdater : UserValueUpdater
{
    // Keeps every call in arrival order, without merging repeats, so a test can count calls and
    // check each one's id and value by its index.
    void userUpdateValue (const juce::String& id, float value) override { values.push_back ({ id, value }); }
    std::vector<std::pair<juce::String, float>> values;
};

// One row of the layout table: the codes pick each suite's kind, rows and columns split the grid's
// size into cells, and the two rectangles are the expected bounds of the chosen suite's control
// and label. For example, 4 rows in 200 pixels give rows 50 high, so suite 1's control starts at y
// 50.
struct GridCase
{
    const char* name;
    std::vector<int> codes;
    int rows, columns, width, height;
    int suite;
    juce::Rectangle<int> control, label;
};

// Empty fixture; it exists only so TEST_P can take a GridCase parameter.
class GridLayout : public testing::TestWithParam<GridCase>
{};

TEST_P (GridLayout, PlacesEachSuiteInItsCell)
{
    const auto& p = GetParam();
    PalimpsesterLookAndFeel lookAndFeel;
    // The grid takes a juce::Array, so the table's vector is copied over.
    juce::Array<int> codes;
    for (auto code : p.codes)
        codes.add (code);

    LabeledSuiteGrid grid (lookAndFeel, codes, p.rows, p.columns, lookAndFeel.secondaryColour);
    // The bounds checked below come from the layout the grid does at this size.
    grid.setSize (p.width, p.height);

    auto* suite = grid.suites[p.suite].suite;
    juce::Component* control = nullptr;
    juce::Component* label = nullptr;
    // Each child the suite claims is sorted by type: a BasicLabel becomes the label and anything
    // else becomes the control. If one suite owned two non-label children, the last one would win.
    for (auto* child : grid.getChildren())
        if (suite->isThis (child))
            (dynamic_cast<BasicLabel*> (child) != nullptr ? label : control) = child;

    ASSERT_NE (control, nullptr);
    EXPECT_EQ (control->getBounds(), p.control) << p.name;
    EXPECT_EQ (label->getBounds(), p.label) << p.name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, GridLayout, testing::Values (
    GridCase { "LightInRowZero", { 4, 3, 3, 3 }, 4, 1, 400, 200, 0, { 18, 18, 14, 14 }, { 50, 0, 350, 50 } },
    GridCase { "SliderInRowOne", { 4, 3, 3, 3 }, 4, 1, 400, 200, 1, { 0, 50, 250, 16 }, { 250, 50, 150, 16 } },
    GridCase { "NarrowCellGivesTheLabelNoWidth", { 3 }, 1, 1, 200, 50, 0, { 0, 0, 250, 16 }, { 250, 0, 0, 16 } },
    GridCase { "RotaryOfSideZeroSitsAtTheCentre", { 0 }, 1, 1, 100, 40, 0, { 20, 20, 0, 0 }, { 40, 0, 60, 40 } },
    GridCase { "SecondColumn", { 4, 4 }, 1, 2, 400, 50, 1, { 218, 18, 14, 14 }, { 250, 0, 150, 50 } },
    GridCase { "ZeroRowsAndColumnsCountAsOne", { 4 }, 0, 0, 100, 40, 0, { 13, 13, 14, 14 }, { 40, 0, 60, 40 } },
    GridCase { "AnUnknownCodeShiftsNothing", { 4, 99, 3 }, 2, 1, 400, 100, 1, { 0, 50, 250, 16 }, { 250, 50, 150, 16 } }),
    [] (const testing::TestParamInfo<GridCase>& testCase) { return std::string (testCase.param.name); });
// clang-format on

struct TypedCase
{
    const char* name;
    const char* text;
    // The `expected` field.
    float expected; // NaN: refused
};

class TypedText : public testing::TestWithParam<TypedCase>
{};

TEST_P (TypedText, IsReadAfterTheSeparator)
{
    const auto& p = GetParam();
    const auto value = SliderSuite::valueOfTypedText (juce::CharPointer_UTF8 (p.text));

    // A NaN never compares equal, even to another NaN, so a refused text is checked with isnan
    // instead of EXPECT_FLOAT_EQ.
    if (std::isnan (p.expected))
        EXPECT_TRUE (std::isnan (value)) << p.name << ": " << value;
    else
        EXPECT_FLOAT_EQ (value, p.expected) << p.name;
}

// The table below marks refused texts with this value; it has to be declared before the
// instantiation that uses it.
const auto refused = std::numeric_limits<float>::quiet_NaN();

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, TypedText, testing::Values (
    TypedCase { "PrefixNumberAndUnit", "Segment Size: 1500\xc2\xb5s", 1500.0f },
    TypedCase { "BareNumber", "1500", 1500.0f },
    TypedCase { "LeadingSpaces", "Mix:    12.5%", 12.5f },
    TypedCase { "Negative", "-3", -3.0f },
    TypedCase { "NumberThenWords", "N: 7 segments", 7.0f },
    TypedCase { "Empty", "", refused },
    TypedCase { "Typo", "Mix: abc", refused },
    TypedCase { "OnlyTheFirstSeparatorCounts", "a: b: 7", refused },
    TypedCase { "HexadecimalReadsItsLeadingZero", "0x10", 0.0f },
    TypedCase { "Infinity", "inf", refused },
    TypedCase { "DecimalComma", "Mix: 50,5%", 50.5f }),
    [] (const testing::TestParamInfo<TypedCase>& testCase) { return std::string (testCase.param.name); });
// clang-format on

/** A typed text without a number changes nothing: the processor refuses it
    and sends the present label text back. */
/** A slider suite attached to one parameter of a processor whose label
    pushes are recorded, as the editor wires it. */
struct TypingSuite
{
    // The recorder is hooked in before the attachment, so any label text the processor pushes from
    // then on is caught.
    explicit TypingSuite (juce::String parameterID) : id (std::move (parameterID))
    {
        processor.labelUpdater = &labels;
        suite.setAttachment (processor.tree, id, processor, 1.0f);
    }

    // The destructor body runs before members are destroyed in reverse order, which takes `labels`
    // down before `processor`. Clearing the pointer here keeps the processor from holding a
    // recorder that is already gone.
    ~TypingSuite() { processor.labelUpdater = nullptr; }

    PluginProcessor processor;
    LabelRecorder labels;
    PalimpsesterLookAndFeel lookAndFeel;
    // Members are built in declaration order, so `lookAndFeel` already exists when the suite is
    // given a reference to it.
    SliderSuite suite { lookAndFeel, juce::Slider::LinearHorizontal };
    juce::String id;
};

TEST (SliderSuiteTyping, TextWithoutANumberLeavesTheValueAndRestoresTheLabel)
{
    TypingSuite typing ("1- Seg Mix");
    // The binding has to list all five public members in declaration order.
    auto& [processor, labels, lookAndFeel, suite, id] = typing;

    suite.label.setText ("Mix: oops", juce::sendNotificationSync);
    // The refused text leaves the parameter at 100. The last pushed label then carries the value
    // formatted again, not the typed text.
    EXPECT_FLOAT_EQ (plainValue (processor, "1- Seg Mix"), 100.0f);
    ASSERT_FALSE (labels.labels.empty());
    EXPECT_EQ (labels.labels.back().text, "Mix: 100.0%");

    suite.label.setText ("Mix: 45", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plainValue (processor, "1- Seg Mix"), 45.0f);
}

/** Whatever was typed, the label then shows the formatted value, also when
    the typed number rounds to the value it had (no change, so no push from
    the parameter) and without an edit for the undo history. */
TEST (SliderSuiteTyping, TheLabelShowsTheFormattedValueAfterTyping)
{
    TypingSuite typing ("1- N Segs");
    auto& [processor, labels, lookAndFeel, suite, id] = typing;
    setPlain (processor, "1- N Segs", 12);
    // Both flags are reset after setPlain, so the checks at the end see only what the typing did.
    processor.presetModified = false;
    processor.tree.undoManager.clearUndoHistory();

    // Every one of the three texts is expected to land on 12, so none of them changes the
    // parameter. The label still has to be rewritten each time.
    for (const auto* typed : { "12.4", "N: 11.6", "12" })
    {
        // Cleared each round, so back() is the push caused by this text.
        labels.labels.clear();
        suite.label.setText (typed, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (plainValue (processor, "1- N Segs"), 12.0f) << typed;
        ASSERT_FALSE (labels.labels.empty()) << typed;
        EXPECT_TRUE (labels.labels.back().text.endsWith (": 12")) << labels.labels.back().text;
    }

    EXPECT_FALSE (processor.presetModified.load());
    EXPECT_FALSE (processor.tree.undoManager.canUndo());
}

TEST (SuiteKeys, SlidersStepWithinTheirRangeAndTogglesFlip)
{
    PluginProcessor processor;
    PalimpsesterLookAndFeel lookAndFeel;
    RecordingUpdater updater;

    SliderSuite slider (lookAndFeel, juce::Slider::LinearHorizontal);
    juce::String id ("Tone");
    // The last argument is the step size: 0.5 here, and 0 for the suite at the end of the test,
    // which then reports no increment.
    slider.setAttachment (processor.tree, id, updater, 0.5f);
    EXPECT_TRUE (slider.slider.getWantsKeyboardFocus());

    slider.slider.setRange (0.0, 10.0);
    slider.slider.setValue (9.0, juce::dontSendNotification);
    // From 9 in the range 0 to 10, a step of +3 is expected to stop at the maximum 10. The step of
    // -3 from 0.2 below should stop at 0, and the zero step sends nothing. That makes two recorded
    // values.
    slider.incValue (3);
    slider.slider.setValue (0.2, juce::dontSendNotification);
    slider.incValue (-3);
    slider.incValue (0);
    ASSERT_EQ (updater.values.size(), 2u);
    EXPECT_FLOAT_EQ (updater.values[0].second, 10.0f);
    EXPECT_FLOAT_EQ (updater.values[1].second, 0.0f);
    EXPECT_EQ (updater.values[0].first, "Tone");

    ToggleButtonSuite toggle (lookAndFeel);
    juce::String mode ("Mode");
    toggle.setAttachment (processor.tree, mode, updater, 1.0f);
    // Cleared so the toggle's values are counted apart from the slider's.
    updater.values.clear();
    // Off and stepped up gives 1. Set on and stepped down gives 0. Each step sends the flipped
    // state.
    toggle.incValue (1);
    toggle.button.setToggleState (true, juce::dontSendNotification);
    toggle.incValue (-1);
    ASSERT_EQ (updater.values.size(), 2u);
    EXPECT_FLOAT_EQ (updater.values[0].second, 1.0f);
    EXPECT_FLOAT_EQ (updater.values[1].second, 0.0f);

    // Without an increment a suite takes no focus and is not stepped.
    SliderSuite still (lookAndFeel, juce::Slider::LinearHorizontal);
    still.setAttachment (processor.tree, id, updater, 0.0f);
    EXPECT_FALSE (still.slider.getWantsKeyboardFocus());
    EXPECT_EQ (still.getIncrement(), 0.0f);
}

TEST (SuiteMap, AComponentKeepsItsFirstSuite)
{
    PalimpsesterLookAndFeel lookAndFeel;
    SliderSuite first (lookAndFeel, juce::Slider::LinearHorizontal), second (lookAndFeel, juce::Slider::LinearHorizontal);
    LabeledSuite::ComponentSuiteMap map;
    first.addToSuiteMap (map);
    // Adding the same suite twice must not grow the map past its two entries.
    first.addToSuiteMap (map);
    EXPECT_EQ (map.size(), 2u);
    EXPECT_EQ (map[&first.slider], &first);
    EXPECT_TRUE (first.isThis (&first.label));
    EXPECT_FALSE (first.isThis (&second.slider));
    EXPECT_FALSE (first.isThis (nullptr));
}

TEST (Links, TheRowKeepsOneSeparatorAndPairsTextsWithAddresses)
{
    PalimpsesterLookAndFeel lookAndFeel;
    // Three texts but only two addresses: the text without an address gets no link.
    HyperlinkLabelRow row (lookAndFeel, { "User Guide", "Get Support", "Extra" },
                           { juce::URL ("https://quillmark.example/guide"), juce::URL ("https://quillmark.example/support") });
    EXPECT_EQ (row.numLinks, 2);
    row.setSize (530, 22);
    row.resized();
    EXPECT_EQ (row.links[0]->getButtonText(), "User Guide");
    // Only the second link carries the separator prefix, so a row of two shows it once.
    EXPECT_EQ (row.links[1]->getButtonText(), " // Get Support");
    // The row is right-aligned to its width, with the links touching end to end.
    EXPECT_EQ (row.links[1]->getRight(), 530);
    EXPECT_EQ (row.links[0]->getRight(), row.links[1]->getX());

    // Underscores become spaces and the version's hyphens become dots, as this input and expected
    // output show.
    EXPECT_EQ (TitleLabels::readableSubtitle ("Palimpsester_v1-1-3"), "Palimpsester v1.1.3");
}

TEST (Links, ANoticeLinksOnlyToHttpsAddresses)
{
    PalimpsesterLookAndFeel lookAndFeel;
    NotificationLabel notice (lookAndFeel);
    EXPECT_FALSE (notice.isVisible());

    notice.setLinkIfSafe (juce::URL ("https://quillmark.example/news"));
    EXPECT_EQ (notice.getURL().toString (true), "https://quillmark.example/news");

    // Each address here runs right after a link was set, so every refusal also has to clear that
    // earlier link, not just keep an empty one.
    for (auto* unsafe : { "javascript:alert(1)", "file:///etc/passwd", "http://quillmark.example/news", "ftp://x.example/a" })
    {
        notice.setLinkIfSafe (juce::URL (unsafe));
        EXPECT_TRUE (notice.getURL().isEmpty()) << unsafe;
    }
}

TEST (IndicatorLightTimer, ThePendingStateBecomesCurrentOnce)
{
    PalimpsesterLookAndFeel lookAndFeel;
    IndicatorLightSuite suite (lookAndFeel);
    auto& light = suite.light;
    light.pendingState = 1;
    // The state changes only later, on the message thread; straight after the call the light still
    // shows -1.
    light.applyPendingStateAfter (1);
    EXPECT_EQ (light.currentState.load(), -1);

    // The deadline keeps the loop from spinning forever if the state never arrives. Messages are
    // pumped in 5 ms slices meanwhile.
    const auto until = juce::Time::getMillisecondCounter() + 500;
    while (light.currentState.load() != 1 && juce::Time::getMillisecondCounter() < until)
        pumpMessages (5);
    EXPECT_EQ (light.currentState.load(), 1);
}
} // namespace
