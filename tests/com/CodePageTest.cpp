// The code page conversions: every byte of Windows-1252 to its own UTF-16 unit and back, the
// Windows rules for lengths, sizes and errors.
#include "winbase.h"
#include "winnls.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The result is sized at one unit per byte, which holds because Windows-1252 is a single-byte code
// page, and the returned count is checked against that. Give it at least one byte: a source length
// of 0 is an error that also returns 0, which the check here would take for success.
std::u16string ToWide(const std::string& text) {
    std::u16string units(text.size(), u'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                      units.data(), static_cast<int>(units.size()));
    EXPECT_EQ(n, static_cast<int>(text.size()));
    return units;
}

// Both results of one conversion, so that a test can compare the bytes and the flag without
// converting twice.
struct Narrowed {
    std::string text;
    BOOL usedDefault;
};

// The source length is passed explicitly, so no terminator is needed or returned. Results of up to
// 64 bytes fit; a longer one makes the call fail, and the caller sees empty text.
Narrowed ToNarrow(const std::u16string& units) {
    char buffer[64];
    BOOL usedDefault = 2; // neither TRUE nor FALSE, to see it is set
    const int n = WideCharToMultiByte(CP_ACP, 0, units.data(), static_cast<int>(units.size()),
                                      buffer, sizeof buffer, nullptr, &usedDefault);
    // A failed call returns 0 and becomes an empty string, which then misses the text a test
    // expects. The guard also keeps a negative count from turning into a huge size_t.
    return {std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), usedDefault};
}

// If two bytes shared a unit, one of them could not come back. Byte 0 is among the 256, so both
// directions need explicit lengths: with -1 the conversion would end at the first byte.
TEST(CodePage, EveryByteHasItsOwnUnitAndComesBack) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    const std::u16string units = ToWide(all);
    std::string whole(256, '\0');
    BOOL usedDefault = TRUE;
    // Called directly instead of through ToNarrow, whose 64-byte buffer cannot take 256 bytes. The
    // flag starts as TRUE, so the call itself must clear it.
    ASSERT_EQ(
        WideCharToMultiByte(CP_ACP, 0, units.data(), 256, whole.data(), 256, nullptr, &usedDefault),
        256);
    EXPECT_EQ(whole, all);
    EXPECT_FALSE(usedDefault);
}

// The round trip would also pass with the units swapped among the bytes. These pairs pin the
// actual values, in both directions.
TEST(CodePage, BytesBecomeTheirUnicodeCharacters) {
    struct Case {
        unsigned char byte;
        char16_t unit;
    };
    // Between 0x80 and 0x9F the code page departs from Latin-1: 0x80 is U+20AC, for instance. 0x81
    // and 0x8D have no character there and keep their own number as a control. From 0xA0 on, the
    // unit equals the byte, as 0xE9 gives U+00E9.
    const Case cases[] = {
        {0x41, u'A'},      {0x80, u'\u20AC'}, {0x81, u'\u0081'}, {0x8A, u'\u0160'},
        {0x8D, u'\u008D'}, {0x9C, u'\u0153'}, {0x9F, u'\u0178'}, {0xA0, u'\u00A0'},
        {0xE9, u'\u00E9'}, {0xFF, u'\u00FF'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(ToWide(std::string(1, static_cast<char>(c.byte))), std::u16string(1, c.unit));
        EXPECT_EQ(ToNarrow(std::u16string(1, c.unit)).text,
                  std::string(1, static_cast<char>(c.byte)));
    }
}

TEST(CodePage, CharactersTheCodePageLacksBecomeQuestionMarks) {
    struct Case {
        const char* what;
        std::u16string units;
        std::string text;
        BOOL usedDefault;
    };
    const Case cases[] = {
        {"a question mark of its own", u"why?", "why?", FALSE},
        {"a CJK character", u"a\u4E2Db", "a?b", TRUE},
        {"a surrogate pair is one character", u"\U0001F3ACx", "?x", TRUE},
        {"a lone high surrogate", std::u16string(1, u'\xD800') + u"x", "?x", TRUE},
        {"a lone low surrogate", u"x" + std::u16string(1, u'\xDC00'), "x?", TRUE},
        {"both kinds of question marks", u"?\u4E2D", "??", TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Narrowed out = ToNarrow(c.units);
        EXPECT_EQ(out.text, c.text);
        // Compared as numbers, so the 2 that ToNarrow starts with fails either expectation if the
        // call leaves the flag alone.
        EXPECT_EQ(out.usedDefault, c.usedDefault);
    }
}

TEST(CodePage, MinusOneConvertsUpToTheNulWithIt) {
    char16_t units[8];
    // Four bytes and the terminator make five units; the returned count includes the NUL.
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "Caf\xE9", -1, units, 8), 5);
    // Both strings are built with a length of 5. Built from the pointer alone they would end
    // before the NUL, and its conversion would go unchecked.
    EXPECT_EQ(std::u16string(units, 5), std::u16string(u"Caf\u00E9\0", 5));
    char text[8];
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u20AC1", -1, text, 8, nullptr, nullptr), 3);
    // The literal is split because a \x escape takes in every hex digit after it: "\x801" would be
    // one escape, not two bytes.
    EXPECT_EQ(std::string(text, 3), std::string("\x80"
                                                "1\0",
                                                3));
    // The code page may also be named itself.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "ab", -1, units, 8), 3);
}

