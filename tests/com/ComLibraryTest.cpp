// Class identifiers as text, ProgIDs in the class registry, task memory and initialisation.
#include "ServerFixture.h"
#include "combaseapi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}
constexpr CLSID kSample = {
    0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
// The text form of kSample, to be changed together with it. The first three fields print as
// numbers; the eight bytes follow in order, with a dash after the second: 82 93, then A4 to F9.
constexpr char16_t kSampleText[] = u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

// For failure messages. It keeps the low byte of each unit, so U+0139 prints as '9'. The text must
// not be null, which callers check where null is possible.
std::string Narrow(const OLECHAR* text) {
    std::string out;
    for (; *text != u'\0'; ++text) {
        out += static_cast<char>(*text);
    }
    return out;
}

// 32 hex digits, 4 dashes, 2 braces and the terminator make 39. The buffer has one unit more,
// whose '#' shows that nothing is written past the size given.
TEST(GuidText, FormatsInUpperCaseWithBracesIn39Units) {
    OLECHAR text[40];
    std::fill(std::begin(text), std::end(text), u'#');
    ASSERT_EQ(StringFromGUID2(kSample, text, 39), 39);
    EXPECT_EQ(std::u16string(text), kSampleText);
    EXPECT_EQ(text[39], u'#');
}

// 38 units would hold the visible text but not its terminator. The result is 0 and no cut-off
// text.
TEST(GuidText, BufferBelow39UnitsGetsNothing) {
    OLECHAR text[38];
    std::fill(std::begin(text), std::end(text), u'#');
    EXPECT_EQ(StringFromGUID2(kSample, text, 38), 0);
    EXPECT_EQ(text[0], u'#');
}

TEST(GuidText, ParsesWhatItFormats) {
    // Every byte distinct, so a field read from the wrong place shows.
    const CLSID samples[] = {
        kSample, CLSID{}, {0xFFFFFFFF, 0xFFFF, 0xFFFF, {255, 255, 255, 255, 255, 255, 255, 255}}};
    for (const CLSID& sample : samples) {
        OLECHAR text[39];
        ASSERT_EQ(StringFromGUID2(sample, text, 39), 39);
        CLSID parsed{};
        ASSERT_EQ(CLSIDFromString(text, &parsed), S_OK) << Narrow(text);
        EXPECT_TRUE(parsed == sample) << Narrow(text);
    }
}

TEST(GuidText, ParseIsStrict) {
    struct Case {
        const char16_t* text;
        HRESULT result;
    };
    // Several bad rows keep the right length of 38, so a length check alone would let them
    // through. The moved dash needs a check of positions, and the '+' would pass a number reader
    // such as strtoul. U+0139 cut to eight bits is 0x39, the digit '9', so units must be compared
    // at full width.
    const Case cases[] = {
        {u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", S_OK},
        {u"{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", S_OK},
        {u"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", CO_E_CLASSSTRING},        // no braces
        {u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", CO_E_CLASSSTRING},       // no closing brace
        {u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}x", CO_E_CLASSSTRING},     // trailing text
        {u"{0A1B2C3D-4E5F-6071-8293A4B5C6D7E8F9-}", CO_E_CLASSSTRING},      // dash moved
        {u"{0A1B2C3G-4E5F-6071-8293-A4B5C6D7E8F9}", CO_E_CLASSSTRING},      // no hex digit
        {u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F\u0139}", CO_E_CLASSSTRING}, // wraps to '9'
        {u"{+A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", CO_E_CLASSSTRING},
        {u"", CO_E_CLASSSTRING},
        {nullptr, CO_E_CLASSSTRING},
    };
    for (const Case& c : cases) {
        // Starts as a nonzero identifier, so a failed parse has something to clear.
        CLSID parsed = kSample;
        EXPECT_EQ(CLSIDFromString(c.text, &parsed), c.result)
            << (c.text != nullptr ? Narrow(c.text) : "null");
        EXPECT_TRUE(parsed == (c.result == S_OK ? kSample : CLSID{}))
            << "a failed parse leaves zero";
    }
    EXPECT_EQ(CLSIDFromString(kSampleText, nullptr), E_INVALIDARG);
}

// The nested call returns S_FALSE, which is still a success and needs its own CoUninitialize. The
// S_OK of the third call shows that the two releases brought the count back to zero, and the last
// release leaves the thread as it was found.
TEST(ComLibrary, InitialisationCountsPerThread) {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

// Null for a size of 0 is not a lack of memory, so callers must not read it that way. Freeing null
// does nothing.
TEST(ComLibrary, TaskMemoryOfNoBytesIsNull) {
    EXPECT_EQ(CoTaskMemAlloc(0), nullptr);
    void* block = CoTaskMemAlloc(16);
    ASSERT_NE(block, nullptr);
    CoTaskMemFree(block);
    CoTaskMemFree(nullptr);
}

// These tests rely on the fixture's fresh prefix: two of them use the same identifier, and one
// needs it to be without a ProgID.
class ProgIds : public kovtest::ServerFixture {};

TEST_F(ProgIds, ProgIdOfARegisteredClassIsTaskMemory) {
    SetClassesString("CLSID\\{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}\\ProgID", nullptr,
                     "Sample.Thing.1");
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(kSample, &progId), S_OK);
    ASSERT_NE(progId, nullptr);
    EXPECT_EQ(std::u16string(progId), u"Sample.Thing.1");
    // The string belongs to the caller, who must give it back to the task allocator.
    CoTaskMemFree(progId);
}

TEST_F(ProgIds, ClassWithoutProgIdIsNotRegistered) {
    // A non-null value that is not used as a string; the failing call must replace it with null.
    LPOLESTR progId = reinterpret_cast<LPOLESTR>(this);
    EXPECT_EQ(ProgIDFromCLSID(kSample, &progId), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(progId, nullptr);
    // A class key without its ProgID key is no better.
    SetClassesString("CLSID\\{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", nullptr, "Sample");
    EXPECT_EQ(ProgIDFromCLSID(kSample, &progId), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(ProgIDFromCLSID(kSample, nullptr), E_INVALIDARG);
}

TEST_F(ProgIds, ClassOfAProgId) {
    SetClassesString("Sample.Thing.1\\CLSID", nullptr, "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    // Sample.Thing has no CLSID key of its own. Its CurVer value names Sample.Thing.1, and the
    // identifier is read from there.
    SetClassesString("Sample.Thing\\CurVer", nullptr, "Sample.Thing.1");
    // The two names point at each other and neither has a CLSID key, so an unlimited search would
    // not end.
    SetClassesString("Loop.A\\CurVer", nullptr, "Loop.B");
    SetClassesString("Loop.B\\CurVer", nullptr, "Loop.A");
    SetClassesString("Bad.Thing\\CLSID", nullptr, "not a class identifier");
    struct Case {
        const char16_t* progId;
        HRESULT result;
    };
    const Case cases[] = {
        {u"Sample.Thing.1", S_OK},
        {u"SAMPLE.THING.1", S_OK}, // the registry's names ignore case
        {u"Sample.Thing", S_OK},   // through CurVer
        {u"Sample.Other", CO_E_CLASSSTRING},
        {u"Loop.A", CO_E_CLASSSTRING}, // CurVer is followed one step only
        {u"Bad.Thing", CO_E_CLASSSTRING},
        {u"", CO_E_CLASSSTRING},
    };
    for (const Case& c : cases) {
        // Nonzero to begin with, so that both outcomes have to write it: the class on success,
        // zero on failure.
        CLSID clsid = {1, 2, 3, {4}};
        EXPECT_EQ(CLSIDFromProgID(c.progId, &clsid), c.result) << Narrow(c.progId);
        EXPECT_TRUE(clsid == (c.result == S_OK ? kSample : CLSID{})) << Narrow(c.progId);
    }
    CLSID clsid{};
    // A null name is a bad argument, unlike the empty name above, which is merely not found.
    // CLSIDFromString makes no such difference and answers CO_E_CLASSSTRING to both.
    EXPECT_EQ(CLSIDFromProgID(nullptr, &clsid), E_INVALIDARG);
}

} // namespace
