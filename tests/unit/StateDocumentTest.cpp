#include "../support/ProcessorProbes.h"
#include <gtest/gtest.h>

#include <cstring>

namespace
{
juce::MemoryBlock stateOf (PluginProcessor& processor, bool includePresetInfo = true)
{
    juce::MemoryBlock block;
    processor.getStateData (block, includePresetInfo);
    return block;
}

juce::String xmlTextOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

juce::MemoryBlock blockWithText (const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8() + 1);
    out << text;
    out.writeByte (0);
    out.flush();
    return block;
}

void changeSomeParameters (PluginProcessor& processor)
{
    setPlain (processor, "Mode", 1);
    setPlain (processor, "Tone", 33.3f);
    setPlain (processor, "2- N Segs", 7);
    setPlain (processor, "3- Seg Size", 41.5f);
    setPlain (processor, "3- Seg Mix", 120);
}

std::vector<float> valuesOf (PluginProcessor& processor)
{
    std::vector<float> values;
    for (const auto& id : ModelTree::canonicalIds())
        values.push_back (processor.tree.parameter (id)->getValue());
    return values;
}

TEST (StateDocument, BlockLayoutAndAttributes)
{
    PluginProcessor processor;
    const auto block = stateOf (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = xmlTextOf (block);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Pl11 "));
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    const juce::StringArray expectedAttributes { "CompanyName", "ProductNameWithoutVersion", "ProductVersion", "LoadedPreset",
                                                 "LoadedPresetModified" };
    juce::StringArray attributes;
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        attributes.add (xml->getAttributeName (i));
    EXPECT_EQ (attributes, expectedAttributes);
    EXPECT_EQ (xml->getStringAttribute ("CompanyName"), "Quillmark");
    EXPECT_EQ (xml->getStringAttribute ("ProductVersion"), "1.1.3");
    EXPECT_EQ (xml->getStringAttribute ("LoadedPresetModified"), "0");
    EXPECT_EQ (xml->getNumChildElements(), ModelTree::numParameters());
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "1- Seg Mix")->getDoubleAttribute ("value"), 100.0);

    const auto presetFile = juce::parseXML (xmlTextOf (stateOf (processor, false)));
    EXPECT_FALSE (presetFile->hasAttribute ("LoadedPreset"));
    EXPECT_FALSE (presetFile->hasAttribute ("LoadedPresetModified"));
}

TEST (StateDocument, RoundTripThroughASecondInstance)
{
    PluginProcessor first;
    changeSomeParameters (first);
    juce::MemoryBlock block;
    first.getStateInformation (block);

    PluginProcessor second;
    second.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (valuesOf (second), valuesOf (first));
    EXPECT_TRUE (second.stateLoaded);
    EXPECT_FALSE (second.tree.undoManager.canUndo());
    EXPECT_EQ (second.dsp.mode.index.load(), 1);
    EXPECT_EQ (second.dsp.stages[1]->numSegments.value.load(), 7);
}

struct MalformedCase
{
    const char* name;
    std::function<juce::MemoryBlock (const juce::MemoryBlock&)> damage;
};

class MalformedBlocks : public testing::TestWithParam<MalformedCase>
{};

TEST_P (MalformedBlocks, AreRefusedWithNothingChanged)
{
    PluginProcessor source;
    changeSomeParameters (source);
    const auto damaged = GetParam().damage (stateOf (source));

    PluginProcessor processor;
    setPlain (processor, "Tone", 12);
    processor.tree.undoManager.beginNewTransaction();
    processor.tree.state.setProperty ("marker", 1, &processor.tree.undoManager);
    const auto before = valuesOf (processor);

    EXPECT_FALSE (processor.setFromStateData (damaged.getData(), (int) damaged.getSize()));
    EXPECT_EQ (valuesOf (processor), before);
    EXPECT_TRUE (processor.tree.undoManager.canUndo());
    EXPECT_FALSE (processor.stateLoaded);
}

