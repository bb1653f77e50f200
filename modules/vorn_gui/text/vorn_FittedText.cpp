/*
 * Shortens text to fit a width by putting an ellipsis in the middle. shortenedInTheMiddle does
 * this for a single line of text. fittedMessage does it to the name between curly quotes in a
 * message, so that the message wraps to at most maxLines lines.
 */
namespace juce::vorn_gui
{
namespace
{
const String ellipsis = String::charToString ((juce_wchar) 0x2026);

/** The first `keep` characters of `text` around an ellipsis: a little more
    of the start than of the end. */
String keptAroundEllipsis (const String& text, int keep)
{
    // With keep 7, head is 4 and tail is 3: "abcdefghij" becomes "abcd…hij".
    const auto tail = keep / 2;
    const auto head = keep - tail;
    return text.substring (0, head).trimEnd() + ellipsis + text.substring (text.length() - tail).trimStart();
}
} // namespace

String shortenedInTheMiddle (const String& text, const Font& font, float width)
{
    if (font.getStringWidthFloat (text) <= width)
        return text;

    // Tries the longest shortening first and measures each one, so the first that fits keeps the
    // most text.
    for (auto keep = text.length() - 1; keep > 0; --keep)
        if (const auto shortened = keptAroundEllipsis (text, keep); font.getStringWidthFloat (shortened) <= width)
            return shortened;

    return ellipsis;
}

int linesNeeded (const String& text, const Font& font, float width)
{
    AttributedString attributed (text);
    attributed.setFont (font);
    attributed.setWordWrap (AttributedString::byWord);
    TextLayout layout;
    // Held to a width of at least 1 for the layout.
    layout.createLayout (attributed, jmax (1.0f, width));
    return layout.getNumLines();
}

String fittedMessage (const String& message, const Font& font, float width, int maxLines)
{
    const auto open = message.indexOfChar ((juce_wchar) 0x201c);
    const auto close = open >= 0 ? message.indexOfChar (open + 1, (juce_wchar) 0x201d) : -1;

    // A message without a closing quote after the opening one is returned as it is.
    if (close < 0 || linesNeeded (message, font, width) <= maxLines)
        return message;

    // before ends with the opening quote and after starts with the closing one, so both quote
    // marks survive.
    const auto before = message.substring (0, open + 1), name = message.substring (open + 1, close), after = message.substring (close);

    for (auto keep = name.length() - 1; keep > 0; --keep)
        if (const auto fitted = before + keptAroundEllipsis (name, keep) + after; linesNeeded (fitted, font, width) <= maxLines)
            return fitted;

    // When no shortened name fits, only the ellipsis stays, even if the message is still too long.
    return before + ellipsis + after;
}

} // namespace juce::vorn_gui
