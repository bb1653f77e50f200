/*
 * Scans the XML bytes once, from one '<' to the next. It skips comments, CDATA, processing
 * instructions and declarations whole and lowers the depth at closing tags. For each opening tag
 * it raises the depth and counts the "=" signs outside quotes; the three running maxima make the
 * XmlShape.
 */
namespace juce::vorn_gui
{
namespace
{
/** The position just past `terminator` from `from` on, or the end. */
size_t skipPast (const std::string_view text, size_t from, const std::string_view terminator)
{
    // A missing terminator gives the end of the text, which ends the caller's loop.
    const auto found = text.find (terminator, from);
    return found == std::string_view::npos ? text.size() : found + terminator.size();
}
} // namespace

XmlShape XmlShape::of (const String& xml)
{
    const std::string_view text (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    XmlShape shape;
    int depth = 0;

    for (size_t i = text.find ('<'); i < text.size(); i = text.find ('<', i))
    {
        const auto rest = text.substr (i);

        // The longer prefixes are tested before "<!", so a comment or CDATA section ends at its
        // own terminator and not at its first ">".
        if (rest.rfind ("<!--", 0) == 0)
            i = skipPast (text, i, "-->");
        else if (rest.rfind ("<![CDATA[", 0) == 0)
            i = skipPast (text, i, "]]>");
        else if (rest.rfind ("<?", 0) == 0)
            i = skipPast (text, i, "?>");
        else if (rest.rfind ("<!", 0) == 0 || rest.rfind ("</", 0) == 0)
        {
            depth -= rest.rfind ("</", 0) == 0 ? 1 : 0;
            i = skipPast (text, i, ">");
        }
        else
        {
            // An opening tag: its attributes are its "=" signs outside quotes.
            ++shape.elements;
            shape.deepestNesting = jmax (shape.deepestNesting, ++depth);
            int attributes = 0;
            char quote = 0;
            auto j = i + 1;

            for (; j < text.size(); ++j)
            {
                const auto c = text[j];

                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '=')
                    ++attributes;
                else if (c == '>')
                    break;
            }

            // A self-closing tag undoes its own depth step. For example <a x="1=2"/> leaves the
            // depth unchanged and counts one attribute, since the "=" inside the quotes is
            // skipped.
            if (j < text.size() && text[j - 1] == '/')
                --depth;

            shape.mostAttributes = jmax (shape.mostAttributes, attributes);
            i = j + 1;
        }
    }

    return shape;
}

} // namespace juce::vorn_gui