juce::MemoryBlock withInt (juce::MemoryBlock block, int offset, juce::uint32 value)
{
    auto* bytes = static_cast<juce::uint8*> (block.getData()) + offset;
    for (int i = 0; i < 4; ++i)
        bytes[i] = (juce::uint8) (value >> (8 * i));
    return block;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, MalformedBlocks, testing::Values (
    MalformedCase { "Empty", [] (const juce::MemoryBlock&) { return juce::MemoryBlock(); } },
    MalformedCase { "EightBytes", [] (const juce::MemoryBlock& b) { return juce::MemoryBlock (b.getData(), 8); } },
    MalformedCase { "WrongMagic", [] (const juce::MemoryBlock& b) { return withInt (b, 0, 0x21324357); } },
    MalformedCase { "LengthZero", [] (const juce::MemoryBlock& b) { return withInt (b, 4, 0); } },
    MalformedCase { "LengthNegative", [] (const juce::MemoryBlock& b) { return withInt (b, 4, 0xfffffff0u); } },
    MalformedCase { "NotXml", [] (const juce::MemoryBlock&) { return blockWithText ("this is not XML at all"); } },
    MalformedCase { "WrongRoot", [] (const juce::MemoryBlock&) { return blockWithText ("<Other><PARAM id=\"Tone\" value=\"3\"/></Other>"); } },
    MalformedCase { "Truncated", [] (const juce::MemoryBlock& b) { return juce::MemoryBlock (b.getData(), 40); } },
    // Shapes no document of the plug-in has, refused before parsing: the
    // framework's recursive parser overflows the stack on the first, and
    // the others take time that grows faster than their size.
    MalformedCase { "DeeplyNested", [] (const juce::MemoryBlock&)
                    { return blockWithText ("<Pl11>" + juce::String::repeatedString ("<a>", 50000) + juce::String::repeatedString ("</a>", 50000) + "</Pl11>"); } },
    MalformedCase { "NestedFiveDeep", [] (const juce::MemoryBlock&)
                    { return blockWithText ("<Pl11><PARAM id=\"Tone\" value=\"3\"><a><b><c/></b></a></PARAM></Pl11>"); } },
    MalformedCase { "ManyAttributes", [] (const juce::MemoryBlock&)
                    {
                        juce::String attributes;
                        for (int i = 0; i < 40000; ++i)
                            attributes << " a" << i << "=\"1\"";
                        return blockWithText ("<Pl11" + attributes + "><PARAM id=\"Tone\" value=\"3\"/></Pl11>");
                    } },
    MalformedCase { "ManyChildren", [] (const juce::MemoryBlock&)
                    { return blockWithText ("<Pl11>" + juce::String::repeatedString ("<PARAM id=\"Tone\" value=\"3\"/>", 10000) + "</Pl11>"); } }),
    [] (const testing::TestParamInfo<MalformedCase>& testCase) { return std::string (testCase.param.name); });
// clang-format on

TEST (StateDocument, RootNameIsComparedWithoutCaseAndLengthIsClipped)
{
    PluginProcessor processor;
    auto block = blockWithText ("<pl11><PARAM id=\"Tone\" value=\"20\"/></pl11>");
    block = withInt (block, 4, 100000);

    ASSERT_TRUE (processor.setFromStateData (block.getData(), (int) block.getSize()));
    EXPECT_FLOAT_EQ (plainValue (processor, "Tone"), 20.0f);
    EXPECT_TRUE (xmlTextOf (stateOf (processor)).contains ("<Pl11 "));
}

