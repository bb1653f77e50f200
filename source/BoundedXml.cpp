/*
 * Parses a byte buffer with expat in one pass, building a juce::XmlElement tree inside the element
 * callbacks. Builder is the parser's user data: it owns the root, tracks the still-open elements
 * as a stack and counts elements. Any limit breach or forbidden markup sets `refused` and stops
 * the parser. `parse` returns the root only when expat reports success, nothing was refused and
 * every opened element was closed.
 */
#include "BoundedXml.h"

#include <expat.h>

#include <cstring>
#include <vector>

namespace bounded_xml
{
namespace
{
/** What the parser's callbacks build, and whether they refused. */
struct Builder
{
    explicit Builder (XML_Parser p, const Limits& l) : parser (p), limits (l) {}

    void refuse()
    {
        refused = true;
        // XML_FALSE makes the stop final, so XML_Parse returns an error. `refused` is still
        // checked afterwards as well.
        XML_StopParser (parser, XML_FALSE);
    }

    void open (const XML_Char* name, const XML_Char** attributes)
    {
        if (refused)
            return;

        // The nesting test counts elements already open. With maxNesting 4 and four open, a fifth
        // level is refused. The element count includes this element.
        if ((int) open_.size() >= limits.maxNesting || ++elements > limits.maxElements)
            return refuse();

        int count = 0;
        // Expat passes attributes as a null-terminated array of alternating names and values, so
        // `count` is the number of pairs.
        while (attributes[2 * count] != nullptr)
            ++count;

        if (count > limits.maxAttributesOfOneElement)
            return refuse();

        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));

        // Attribute names stand once each: the parser refuses a repeated one.
        for (int i = 0; i < count; ++i)
            element->setAttribute (juce::String::fromUTF8 (attributes[2 * i]), juce::String::fromUTF8 (attributes[2 * i + 1]));

        // The raw pointer is kept because ownership moves either to `root` or to the parent
        // element.
        auto* raw = element.get();

        if (open_.empty())
            root = std::move (element);
        else
            open_.back()->addChildElement (element.release());

        open_.push_back (raw);
    }

    void close()
    {
        // After a refusal the stack is left alone, since callbacks may still arrive before the
        // stop takes effect.
        if (! refused && ! open_.empty())
            open_.pop_back();
    }

    XML_Parser parser;
    const Limits& limits;
    std::unique_ptr<juce::XmlElement> root;
    std::vector<juce::XmlElement*> open_; // the elements not closed yet, outermost first
    int elements = 0;
    bool refused = false;
};

Builder& builderOf (void* data)
{
    return *static_cast<Builder*> (data);
}

struct ParserDeleter
{
    void operator() (XML_Parser parser) const { XML_ParserFree (parser); }
};
} // namespace

std::unique_ptr<juce::XmlElement> parse (const char* text, size_t numBytes, const Limits& limits)
{
    if (text == nullptr)
        return {};

    // Reading stops at the first zero byte. Empty or oversized text is turned away before any
    // parser is created.
    const auto length = strnlen (text, numBytes);

    if (length == 0 || length > limits.maxBytes)
        return {};

    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));

    if (parser == nullptr)
        return {};

    Builder builder (parser.get(), limits);
    XML_SetUserData (parser.get(), &builder);
    // Parameter entities are never parsed, so an external DTD subset is never read.
    XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    XML_SetElementHandler (
        parser.get(), [] (void* data, const XML_Char* name, const XML_Char** attributes) { builderOf (data).open (name, attributes); },
        [] (void* data, const XML_Char*) { builderOf (data).close(); });

    // Markup that the plug-in's documents never hold is refused outright:
    // a document type declaration (and with it every entity of its own) and
    // processing instructions. The XML declaration is no instruction.
    XML_SetStartDoctypeDeclHandler (parser.get(),
                                    [] (void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) { builderOf (data).refuse(); });
    XML_SetEntityDeclHandler (parser.get(), [] (void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                                                const XML_Char*, const XML_Char*) { builderOf (data).refuse(); });
    XML_SetProcessingInstructionHandler (parser.get(), [] (void* data, const XML_Char*, const XML_Char*) { builderOf (data).refuse(); });
    XML_SetSkippedEntityHandler (parser.get(), [] (void* data, const XML_Char*, int) { builderOf (data).refuse(); });

    // The whole text goes in one call marked final, so an unclosed document fails here.
    const auto status = XML_Parse (parser.get(), text, (int) length, XML_TRUE);

    // Even with an OK status, an element still open means the tree is incomplete, and it is
    // dropped.
    if (status != XML_STATUS_OK || builder.refused || ! builder.open_.empty())
        return {};

    return std::move (builder.root);
}
} // namespace bounded_xml
