#include <vorn_gui/vorn_gui.h>
#include <gtest/gtest.h>

#include <string>

namespace
{
struct TextCase
{
    const char* name;
    std::string bytes;
    bool accepted;
    const char* text; // what is read, when accepted
};

class Utf8Texts : public testing::TestWithParam<TextCase>
{};

/** Text from outside (state blocks, the factory table) is read only when
    it is well-formed; the framework's strings overflow their memory on
    characters in needlessly long encodings (found by fuzzing). */
TEST_P (Utf8Texts, AreReadOnlyWhenWellFormedAndEndAtAZeroByte)
{
    const auto& p = GetParam();
    const auto text = juce::vorn_gui::utf8Text (p.bytes.data(), (int) p.bytes.size());

    ASSERT_EQ (text.has_value(), p.accepted);

    if (p.accepted)
    {
        EXPECT_EQ (text->toStdString(), std::string (p.text));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, Utf8Texts, testing::Values (
    TextCase { "Empty", "", true, "" },
    TextCase { "Plain", "Tone\t40", true, "Tone\t40" },
    TextCase { "TwoThreeAndFourByteCharacters", "\xc2\xb5s \xe2\x82\xac \xf0\x9f\x8e\xb5", true, "\xc2\xb5s \xe2\x82\xac \xf0\x9f\x8e\xb5" },
    TextCase { "EndsAtTheFirstZeroByte", std::string ("ab\0\xff\xfe\xe0\x9e\x8c", 8), true, "ab" },
    TextCase { "OverlongTwoBytes", "a\xc0\xaf", false, "" },
    TextCase { "OverlongThreeBytes", "om\xe0\x9e\x8c", false, "" },
    TextCase { "OverlongFourBytes", "\xf0\x8f\xbf\xbf", false, "" },
    TextCase { "SurrogateHalf", "\xed\xa0\x80", false, "" },
    TextCase { "BeyondTheLastCodePoint", "\xf4\x90\x80\x80", false, "" },
    TextCase { "CutOffAtTheEnd", "ok\xe2\x82", false, "" },
    TextCase { "LoneContinuationByte", "\x80", false, "" },
    TextCase { "BadContinuationByte", "\xe2\x28\xa1", false, "" },
    TextCase { "ByteThatNeverStandsInUtf8", "\xff", false, "" }),
    [] (const testing::TestParamInfo<TextCase>& testCase) { return std::string (testCase.param.name); });
// clang-format on
} // namespace