TEST (StateDocument, ValuesThatAreNotValidNumbersCannotReachTheDsp)
{
    PluginProcessor processor;
    const auto block = blockWithText ("<Pl11>"
                                      "<PARAM id=\"Tone\" value=\"nan\"/>"
                                      "<PARAM id=\"1- Seg Size\" value=\"inf\"/>"
                                      "<PARAM id=\"2- Seg Size\" value=\"-1e30\"/>"
                                      "<PARAM id=\"1- Seg Mix\" value=\"lots\"/>"
                                      "<PARAM id=\"3- N Segs\" value=\"1e9\"/>"
                                      "<PARAM id=\"2- Seg Mix\" value=\"60\"/>"
                                      "</Pl11>");

    ASSERT_TRUE (processor.setFromStateData (block.getData(), (int) block.getSize()));

    EXPECT_FLOAT_EQ (plainValue (processor, "Tone"), 75.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "1- Seg Size"), 48.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "2- Seg Size"), 1.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "1- Seg Mix"), 100.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "3- N Segs"), 91.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "2- Seg Mix"), 60.0f);

    for (auto& stage : processor.dsp.stages)
    {
        EXPECT_TRUE (std::isfinite (stage->segmentSize.targetValue()));
        EXPECT_TRUE (std::isfinite (stage->mix.targetValue()));
        EXPECT_TRUE (std::isfinite (stage->toneFilter.tone.value.load()));
    }
}

/** A document that names only some parameters, or none: the others take
    their defaults, and every document written afterwards names every
    parameter with its value. */
TEST (StateDocument, APartialDocumentIsCompletedWithDefaults)
{
    PluginProcessor processor;
    changeSomeParameters (processor);
    const auto block = blockWithText ("<Pl11><PARAM id=\"2- Seg Mix\" value=\"60\"/></Pl11>");
    ASSERT_TRUE (processor.setFromStateData (block.getData(), (int) block.getSize()));

    EXPECT_FLOAT_EQ (plainValue (processor, "2- Seg Mix"), 60.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "Tone"), 75.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "Mode"), 0.0f);

    const auto written = stateOf (processor);
    const auto xml = juce::parseXML (xmlTextOf (written));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), ModelTree::numParameters());
    for (auto* param : xml->getChildIterator())
        EXPECT_TRUE (param->hasAttribute ("value")) << param->getStringAttribute ("id");

    // Written out and read back, the document stays as it is.
    ASSERT_TRUE (processor.setFromStateData (written.getData(), (int) written.getSize()));
    EXPECT_EQ (stateOf (processor), written);
}

/** A parameter that a document names twice: the first counts, and the
    document written from it stays the same when read back (found by
    fuzzing). An attribute named twice in one element is no XML at all:
    the document is refused. */
TEST (StateDocument, RepetitionsInADocumentCountOnce)
{
    PluginProcessor processor;
    const auto block = blockWithText ("<Pl11 Extra=\"a\">"
                                      "<PARAM id=\"2- Seg Size\" value=\"nonsense\"/>"
                                      "<PARAM id=\"Tone\" value=\"20\"/>"
                                      "<PARAM id=\"Tone\" value=\"90\"/>"
                                      "</Pl11>");
    ASSERT_TRUE (processor.setFromStateData (block.getData(), (int) block.getSize()));

    EXPECT_FLOAT_EQ (plainValue (processor, "2- Seg Size"), 11.0f); // "nonsense": the default
    EXPECT_FLOAT_EQ (plainValue (processor, "Tone"), 20.0f);

    const auto written = stateOf (processor);
    const auto xml = juce::parseXML (xmlTextOf (written));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("Extra"), "a");
    EXPECT_EQ (xml->getNumChildElements(), ModelTree::numParameters());

    ASSERT_TRUE (processor.setFromStateData (written.getData(), (int) written.getSize()));
    EXPECT_EQ (stateOf (processor), written);

    for (const char* text : { "<Pl11 Extra=\"a\" Extra=\"b\"><PARAM id=\"Tone\" value=\"30\"/></Pl11>",
                              "<Pl11><PARAM id=\"Tone\" value=\"30\" value=\"85\"/></Pl11>" })
    {
        const auto repeated = blockWithText (text);
        EXPECT_FALSE (processor.setFromStateData (repeated.getData(), (int) repeated.getSize())) << text;
        EXPECT_EQ (stateOf (processor), written) << text;
    }
}

