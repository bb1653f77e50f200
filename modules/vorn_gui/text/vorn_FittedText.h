#pragma once

namespace juce::vorn_gui
{

/** `text` as it fits in `width` pixels in `font`: whole when it fits,
    otherwise with its middle replaced by an ellipsis, so that its start
    and its end (a folder, a suffix) stay readable. */
String shortenedInTheMiddle (const String& text, const Font& font, float width);

/** How many lines `text` takes when wrapped at word boundaries to `width`
    pixels in `font`. */
int linesNeeded (const String& text, const Font& font, float width);

/** A message of the form "… “name” …" made to fit in `maxLines` lines of
    `width` pixels: the quoted name is shortened in its middle as far as
    needed, the rest of the message (the reason) never. A message without
    a quoted name, or one that fits, is returned as it is. */
String fittedMessage (const String& message, const Font& font, float width, int maxLines);

} // namespace juce::vorn_gui
