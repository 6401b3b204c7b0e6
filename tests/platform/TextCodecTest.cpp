/*
 * Round-trips text between UTF-8 and wide strings through every codec helper. That includes those
 * whose names mention ANSI, OEM or BSTR, which the cases expect to read and write UTF-8 all the
 * same. A second table feeds malformed UTF-8 to Utf8ToWide and expects U+FFFD in its place. The
 * last tests cover surrogate and out-of-range wide values, buffers one element too small, and null
 * inputs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <string>

#include "TextCodec.h"

namespace {

struct TextCase {
    const char* name;
    const char* utf8;
    const wchar_t* wide;
};

class TextRoundTripTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextRoundTripTest, SurvivesEveryHelper)
{
    const TextCase& c = GetParam();
    const std::string utf8 = c.utf8;
    const std::wstring wide = c.wide;

    EXPECT_EQ(Utf8ToWide(utf8), wide);
    EXPECT_EQ(WideToUtf8(wide), utf8);

    // out starts non-empty, so the check shows WideToUtf8String replaces the contents rather than
    // appending to them.
    std::string out = "stale";
    WideToUtf8String(c.wide, &out);
    EXPECT_EQ(out, utf8);

    // The Alloc helpers return buffers that the caller releases with free. The wide result is fed
    // back to be turned into narrow text again.
    wchar_t* allocatedWide = nullptr;
    AnsiToWideAlloc(c.utf8, &allocatedWide);
    ASSERT_NE(allocatedWide, nullptr);
    EXPECT_EQ(std::wstring(allocatedWide), wide);
    char* allocatedNarrow = nullptr;
    WideToAnsiAlloc(allocatedWide, &allocatedNarrow);
    ASSERT_NE(allocatedNarrow, nullptr);
    EXPECT_EQ(std::string(allocatedNarrow), utf8);
    free(allocatedNarrow);
    free(allocatedWide);

    // The buffers are filled with '#' and sized to exactly the text plus its terminator; 1 means
    // the helper succeeded at that size.
    std::wstring wideBuffer(wide.size() + 1, L'#');
    EXPECT_EQ(AnsiToWideBuffer(c.utf8, &wideBuffer[0], static_cast<unsigned>(wide.size() + 1)), 1);
    EXPECT_EQ(std::wstring(wideBuffer.c_str()), wide);

    std::string narrowBuffer(utf8.size() + 1, '#');
    EXPECT_EQ(WideToOemBuffer(c.wide, &narrowBuffer[0], static_cast<unsigned>(utf8.size() + 1)), 1);
    EXPECT_EQ(std::string(narrowBuffer.c_str()), utf8);

    EXPECT_EQ(AnsiToBstr(c.utf8), utf8);
}

// Empty checks that zero-length text stays zero-length through every helper, the allocating ones
// included. FourByteCharacter expects a character above U+FFFF to become a single wchar_t, as with
// Linux's 32-bit wchar_t.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextRoundTripTest,
    ::testing::Values(TextCase{"Ascii", "taskkill /IM PurgewellGGA.exe", L"taskkill /IM PurgewellGGA.exe"},
                      TextCase{"Chinese", "提示", L"\u63D0\u793A"},
                      TextCase{"ChineseAndAscii", "错误: 基准站 BJ01 离线", L"\u9519\u8BEF: \u57FA\u51C6\u7AD9 BJ01 \u79BB\u7EBF"},
                      TextCase{"TwoByteLatin", "Zürich", L"Z\u00FCrich"},
                      TextCase{"FourByteCharacter", "站\xF0\x9F\x9B\xB0", L"\u7AD9\U0001F6F0"},
                      TextCase{"Empty", "", L""}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

struct InvalidCase {
    const char* name;
    const char* utf8;
    const wchar_t* wide;
};

class InvalidUtf8Test : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidUtf8Test, BecomesReplacementCharacters)
{
    EXPECT_EQ(Utf8ToWide(GetParam().utf8), std::wstring(GetParam().wide));
}

// As the rows show, a sequence cut short yields a single U+FFFD, whether it sits at the end or
// before an ASCII byte. The overlong, surrogate and above-range forms yield one U+FFFD per byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, InvalidUtf8Test,
    ::testing::Values(InvalidCase{"LoneContinuation", "a\x80z", L"a\uFFFDz"},
                      InvalidCase{"CutSequenceAtEnd", "\xE6\x8F", L"\uFFFD"},
                      InvalidCase{"CutSequenceBeforeAscii", "\xE6\x8Fz", L"\uFFFDz"},
                      InvalidCase{"OverlongSlash", "\xC0\xAF", L"\uFFFD\uFFFD"},
                      InvalidCase{"EncodedSurrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
                      InvalidCase{"AboveUnicode", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      InvalidCase{"GbkIsNotUtf8", "\xCC\xE1\xCA\xBE", L"\uFFFD\uFFFD\u02BE"}),
    [](const ::testing::TestParamInfo<InvalidCase>& info) { return info.param.name; });

TEST(WideToUtf8Test, SurrogatesAndOutOfRangeValues)
{
    const wchar_t pair[] = {0xD83D, 0xDEF0, 0};
    EXPECT_EQ(WideToUtf8(pair), "\xF0\x9F\x9B\xB0") << "a UTF-16 pair is one character";
    // A lone surrogate becomes U+FFFD, written as its three-byte UTF-8 form, and the letters
    // around it are kept.
    const wchar_t lone[] = {L'a', 0xDC00, L'b', 0};
    EXPECT_EQ(WideToUtf8(lone), "a\xEF\xBF\xBD" "b");
    // A value past U+10FFFF cannot be encoded and also becomes U+FFFD.
    const wchar_t tooBig[] = {static_cast<wchar_t>(0x110000), 0};
    EXPECT_EQ(WideToUtf8(tooBig), "\xEF\xBF\xBD");
}

TEST(TextCodecTest, ShortBuffersAndNullInputsWriteNothing)
{
    wchar_t wide[3] = {L'#', L'#', L'#'};
    EXPECT_EQ(AnsiToWideBuffer("提示", wide, 2), 0) << "two characters and the terminator need 3";
    // A refused call leaves the buffer untouched, not half-written.
    EXPECT_EQ(wide[0], L'#');
    EXPECT_EQ(AnsiToWideBuffer("提示", wide, 3), 1);

    char narrow[7] = "######";
    EXPECT_EQ(WideToOemBuffer(L"\u63D0\u793A", narrow, 6), 0) << "six bytes and the terminator need 7";
    EXPECT_EQ(narrow[0], '#');
    EXPECT_EQ(WideToOemBuffer(L"\u63D0\u793A", narrow, 7), 1);
    EXPECT_STREQ(narrow, "提示");

    std::string unchanged = "keep";
    WideToUtf8String(nullptr, &unchanged);
    EXPECT_EQ(unchanged, "keep");
    // wideOut starts as a non-null dummy pointer that is never dereferenced. The check shows that
    // a null input sets the output to nullptr rather than leaving it as it was.
    wchar_t* wideOut = reinterpret_cast<wchar_t*>(&unchanged);
    AnsiToWideAlloc(nullptr, &wideOut);
    EXPECT_EQ(wideOut, nullptr);
    char* narrowOut = narrow;
    WideToAnsiAlloc(nullptr, &narrowOut);
    EXPECT_EQ(narrowOut, nullptr);
    // Null sources return 0 even when the buffer has room.
    EXPECT_EQ(AnsiToWideBuffer(nullptr, wide, 3), 0);
    EXPECT_EQ(WideToOemBuffer(nullptr, narrow, 7), 0);
    // Null and empty input both give an empty string.
    EXPECT_EQ(AnsiToBstr(nullptr), "");
    EXPECT_EQ(AnsiToBstr(""), "");
}

}  // namespace