/** Text that is not valid UTF-8 (a character cut off at the end, a stray
    continuation byte) is refused before it is parsed, and nothing changes
    (found by fuzzing: the framework's parser read past such a text). */
TEST (StateDocument, TextThatIsNotUtf8IsRefused)
{
    for (const char* tail : { "\xde", "\xe2\x82", "\x80" })
    {
        PluginProcessor processor;
        setPlain (processor, "Tone", 30);
        const auto before = stateOf (processor);

        auto block = blockWithText ("<?xml version=\"1.0\"?><Pl11><PARAM id=\"Tone\" value=\"20\"/></Pl11>");
        block.removeSection (block.getSize() - 1, 1); // the closing zero byte
        block.append (tail, std::strlen (tail));
        EXPECT_FALSE (processor.setFromStateData (block.getData(), (int) block.getSize()));
        EXPECT_EQ (stateOf (processor), before);
    }
}

/** A block whose text is `bytes` as they stand, stated length and all. */
juce::MemoryBlock blockWithBytes (const std::string& bytes)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) bytes.size());
    out.write (bytes.data(), bytes.size());
    out.flush();
    return block;
}

/** A text ends at its first zero byte, whatever the stated length: bytes
    behind it that are not UTF-8 never reach the parser; and a character in
    a needlessly long encoding is refused (found by fuzzing: the framework's
    strings copy the bytes behind a zero, and overflow their memory on such
    characters). */
TEST (StateDocument, TextEndsAtItsFirstZeroByteAndMustBeWellFormed)
{
    const std::string document = "<?xml version=\"1.0\"?><Pl11><PARAM id=\"Tone\" value=\"20\"/></Pl11>";

    PluginProcessor processor;
    const auto zeroAndGarbage = blockWithBytes (document + std::string ("\0\xff\xff\xfe\xc3", 5));
    ASSERT_TRUE (processor.setFromStateData (zeroAndGarbage.getData(), (int) zeroAndGarbage.getSize()));
    EXPECT_NEAR (plainValue (processor, "Tone"), 20.0f, 1e-4f);

    const auto before = stateOf (processor);
    auto overlong = document;
    overlong.replace (overlong.find ("Tone"), 1, "\xe0\x9e\x8c");
    const auto refused = blockWithBytes (overlong);
    EXPECT_FALSE (processor.setFromStateData (refused.getData(), (int) refused.getSize()));
    EXPECT_EQ (stateOf (processor), before);
}

/** Markup the plug-in never writes is refused before it is parsed: a
    processing instruction followed by text inside an element makes the
    framework's parser loop forever (found by fuzzing preset files: a
    seventy-byte preset or host state would hang the host), a document
    type's entities are expanded within each other, and on an incomplete
    character reference at the end the parser reads past the text. The
    references the plug-in writes itself still read back. */
TEST (StateDocument, MarkupThePluginNeverWritesIsRefused)
{
    PluginProcessor processor;
    const auto before = stateOf (processor);

    for (const char* text :
         { "<?xml version=\"1.0\"?><Pl11><?x?>text<PARAM id=\"Tone\" value=\"20\"/></Pl11>",
           "<Pl11><?x?>text<PARAM id=\"Tone\" value=\"20\"/></Pl11>",
           "<?xml version=\"1.0\"?><!DOCTYPE Pl11 [<!ENTITY a \"&a;&a;\">]><Pl11><PARAM id=\"Tone\" value=\"&a;\"/></Pl11>",
           "<?xml version=\"1.0\"?><!doctype Pl11><Pl11><PARAM id=\"Tone\" value=\"20\"/></Pl11>",
           "<Pl11><PARAM id=\"Tone\" value=\"20\"/>&#x", "<Pl11><PARAM id=\"Tone\" value=\"20\"/>&#;</Pl11>" })
    {
        const auto block = blockWithBytes (text);
        EXPECT_FALSE (processor.setFromStateData (block.getData(), (int) block.getSize())) << text;
        EXPECT_EQ (stateOf (processor), before) << text;
    }

    const auto escaped = blockWithBytes ("<Pl11 LoadedPreset=\"a &amp; b &lt;&#x41;&#66;&gt;\"><PARAM id=\"Tone\" value=\"20\"/></Pl11>");
    EXPECT_TRUE (processor.setFromStateData (escaped.getData(), (int) escaped.getSize()));
    EXPECT_NEAR (plainValue (processor, "Tone"), 20.0f, 1e-4f);
}

