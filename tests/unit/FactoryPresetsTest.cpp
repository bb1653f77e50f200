/*
 * Checks the factory preset table. parseFactoryPresetTable must take only complete, well-formed
 * rows and report the rest, and file and resource names must follow each row's place. Every
 * factory preset loaded into a processor must reproduce its row's values, and each row's number of
 * sounding stages must fit its category. The table is read from the path the build defines as
 * PALIMPSESTER_FACTORY_TABLE.
 */
#include "../support/ProcessorProbes.h"
#include <FactoryPresetTable.h>
#include <gtest/gtest.h>

namespace
{
std::vector<FactoryPresetRow> tableRows()
{
    juce::StringArray problems;
    auto rows = parseFactoryPresetTable (juce::File (PALIMPSESTER_FACTORY_TABLE).loadFileAsString(), problems);
    // A problem fails the test but does not stop it, so the row checks still run on whatever was
    // parsed.
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
    return rows;
}

float expectedPlain (const juce::String& id, const juce::String& cell)
{
    // The table names Mode by its choice; Parallel is the choice parameter's plain 1, and any
    // other cell is compared as 0.
    if (id == "Mode")
        return cell == "Parallel" ? 1.0f : 0.0f;
    return cell.getFloatValue();
}

struct TableCase
{
    const char* name;
    const char* header;
    const char* row;
    bool accepted;
};

class FactoryTableRows : public testing::TestWithParam<TableCase>
{};

/** Rows that could not make a preset, or would name a file outside the
    generated folder, are skipped and named. */
TEST_P (FactoryTableRows, OnlyCompleteRowsAreTaken)
{
    const auto& p = GetParam();
    juce::StringArray problems;
    const auto rows = parseFactoryPresetTable (juce::String (p.header) + "\n" + p.row, problems);

    // An accepted row gives exactly one preset and no problem; a refused row gives no preset and
    // at least one problem.
    EXPECT_EQ (rows.size(), p.accepted ? 1u : 0u) << p.name;
    EXPECT_EQ (problems.isEmpty(), p.accepted) << p.name;
}

constexpr auto fullHeader =
    "Category\tName\tMode\tTone\t1- N Segs\t1- Seg Size\t1- Seg Mix\t2- N Segs\t2- Seg Size\t2- Seg Mix\t3- N Segs\t3- Seg Size\t3- Seg Mix";
// Differs from the full header only in its fourth column, which names no parameter.
constexpr auto headerWithoutTone =
    "Category\tName\tMode\tTune\t1- N Segs\t1- Seg Size\t1- Seg Mix\t2- N Segs\t2- Seg Size\t2- Seg Mix\t3- N Segs\t3- Seg Size\t3- Seg Mix";

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, FactoryTableRows, testing::Values (
    TableCase { "Complete", fullHeader, "Pads\tSoft\tSeries\t55\t9\t34\t70\t4\t46\t40\t31\t11\t0", true },
    TableCase { "ModeAsNumber", fullHeader, "Pads\tSoft\t1\t55\t9\t34\t70\t4\t46\t40\t31\t11\t0", false },
    TableCase { "HugeExponent", fullHeader, "Pads\tSoft\tSeries\t1e1111111111\t9\t34\t70\t4\t46\t40\t31\t11\t0", false },
    TableCase { "MissingColumn", fullHeader, "Pads\tSoft\tSeries\t55\t9\t34\t70\t4\t46\t40\t31\t11", false },
    TableCase { "EmptyName", fullHeader, "Pads\t\tSeries\t55\t9\t34\t70\t4\t46\t40\t31\t11\t0", false },
    TableCase { "ClimbingName", fullHeader, "Pads\t../../evil\tSeries\t55\t9\t34\t70\t4\t46\t40\t31\t11\t0", false },
    TableCase { "NotANumber", fullHeader, "Pads\tSoft\tSeries\tloud\t9\t34\t70\t4\t46\t40\t31\t11\t0", false },
    TableCase { "UnknownMode", fullHeader, "Pads\tSoft\tSideways\t55\t9\t34\t70\t4\t46\t40\t31\t11\t0", false },
    TableCase { "HeaderWithoutAParameter", headerWithoutTone, "Pads\tSoft\tSeries\t55\t9\t34\t70\t4\t46\t40\t31\t11\t0", false }),
    [] (const testing::TestParamInfo<TableCase>& testCase) { return std::string (testCase.param.name); });
