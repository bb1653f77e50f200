#include "StateDocument.h"
#include "BoundedXml.h"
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
    root and its "PARAM" children are two levels, a child per parameter and
    the root's own five attributes. The parser refuses a document from outside
    beyond any of these as it reads. */
const bounded_xml::Limits documentLimits { 4, 256, 64, 1 << 20 };

/** What a restored document may carry besides the plug-in's own
    attributes and parameters, and write back into later documents: few
    enough that a document written from it always stays within the limits
    above (its own five attributes, a child per parameter and a
    parameter's "id" and "value" added; the limits leave room for far more
    parameters than the plug-in has). */
constexpr int maxForeignRootAttributes = 32;
constexpr int maxForeignParameterAttributes = 32;
constexpr int maxForeignChildren = 32; // elements, nested ones included

/** Room kept below the size limit for what writing adds to a restored
    document: the identification and the loaded-preset record, whose file
    path may be long. */
constexpr size_t roomForWhatWritingAdds = 64 * 1024;

bool isOwnParameter (const ModelTree& tree, const juce::XmlElement& element)
{
    const auto id = element.getStringAttribute (idAttribute.toString());
    return element.hasTagName (paramType.toString()) && (tree.getParameter (id) != nullptr || tree.parameter (id) != nullptr);
}

/** Removes the attributes of `element` past the first `keep` that
    `isForeign` picks, in document order. */
template <typename IsForeign>
void keepForeignAttributes (juce::XmlElement& element, int keep, IsForeign&& isForeign)
{
    juce::StringArray foreign;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (isForeign (element.getAttributeName (i)))
            foreign.add (element.getAttributeName (i));

    for (int i = keep; i < foreign.size(); ++i)
        element.removeAttribute (foreign[i]);
}

/** Drops what a document carries besides the plug-in's own beyond the
    bounds for foreign content, in document order. */
void dropForeignExcess (const ModelTree& tree, juce::XmlElement& root)
{
    static const juce::StringArray ownAttributes { "CompanyName", "ProductNameWithoutVersion", "ProductVersion",
                                                   loadedPresetAttribute.toString(), loadedPresetModifiedAttribute.toString() };
    keepForeignAttributes (root, maxForeignRootAttributes, [] (const juce::String& name) { return ! ownAttributes.contains (name); });

    // Every element but a parameter of the plug-in counts, nested ones too
    // (at most two levels below the root's children).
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
        const auto ours = isOwnParameter (tree, *child);
        const auto foreignHere = (ours ? 0 : 1) + elementsIn (*child);

        if (ours)
            keepForeignAttributes (*child, maxForeignParameterAttributes, [] (const juce::String& name) {
                return name != idAttribute.toString() && name != valueAttribute.toString();
            });

        if (foreignHere > 0 && foreignElements + foreignHere > maxForeignChildren)
            root.removeChildElement (child, true);
        else
            foreignElements += foreignHere;

        child = next;
    }
}

/** The root's children without an element other than "PARAM" whose "id"
    names a parameter: the state tree finds a parameter's child by its id,
    whatever the child's name, and would take that element for the
    parameter, writing a value into it that it may have no room for. */
void dropForeignElementsNamedAsParameters (const ModelTree& tree, juce::XmlElement& root)
{
    for (auto* child = root.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        const auto id = child->getStringAttribute (idAttribute.toString());

        if (! child->hasTagName (paramType.toString()) && child->hasAttribute (idAttribute.toString())
            && (tree.getParameter (id) != nullptr || tree.parameter (id) != nullptr))
            root.removeChildElement (child, true);

        child = next;
    }
}

/** The root's children without a second "PARAM" child for a parameter
    that one names already. */
void dropRepeatedParameters (juce::XmlElement& root)
{
    std::unordered_set<juce::String> idsSeen;

    for (auto* child = root.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();

        if (child->hasTagName (paramType.toString()) && ! idsSeen.insert (child->getStringAttribute (idAttribute.toString())).second)
            root.removeChildElement (child, true);

        child = next;
    }
}

/** The document of a state block: the magic number, the text's length
    (clipped to the bytes present) and the text up to a zero byte, read by
    the bounded parser. */
std::unique_ptr<juce::XmlElement> parseBlock (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    return bounded_xml::parse (text, (size_t) juce::jmin (sizeInBytes - 8, length), documentLimits);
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
    dropRepeatedParameters (*xml);
    dropForeignElementsNamedAsParameters (tree, *xml);
    dropForeignExcess (tree, *xml);
    auto state = tree.withLiveIds (juce::ValueTree::fromXml (*xml));
    sanitiseParameterValues (tree, state);
    addMissingParameters (tree, state);

    // What the plug-in accepts it must read back once written: writing
    // escapes characters that a document may hold plainly, which can make
    // it several times longer.
    juce::MemoryBlock written;
    writeState (tree.withCanonicalIds (state.createCopy()), written, nullptr);

    if (written.getSize() + roomForWhatWritingAdds > documentLimits.maxBytes)
        return {};

    return state;
}

PresetRecord recordOf (const juce::ValueTree& state)
{
    return { state.getProperty (loadedPresetAttribute).toString(), (bool) state.getProperty (loadedPresetModifiedAttribute, false),
             state.hasProperty (loadedPresetAttribute) };
}

} // namespace state_document
