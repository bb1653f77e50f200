#include "StateDocument.h"
#include "ProductIdentity.h"

#include <vorn_gui/vorn_gui.h>

#include <functional>
#include <unordered_set>

namespace state_document
{
namespace
{

const juce::Identifier paramType ("PARAM"), idAttribute ("id"), valueAttribute ("value");
const juce::Identifier loadedPresetAttribute ("LoadedPreset"), loadedPresetModifiedAttribute ("LoadedPresetModified");

/** The most that a document of this plug-in holds, with a wide margin: the
    root and its "PARAM" children are two levels, eleven parameters and the
    root's own five attributes. A document from outside beyond any of these
    is refused before it is parsed: the framework's parser recurses once per
    level (a deep enough document overflows the stack) and building a value
    tree takes time that grows faster than the document. */
constexpr int maxNesting = 4;
constexpr int maxElements = 256;
constexpr int maxAttributesOfOneElement = 64;

/** What a restored document may carry besides the plug-in's own
    attributes and parameters, and write back into later documents: few
    enough that a document written from it always stays within the bounds
    above (its own five attributes and eleven parameters added). */
constexpr int maxForeignRootAttributes = 32;
constexpr int maxForeignChildren = 32; // elements, nested ones included

bool hasTheShapeOfAState (const juce::String& text)
{
    const auto shape = juce::vorn_gui::XmlShape::of (text);
    return shape.deepestNesting <= maxNesting && shape.elements <= maxElements && shape.mostAttributes <= maxAttributesOfOneElement;
}

/** Keeps the first of attributes that stand twice in one element: the
    framework's value trees would keep both, and which one counts would then
    change from one reading to the next. */
void dropRepeatedAttributes (juce::XmlElement& element)
{
    std::unordered_set<juce::String> seen;
    std::vector<std::pair<juce::String, juce::String>> firstOfEach;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (seen.insert (element.getAttributeName (i)).second)
            firstOfEach.emplace_back (element.getAttributeName (i), element.getAttributeValue (i));

    if ((int) firstOfEach.size() == element.getNumAttributes())
        return;

    element.removeAllAttributes();

    for (const auto& [name, value] : firstOfEach)
        element.setAttribute (name, value);
}

/** Drops what a document carries besides the plug-in's own beyond the
    bounds for foreign content, in document order. */
void dropForeignExcess (const ModelTree& tree, juce::XmlElement& root)
{
    static const juce::StringArray ownAttributes { "CompanyName", "ProductNameWithoutVersion", "ProductVersion",
                                                   loadedPresetAttribute.toString(), loadedPresetModifiedAttribute.toString() };
    juce::StringArray foreign;

    for (int i = 0; i < root.getNumAttributes(); ++i)
        if (! ownAttributes.contains (root.getAttributeName (i)))
            foreign.add (root.getAttributeName (i));

    for (int i = maxForeignRootAttributes; i < foreign.size(); ++i)
        root.removeAttribute (foreign[i]);

    // Every element but a parameter of the plug-in counts, nested ones too.
    const std::function<int (const juce::XmlElement&)> elementsIn = [&elementsIn] (const juce::XmlElement& element) {
        int count = 0;
        for (const auto* inner : element.getChildIterator())
            count += 1 + elementsIn (*inner);
        return count;
    };

    int foreignElements = 0;

    for (auto* child = root.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        const auto id = child->getStringAttribute (idAttribute.toString());
        const auto ours = child->hasTagName (paramType.toString()) && (tree.getParameter (id) != nullptr || tree.parameter (id) != nullptr);
        const auto foreignHere = (ours ? 0 : 1) + elementsIn (*child);

        if (foreignHere > 0 && foreignElements + foreignHere > maxForeignChildren)
            root.removeChildElement (child, true);
        else
            foreignElements += foreignHere;

        child = next;
    }
}

/** The root and its children without repeated attributes, and without a
    second "PARAM" child for a parameter that one names already. */
void dropRepetitions (juce::XmlElement& root)
{
    dropRepeatedAttributes (root);
    std::unordered_set<juce::String> idsSeen;

    for (auto* child = root.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        dropRepeatedAttributes (*child);

        if (child->hasTagName (paramType.toString()) && ! idsSeen.insert (child->getStringAttribute (idAttribute.toString())).second)
            root.removeChildElement (child, true);

        child = next;
    }
}

/** Whether every "&" starts a complete reference: a name or a decimal or
    hexadecimal number, closed by ";". */
bool referencesAreComplete (const juce::String& text)
{
    for (auto at = text.indexOfChar ('&'); at >= 0; at = text.indexOfChar (at + 1, '&'))
    {
        const auto end = text.indexOfChar (at + 1, ';');

        if (end < 0)
            return false;

        auto name = text.substring (at + 1, end);

        if (name.startsWithChar ('#'))
            name = name.startsWithIgnoreCase ("#x") ? name.substring (2) : name.substring (1);

        if (name.isEmpty() || ! name.containsOnly ("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-."))
            return false;
    }

    return true;
}

/** Whether the text holds markup that the plug-in's own documents never
    hold and the framework's parser mishandles: a processing instruction
    after the leading declaration (followed by text inside an element, it
    makes the parser loop forever), a document type declaration (whose
    entities the parser expands within each other) or an incomplete
    character reference (on "&#x" at the end it reads on past the text). */
bool holdsForeignMarkup (const juce::String& text)
{
    auto body = text.trimStart();

    if (body.startsWith ("<?xml"))
    {
        const auto end = body.indexOf ("?>");

        if (end < 0)
            return true;

        body = body.substring (end + 2);
    }

    return body.contains ("<?") || body.containsIgnoreCase ("<!DOCTYPE") || ! referencesAreComplete (body);
}

/** The document of a state block: the magic number, the text's length
    (clipped to the bytes present) and the text up to a NUL, parsed as XML.
    Text that is not valid UTF-8 (on an unfinished multi-byte character at
    the end the framework's parser reads past the text) or that holds
    foreign markup is refused before the parser sees it. */
std::unique_ptr<juce::XmlElement> parseBlock (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    const auto textBytes = juce::jmin (sizeInBytes - 8, length);

    const auto document = juce::vorn_gui::utf8Text (text, textBytes);

    if (! document.has_value() || holdsForeignMarkup (*document) || ! hasTheShapeOfAState (*document))
        return {};

    return juce::parseXML (*document);
}

/** A stored value as a number: a decimal number, or an infinity (which the
    range then clamps); NaN for anything else. */
double storedNumber (const juce::String& text)
{
    if (const auto number = juce::vorn_gui::wholeNumber (text))
        return *number;

    const auto word = text.trim().toLowerCase();

    if (word == "inf" || word == "+inf" || word == "infinity" || word == "+infinity")
        return std::numeric_limits<double>::infinity();

    if (word == "-inf" || word == "-infinity")
        return -std::numeric_limits<double>::infinity();

    return std::numeric_limits<double>::quiet_NaN();
}

void sanitiseParameterValues (const ModelTree& tree, juce::ValueTree& state)
{
    for (auto child : state)
    {
        if (! child.hasType (paramType))
            continue;

        auto* parameter = tree.getParameter (child.getProperty (idAttribute).toString());

        if (parameter == nullptr)
            continue;

        const auto& range = parameter->getNormalisableRange();
        const auto number = storedNumber (child.getProperty (valueAttribute).toString());
        const auto valid = std::isnan (number) ? (double) parameter->convertFrom0to1 (parameter->getDefaultValue())
                                               : juce::jlimit ((double) range.start, (double) range.end, number);

        child.setProperty (valueAttribute, valid, nullptr);
    }
}

/** A parameter that the document does not name takes its default, as the
    tree would do; the child is written out so that every later document
    names every parameter with a value. */
void addMissingParameters (const ModelTree& tree, juce::ValueTree& state)
{
    for (const auto& id : ModelTree::canonicalIds())
    {
        const auto liveId = tree.liveId (id);

        if (state.getChildWithProperty (idAttribute, liveId).isValid())
            continue;

        if (auto* parameter = tree.parameter (id))
        {
            juce::ValueTree child (paramType);
            child.setProperty (idAttribute, liveId, nullptr);
            child.setProperty (valueAttribute, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
            state.appendChild (child, nullptr);
        }
    }
}
} // namespace

namespace
{
/** Writes a state with canonical IDs as a block. */
void writeState (juce::ValueTree state, juce::MemoryBlock& destination, const PresetRecord* record)
{
    state.setProperty ("CompanyName", product_identity::maker(), nullptr);
    state.setProperty ("ProductNameWithoutVersion", product_identity::name(), nullptr);
    state.setProperty ("ProductVersion", product_identity::version(), nullptr);

    if (record != nullptr)
    {
        state.setProperty (loadedPresetAttribute, record->loadedPreset, nullptr);
        state.setProperty (loadedPresetModifiedAttribute, record->loadedPreset.isNotEmpty() && record->modified ? "1" : "0", nullptr);
    }
    else
    {
        state.removeProperty (loadedPresetAttribute, nullptr);
        state.removeProperty (loadedPresetModifiedAttribute, nullptr);
    }

    destination.reset();

    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}
} // namespace

void write (ModelTree& tree, juce::MemoryBlock& destination, const PresetRecord* record)
{
    writeState (tree.withCanonicalIds (tree.copyState()), destination, record);
}

void writePreset (const ModelTree& tree, const juce::ValueTree& state, juce::MemoryBlock& destination)
{
    writeState (tree.withCanonicalIds (state.createCopy()), destination, nullptr);
}

juce::ValueTree read (const ModelTree& tree, const void* data, int sizeInBytes)
{
    const auto xml = parseBlock (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (treeIdentifier.toString()))
        return {};

    xml->setTagName (treeIdentifier.toString());
    dropRepetitions (*xml);
    dropForeignExcess (tree, *xml);
    auto state = tree.withLiveIds (juce::ValueTree::fromXml (*xml));
    sanitiseParameterValues (tree, state);
    addMissingParameters (tree, state);
    return state;
}

PresetRecord recordOf (const juce::ValueTree& state)
{
    return { state.getProperty (loadedPresetAttribute).toString(), (bool) state.getProperty (loadedPresetModifiedAttribute, false),
             state.hasProperty (loadedPresetAttribute) };
}

} // namespace state_document