// clang-format on

/** A row's file and resource are named by its place in the table, so a
    name with an apostrophe, a hyphen or letters outside ASCII has them too;
    a refused row keeps its place. */
TEST (FactoryTableRows, FileAndResourceNamesComeFromTheRowsPlace)
{
    // The comment line takes no place, while the row with an unknown mode keeps place 2, so the
    // rows taken are numbered 1 and 3.
    const juce::String table = juce::String (fullHeader) + "\n# a comment\n"
                               + "Pads\tDon't stop - live\tSeries\t55\t9\t34\t70\t4\t46\t40\t31\t11\t0\n"
                               + "Pads\tBroken\tSideways\t55\t9\t34\t70\t4\t46\t40\t31\t11\t0\n"
                               + juce::String (juce::CharPointer_UTF8 ("Pads\t\xc3\x87"
                                                                       "a va\tParallel\t55\t9\t34\t70\t4\t46\t40\t31\t11\t0\n"));
    juce::StringArray problems;
    const auto rows = parseFactoryPresetTable (table, problems);

    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (problems.size(), 1);
    // The place is written with two digits, followed by a dot before the extension in the file
    // name and by an underscore in the resource name.
    EXPECT_EQ (rows[0].fileName(), "factory_preset_01.pl11");
    EXPECT_EQ (rows[0].resourceName(), "factory_preset_01_pl11");
    EXPECT_EQ (rows[1].fileName(), "factory_preset_03.pl11");
    EXPECT_EQ (rows[1].resourceName(), "factory_preset_03_pl11");
}

TEST (FactoryPresets, EveryPresetLoadsTheValuesOfItsRow)
{
    const auto rows = tableRows();
    // The count pins the table's length, so a row added or lost fails here first.
    ASSERT_EQ (rows.size(), 35u);

    PluginProcessor processor;
    auto& library = processor.presetManager;

    for (const auto& row : rows)
    {
        // Each preset is looked up by its row's name and must be a factory preset.
        const auto preset = library.sourceOf (library.factoryPresetIdNamed (row.name));
        ASSERT_TRUE (preset.has_value() && preset->isFactory) << row.name;
        // loadPresetState works on a copy of the stored data, not on the library's own.
        auto copy = preset->data;
        ASSERT_TRUE (processor.loadPresetState (copy)) << row.name;

        for (const auto& id : ModelTree::canonicalIds())
            EXPECT_NEAR (plainValue (processor, id), expectedPlain (id, row.values[id]), 0.005f) << row.name << ": " << id;
    }
}

TEST (FactoryPresets, EachFitsItsCategory)
{
    for (const auto& row : tableRows())
    {
        // A stage counts as sounding when its mix is above 0.
        int sounding = 0;
        for (int stage = 1; stage <= 3; ++stage)
            sounding += row.values[ModelTree::ArgType_toString (ModelTree::SegMix, stage)].getFloatValue() > 0 ? 1 : 0;

        // Only the part of the category before the first "//" selects a rule; every category needs
        // at least one sounding stage.
        const auto top = row.category.upToFirstOccurrenceOf ("//", false, false);
        EXPECT_GE (sounding, 1) << row.name;

        if (top == "Series")
        {
            EXPECT_EQ (row.values["Mode"], "Series") << row.name;
            EXPECT_GE (sounding, 2) << row.name;
        }
        else if (top == "Parallel")
        {
            EXPECT_EQ (row.values["Mode"], "Parallel") << row.name;
            EXPECT_GE (sounding, 2) << row.name;
        }
        else if (top == "One-stage")
        {
            EXPECT_EQ (sounding, 1) << row.name;
        }
    }
}
} // namespace