/** Other attributes of a restored document are carried along; the record
    of the loaded preset is the host's alone and never reaches a preset. */
TEST (StateDocument, ARestoredPresetRecordStaysOutOfPresetDocuments)
{
    PluginProcessor processor;
    const auto block = blockWithText (
        "<Pl11 LoadedPreset=\"/home/someone/x.pl11\" LoadedPresetModified=\"1\" Extra=\"kept\"><PARAM id=\"Tone\" value=\"20\"/></Pl11>");
    ASSERT_TRUE (processor.setFromStateData (block.getData(), (int) block.getSize()));

    const auto preset = juce::parseXML (xmlTextOf (stateOf (processor, false)));
    EXPECT_EQ (preset->getStringAttribute ("Extra"), "kept");
    EXPECT_FALSE (preset->hasAttribute ("LoadedPreset"));
    EXPECT_FALSE (preset->hasAttribute ("LoadedPresetModified"));

    const auto host = juce::parseXML (xmlTextOf (stateOf (processor, true)));
    EXPECT_EQ (host->getStringAttribute ("LoadedPreset", "absent"), ""); // the file is gone: nothing is loaded
    EXPECT_EQ (host->getStringAttribute ("LoadedPresetModified"), "0");
}

/** A document may carry foreign attributes and elements, within bounds: so
    many that one written from it would fall outside the bounds for reading
    are cut down to what always fits, and every document the plug-in writes
    reads back. */
TEST (StateDocument, WhatIsWrittenFromARestoredDocumentReadsBack)
{
    juce::String attributes, children;
    for (int i = 0; i < 60; ++i)
        attributes << " a" << i << "=\"1\"";
    for (int i = 0; i < 40; ++i)
        children << "<Other n=\"" << i << "\"/>";

    PluginProcessor processor;
    const auto block = blockWithText ("<Pl11" + attributes + "><PARAM id=\"Tone\" value=\"20\"/>" + children + "</Pl11>");
    ASSERT_TRUE (processor.setFromStateData (block.getData(), (int) block.getSize()));

    const auto written = stateOf (processor, true);
    EXPECT_TRUE (processor.setFromStateData (written.getData(), (int) written.getSize()));
    const auto xml = juce::parseXML (xmlTextOf (written));
    EXPECT_EQ (xml->getNumAttributes(), 32 + 5); // the first 32 foreign ones and the plug-in's own
    EXPECT_TRUE (xml->hasAttribute ("a31"));
    EXPECT_FALSE (xml->hasAttribute ("a32"));
    EXPECT_EQ (xml->getNumChildElements(), 32 + ModelTree::numParameters());
    EXPECT_FLOAT_EQ (plainValue (processor, "Tone"), 20.0f);
}

TEST (StateDocument, RestoringClearsTheUndoHistory)
{
    PluginProcessor processor;
    processor.tree.undoManager.beginNewTransaction();
    processor.tree.state.setProperty ("marker", 1, &processor.tree.undoManager);
    ASSERT_TRUE (processor.tree.undoManager.canUndo());

    const auto block = stateOf (processor);
    ASSERT_TRUE (processor.setFromStateData (block.getData(), (int) block.getSize()));
    EXPECT_FALSE (processor.tree.undoManager.canUndo());
    EXPECT_FALSE (processor.tree.undoManager.canRedo());
}

