// Automation strings: the byte count before the text, the zero after it, and the null string.
#include "oleauto.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The count lies in the four bytes right before the text. The cast to char makes the subtraction
// count bytes instead of two-byte units.
std::uint32_t StoredByteCount(BSTR bstr) {
    std::uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<const char*>(bstr) - sizeof bytes, sizeof bytes);
    return bytes;
}

TEST(Bstr, KeepsTheTextWithItsByteCountBeforeAndAZeroAfter) {
    struct Case {
        const char* what;
        std::u16string text; // made with SysAllocStringLen from all its units
    };
    // The string with zeros inside needs its length of 4, or it would end at the first zero. The
    // surrogate pair is one character but counts as two units.
    const Case cases[] = {
        {"empty", u""},
        {"plain", u"DVDVideo"},
        {"accented and the code page's high controls", u"Caf\u00E9 \u20AC\u0081\u0178"},
        {"zeros inside", std::u16string(u"a\0b\0", 4)},
        {"a surrogate pair", u"\U0001F3AC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BSTR bstr = SysAllocStringLen(c.text.data(), static_cast<UINT>(c.text.size()));
        ASSERT_NE(bstr, nullptr);
        EXPECT_EQ(SysStringLen(bstr), c.text.size());
        // The prefix counts bytes and leaves out the final zero: DVDVideo has 8 units and stores
        // 16.
        EXPECT_EQ(StoredByteCount(bstr), 2 * c.text.size());
        EXPECT_EQ(std::u16string(bstr, SysStringLen(bstr)), c.text);
        EXPECT_EQ(bstr[c.text.size()], u'\0');
        SysFreeString(bstr);
    }
}

TEST(Bstr, SysAllocStringStopsAtTheFirstZero) {
    const char16_t text[] = u"ab\0cd";
    BSTR bstr = SysAllocString(text);
    ASSERT_NE(bstr, nullptr);
    EXPECT_EQ(SysStringLen(bstr), 2u);
    EXPECT_EQ(std::u16string(bstr), u"ab");
    SysFreeString(bstr);
}

TEST(Bstr, WithoutTextTheUnitsAreZero) {
    BSTR bstr = SysAllocStringLen(nullptr, 3);
    ASSERT_NE(bstr, nullptr);
    EXPECT_EQ(SysStringLen(bstr), 3u);
    // Reads four units, the three asked for and the terminator.
    EXPECT_EQ(std::u16string(bstr, 4), std::u16string(4, u'\0'));
    SysFreeString(bstr);
}

TEST(Bstr, TheNullStringIsEmptyAndNeedsNoFreeing) {
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

// Two bytes a unit: 0x80000000 units need 2^32 bytes, which would wrap to 0 in the 32-bit count,
// so the result must be null instead of a tiny block.
TEST(Bstr, ALengthTheByteCountCannotHoldGivesNoString) {
    EXPECT_EQ(SysAllocStringLen(nullptr, 0x80000000u), nullptr);
    EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFFFu), nullptr);
}

} // namespace