TEST(CodePage, ASizeOfZeroAsksForTheLengthAndWritesNothing) {
    char16_t units[4] = {u'#', u'#', u'#', u'#'};
    // A size of 0 makes this a query even though a buffer is given. The answer is 3 + 1 for the
    // terminator, while the explicit length of 2 below counts no terminator.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, units, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 2, nullptr, 0), 2);
    EXPECT_EQ(units[0], u'#');
    char text[4] = {'#', '#', '#', '#'};
    // The length is in bytes of output, not units of input: five units with the NUL become '?',
    // 'a', 'b' and NUL, which is 4.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\U0001F3ACab", -1, text, 0, nullptr, nullptr), 4);
    EXPECT_EQ(text[0], '#');
}

TEST(CodePage, ABufferTooSmallFailsAndStaysUntouched) {
    char16_t units[2] = {u'#', u'#'};
    // Cleared first, so that a code left by an earlier call cannot satisfy the check below.
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, units, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(units[0], u'#');
    char text[2] = {'#', '#'};
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", 3, text, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(text[0], '#');
}

TEST(CodePage, BadArgumentsFailWithInvalidParameter) {
    char16_t units[8];
    char text[8];
    struct Case {
        const char* what;
        UINT codePage;
        bool nullSource;
        int sourceLength;
        bool nullTarget;
        int targetSize;
    };
    // Each row spoils one argument and keeps the others valid, so a failure can be put down to
    // that argument. A null target is an error here because its size is 8; with a size of 0 it is
    // the length query.
    const Case cases[] = {
        {"UTF-8 is not offered", 65001, false, -1, false, 8},
        {"nor the OEM code page", 437, false, -1, false, 8},
        {"no source", CP_ACP, true, -1, false, 8},
        {"a source length of 0", CP_ACP, false, 0, false, 8},
        {"a source length below -1", CP_ACP, false, -2, false, 8},
        {"a size without a buffer", CP_ACP, false, -1, true, 8},
        {"a negative size", CP_ACP, false, -1, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(c.codePage, 0, c.nullSource ? nullptr : "ab", c.sourceLength,
                                      c.nullTarget ? nullptr : units, c.targetSize),
                  0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        SetLastError(0);
        EXPECT_EQ(WideCharToMultiByte(c.codePage, 0, c.nullSource ? nullptr : u"ab", c.sourceLength,
                                      c.nullTarget ? nullptr : text, c.targetSize, nullptr,
                                      nullptr),
                  0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u4E2D", -1, text, 8, "*", nullptr), 0)
        << "only the code page's own default character is offered";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