TEST (StateDocument, InitDefaultResetsParametersAndTheModifiedFlag)
{
    PluginProcessor processor;
    DisplayRecorder display;
    processor.display = &display;
    changeSomeParameters (processor);
    ASSERT_TRUE (processor.presetModified.load());

    processor.initDefault();
    for (const auto& id : ModelTree::canonicalIds())
        EXPECT_EQ (processor.tree.parameter (id)->getValue(), processor.tree.parameter (id)->getDefaultValue()) << id;
    EXPECT_FALSE (processor.presetModified.load());
    EXPECT_EQ (display.shown.back(), false);
    processor.display = nullptr;
}
} // namespace

namespace
{
/** The crafted documents kept as the state fuzzer's seeds: shapes that
    crashed or froze the plug-in, and one that was accepted and then
    written so that it could not be read back. */
juce::Array<juce::File> hostileDocuments()
{
    return juce::File (PALIMPSESTER_FUZZ_CORPUS)
        .getChildFile ("StateDocument")
        .findChildFiles (juce::File::findFiles, false, "hostile_*.state", juce::File::FollowSymlinks::no);
}

/** Restores `block`; refused, nothing changed; accepted, what is then
    written reads back to the same document. */
void expectRefusedOrReadBack (PluginProcessor& processor, const juce::MemoryBlock& block, const std::string& name)
{
    const auto before = stateOf (processor);

    if (! processor.setFromStateData (block.getData(), (int) block.getSize()))
    {
        EXPECT_EQ (stateOf (processor), before) << name;
        return;
    }

    const auto written = stateOf (processor);
    ASSERT_TRUE (processor.setFromStateData (written.getData(), (int) written.getSize())) << name;
    EXPECT_EQ (stateOf (processor), written) << name;
}
} // namespace

TEST (StateDocument, CraftedDocumentsAreRefusedOrReadNeverACrash)
{
    const auto files = hostileDocuments();
    ASSERT_GE (files.size(), 8);

    for (const auto& file : files)
    {
        juce::MemoryBlock block;
        ASSERT_TRUE (file.loadFileAsData (block));
        PluginProcessor processor;
        setPlain (processor, "Tone", 12);
        expectRefusedOrReadBack (processor, block, file.getFileName().toStdString());
    }

    // The ones that nest or carry attributes past any document of the
    // plug-in's are refused, however they hide it behind comments.
    for (const auto* name :
         { "comment_inside_a_tag_then_30000_levels", "lone_comment_then_30000_levels", "8000_attributes_behind_a_comment" })
    {
        juce::MemoryBlock block;
        ASSERT_TRUE (juce::File (PALIMPSESTER_FUZZ_CORPUS)
                         .getChildFile ("StateDocument/hostile_" + juce::String (name) + ".state")
                         .loadFileAsData (block));
        PluginProcessor processor;
        EXPECT_FALSE (processor.setFromStateData (block.getData(), (int) block.getSize())) << name;
    }
}

/** A parameter with as many attributes as the reader takes and no value
    gains a value when it is written: its foreign attributes are cut down,
    so that every state written afterwards still reads back (before, a
    session saved after such a preset reopened at the defaults). */
TEST (StateDocument, AParameterWithAllTheAttributesItMayHoldStillReadsBackOnceWritten)
{
    juce::String attributes;
    for (int i = 0; i < 63; ++i)
        attributes << " a" << i << "=\"1\"";

    PluginProcessor processor;
    const auto block = blockWithText ("<Pl11><PARAM id=\"Tone\"" + attributes + "/><PARAM id=\"1- Seg Mix\" value=\"40\"/></Pl11>");
    ASSERT_TRUE (processor.setFromStateData (block.getData(), (int) block.getSize()));
    EXPECT_FLOAT_EQ (plainValue (processor, "1- Seg Mix"), 40.0f);

    const auto written = stateOf (processor);
    PluginProcessor reopened;
    ASSERT_TRUE (reopened.setFromStateData (written.getData(), (int) written.getSize()));
    EXPECT_FLOAT_EQ (plainValue (reopened, "1- Seg Mix"), 40.0f);
    EXPECT_EQ (stateOf (reopened), written);
}

