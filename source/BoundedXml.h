#pragma once

#include <juce_core/juce_core.h>

/** Reads XML that comes from outside (host states, preset files, pack
    entries) with one streaming parser, built for untrusted input, that
    enforces the limits while it reads: no recursion, time linear in the
    size, nothing kept beyond the limits. Only the five predefined entities
    and numeric character references are expanded; a document type
    declaration, an entity of any other kind or a processing instruction
    is refused. The element tree is built from what the parser read, so no
    second reading can disagree with the check. */
namespace bounded_xml
{
struct Limits
{
    int maxNesting = 4;
    int maxElements = 256;
    int maxAttributesOfOneElement = 64;
    size_t maxBytes = 1 << 20;
};

/** The root element of a UTF-8 text of `numBytes` bytes (up to its first
    zero byte), or null when the text is no well-formed XML document or
    passes a limit. Character data is not kept. */
std::unique_ptr<juce::XmlElement> parse (const char* text, size_t numBytes, const Limits& limits);
} // namespace bounded_xml
