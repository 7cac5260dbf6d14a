// UTF-8 <-> UTF-16 conversion and path helpers as the program relies on them.
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <string>

using namespace win32;

namespace {

// Checks UTF-8 and UTF-16 conversion both ways, path cutting, the executable's own name and
// movable memory blocks. ToWide and ToUtf8 call the conversion twice: without a buffer it returns
// the length needed, then it fills a string of that size. They pass explicit lengths, so a NUL
// inside the text is kept and no terminator is counted. Other tests call the API directly to check
// buffer limits and error codes.
std::u16string ToWide(const std::string& bytes) {
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string out(static_cast<std::size_t>(n), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return out;
}

std::string ToUtf8(const std::u16string& wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::u16string wide;
};

class Utf8ToWide : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToWide, DecodesWithReplacementCharacters) {
    EXPECT_EQ(ToWide(GetParam().bytes), GetParam().wide);
}

// A sequence that starts well and breaks off gives one replacement, so E6 A3 before z counts once.
// Bytes that cannot belong together count singly: A0 may not follow ED, so ED, A0 and 80 give
// three. C0 and F5 can never start a sequence. The NUL case needs explicit lengths, as a plain
// literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToWide,
    testing::Values(Utf8Case{"Ascii", "Hello\r\n", u"Hello\r\n"},
                    Utf8Case{"LongAsciiRunsAroundOtherBytes",
                             "<Label text=\"\xE5\x9B\xBE\xE7\x89\x87\" name=\"a\xFF\"/>0123456789",
                             u"<Label text=\"图片\" name=\"a\uFFFD\"/>0123456789"},
                    Utf8Case{"Chinese", "\xE6\xA3\x80\xE6\xB5\x8B", u"检测"},
                    Utf8Case{"EmojiBecomesSurrogatePair", "\xF0\x9F\x98\x80", u"\U0001F600"},
                    Utf8Case{"LoneContinuationByte", "a\x80z", u"a\uFFFDz"},
                    Utf8Case{"TruncatedSequenceIsOneReplacement", "a\xE6\xA3z", u"a\uFFFDz"},
                    Utf8Case{"EncodedSurrogateIsRejected", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                    Utf8Case{"OverlongSlash", "\xC0\xAF", u"\uFFFD\uFFFD"},
                    Utf8Case{"BeyondUnicode", "\xF5\x80", u"\uFFFD\uFFFD"},
                    Utf8Case{"NulIsKept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WideToUtf8, EncodesAndReplacesUnpairedSurrogates) {
    EXPECT_EQ(ToUtf8(u"检测\r\n"), "\xE6\xA3\x80\xE6\xB5\x8B\r\n");
    EXPECT_EQ(ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    // Only the unpaired surrogate is replaced; the x after it survives.
    EXPECT_EQ(ToUtf8(std::u16string(1, u'\xD800') + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(ToUtf8(std::u16string(1, u'\xDC00')), "\xEF\xBF\xBD");
}

TEST(Utf8ToWideConversion, TooSmallABufferFailsEvenInAnAsciiRun) {
    char16_t buffer[10];
    // Ten characters into nine places give 0, not a partial count; exactly ten fit, with no
    // terminator added.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "0123456789", 10, buffer, 9), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "0123456789", 10, buffer, 10), 10);
    EXPECT_EQ(std::u16string_view(buffer, 10), u"0123456789");
}

TEST(WideToUtf8, EmptyTextAndSmallBufferFail) {
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"", 0, nullptr, 0, nullptr, nullptr), 0);
    char small[2];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"abc", 3, small, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // Minus one counts the terminating NUL.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"ab", -1, nullptr, 0, nullptr, nullptr), 3);
}

struct PathCase {
    std::u16string in;
    std::u16string out;
    BOOL removed;
};

TEST(PathRemoveFileSpec, CutsTheLastComponent) {
    // The slash of the root is kept, so /vellora becomes /, and / alone has nothing to cut and
    // reports FALSE. A trailing slash counts as an empty last component, and backslashes separate
    // as well.
    const PathCase cases[] = {
        {u"/opt/vellora/vellora", u"/opt/vellora", TRUE},
        {u"/vellora", u"/", TRUE},
        {u"/", u"/", FALSE},
        {u"vellora", u"", TRUE},
        {u"/opt/dir with space/", u"/opt/dir with space", TRUE},
        {u"C:\\Tools\\Vellora.exe", u"C:\\Tools", TRUE},
    };
    for (const auto& c : cases) {
        // The call shortens the text in place, so each case works on a copy with its own
        // terminator.
        std::u16string buffer = c.in;
        buffer.push_back(u'\0');
        EXPECT_EQ(PathRemoveFileSpecW(buffer.data()), c.removed);
        // Reads up to the first NUL, because the buffer keeps its old size after the cut.
        EXPECT_EQ(std::u16string(buffer.c_str()), c.out);
    }
}

TEST(ModuleFileName, IsTheRunningExecutableAndTruncatesToTheBuffer) {
    WCHAR path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(path[0], u'/');
    WCHAR small[4];
    // Three characters and the NUL fill the buffer; the result is then the buffer size, not the
    // length of the text.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 4u);
    EXPECT_EQ(small[3], u'\0');
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(GlobalMemory, StaleHandlesAreRefused) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 6);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 6u);
    auto* bytes = static_cast<std::uint8_t*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    // The block starts out zeroed although GMEM_ZEROINIT was not asked for.
    EXPECT_EQ(bytes[5], 0);
    // FALSE is the good result here: the last lock is gone.
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalLock(block), nullptr);
    // GlobalFree returns null on success and hands the handle back on failure.
    EXPECT_EQ(GlobalFree(block), block);
}

} // namespace