/** An element named like a parameter but not one ("P.RAM" for "PARAM"):
    the state tree finds a parameter's child by its id, whatever the child's
    name, so it would take the element for the parameter and write the
    value into it, one attribute more than it may hold, once the value has
    moved since. Such an element is dropped, and the parameter restored at
    its default. */
TEST (StateDocument, AnElementNamedAsAParameterIsNotTakenForIt)
{
    juce::String attributes;
    for (int i = 0; i < 63; ++i)
        attributes << " a" << i << "=\"1\"";

    PluginProcessor processor;
    const auto moved = blockWithText ("<Pl11><PARAM id=\"Tone\" value=\"20\"/></Pl11>");
    ASSERT_TRUE (processor.setFromStateData (moved.getData(), (int) moved.getSize()));

    const auto block = blockWithText ("<Pl11><P.RAM id=\"Tone\"" + attributes + "/><PARAM id=\"1- Seg Mix\" value=\"40\"/></Pl11>");
    ASSERT_TRUE (processor.setFromStateData (block.getData(), (int) block.getSize()));
    EXPECT_FLOAT_EQ (plainValue (processor, "Tone"), 75.0f);

    const auto written = stateOf (processor);
    EXPECT_FALSE (xmlTextOf (written).contains ("P.RAM"));
    PluginProcessor reopened;
    ASSERT_TRUE (reopened.setFromStateData (written.getData(), (int) written.getSize()));
    EXPECT_FLOAT_EQ (plainValue (reopened, "1- Seg Mix"), 40.0f);
    EXPECT_FLOAT_EQ (plainValue (reopened, "Tone"), 75.0f);
}

/** Every shape the reader accepts is written back in a form it accepts,
    giving the same document again. */
TEST (StateDocument, EveryAcceptedShapeIsWrittenBackReadably)
{
    juce::String manyAttributes, manyChildren, parameterAttributes;
    for (int i = 0; i < 64; ++i)
        manyAttributes << " a" << i << "=\"&apos;&lt;&#9;'>\"";
    for (int i = 0; i < 80; ++i) // 241 elements of the 256 the reader takes
        manyChildren << "<Other n=\"" << i << "\"><In><Most/></In></Other>";
    for (int i = 0; i < 63; ++i)
        parameterAttributes << " p" << i << "=\"''''\"";
    const auto quotes = juce::String::repeatedString ("'", 20000);

    const juce::String shapes[] = {
        "<Pl11/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a comment --><pl11><PARAM id=\"Tone\" value=\"20\"/></pl11>",
        "<Pl11" + manyAttributes + "><PARAM id=\"Tone\" value=\"20\"/></Pl11>",
        "<Pl11>" + manyChildren + "</Pl11>",
        "<Pl11><PARAM id=\"Tone\"" + parameterAttributes + "/></Pl11>",
        "<Pl11 x=\"" + quotes + "\" y=\"" + quotes + "\"><PARAM id=\"Tone\" value=\"20\"/></Pl11>",
        "<Pl11>text <![CDATA[<not markup>]]> &amp; &#x10FFFF;<PARAM id=\"Tone\" value=\"&#50;&#48;\"/></Pl11>",
    };

    for (const auto& text : shapes)
    {
        PluginProcessor processor;
        const auto block = blockWithText (text);
        ASSERT_TRUE (processor.setFromStateData (block.getData(), (int) block.getSize())) << text.substring (0, 60);
        expectRefusedOrReadBack (processor, stateOf (processor), text.substring (0, 60).toStdString());
    }

    // Characters that writing escapes at four times their length: a
    // document that could be written only longer than the reader takes is
    // refused.
    const auto tooMany = juce::String::repeatedString (">", 150000);
    PluginProcessor processor;
    const auto block = blockWithText ("<Pl11 x=\"" + tooMany + "\" y=\"" + tooMany + "\"><PARAM id=\"Tone\" value=\"20\"/></Pl11>");
    EXPECT_FALSE (processor.setFromStateData (block.getData(), (int) block.getSize()));
}
