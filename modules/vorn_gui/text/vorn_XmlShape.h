#pragma once

namespace juce::vorn_gui
{

/** The shape of an XML text, counted in one pass over its characters
    without building anything: how deep its elements nest, how many there
    are, and the most attributes one of them carries. Lets a reader refuse a
    document from outside whose shape its own documents never have before a
    parser (recursive, and slower than linear in depth and width) sees it. */
struct XmlShape
{
    int deepestNesting = 0;
    int elements = 0;
    int mostAttributes = 0;

    /** Counts the text's shape. Declarations, processing instructions,
        comments and CDATA sections count as no element; quoted attribute
        values may hold any character. */
    static XmlShape of (const String& text);
};

} // namespace juce::vorn_gui
