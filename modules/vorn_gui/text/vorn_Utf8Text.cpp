/*
 * Turns outside bytes into text. utf8Text cuts the bytes at the first NUL, has isWellFormedUtf8
 * check the rest against the UTF-8 rules, and only then converts them; quoted wraps a name in the
 * quote pair used by messages.
 */
namespace juce::vorn_gui
{

String quoted (const String& text)
{
    return String (CharPointer_UTF8 ("\xe2\x80\x9c")) + text + String (CharPointer_UTF8 ("\xe2\x80\x9d"));
}

bool isWellFormedUtf8 (const char* bytes, size_t size) noexcept
{
    const auto* p = reinterpret_cast<const uint8*> (bytes);
    const auto* end = p + size;

    while (p < end)
    {
        const auto lead = *p++;

        if (lead < 0x80)
            continue;

        // The lead byte gives the number of continuation bytes and the range
        // of the first one, which rules out longer encodings than needed,
        // surrogate halves and code points beyond U+10FFFF.
        int continuations = 0;
        // The first continuation byte must lie in low..high: for example 0xe0 0x80 0x80 is
        // refused, since 0x80 is below 0xa0.
        uint8 low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)
            continuations = 1;
        else if (lead == 0xe0)
        {
            continuations = 2;
            low = 0xa0;
        }
        else if (lead == 0xed)
        {
            continuations = 2;
            high = 0x9f;
        }
        else if (lead >= 0xe1 && lead <= 0xef)
            continuations = 2;
        else if (lead == 0xf0)
        {
            continuations = 3;
            low = 0x90;
        }
        else if (lead >= 0xf1 && lead <= 0xf3)
            continuations = 3;
        else if (lead == 0xf4)
        {
            continuations = 3;
            high = 0x8f;
        }
        else
            return false;

        // The length test comes first, so *p is read only when at least one byte is left.
        if (end - p < continuations || *p < low || *p > high)
            return false;

        for (int i = 0; i < continuations; ++i, ++p)
            if ((*p & 0xc0) != 0x80)
                return false;
    }

    return true;
}

std::optional<String> utf8Text (const char* bytes, int size)
{
    // Null or empty input gives an empty string, not the empty optional that marks malformed
    // bytes.
    if (bytes == nullptr || size <= 0)
        return String();

    // For example "ab\0cd" with size 5 gives length 2 and the text "ab".
    const auto length = (size_t) (std::find (bytes, bytes + size, '\0') - bytes);

    if (! isWellFormedUtf8 (bytes, length))
        return {};

    return String::fromUTF8 (bytes, (int) length);
}

} // namespace juce::vorn_gui
