#pragma once

namespace juce::vorn_gui
{

/** The text between typographic double quotes, as messages to the user
    name files and presets: “Mine”. */
String quoted (const String& text);

/** Whether `size` bytes are well-formed UTF-8: every character in its
    shortest encoding, no surrogate halves, nothing beyond U+10FFFF. */
bool isWellFormedUtf8 (const char* bytes, size_t size) noexcept;

/** The `size` bytes at `bytes` as text: everything before the first NUL
    byte, if there is one, read as UTF-8; nothing when those bytes are not
    well-formed UTF-8.

    The framework's own check passes characters in longer encodings than
    they need, and its strings then write such a character in fewer bytes
    than they copy (a heap overflow in `trimStart`, for one); and its own
    conversion copies everything behind a NUL into the string as well. So
    text from outside comes in through here. */
std::optional<String> utf8Text (const char* bytes, int size);

} // namespace juce::vorn_gui
