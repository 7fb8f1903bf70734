/*
 * Checks INI lookup on two levels: the parser on text in memory, and GetPrivateProfileStringA on
 * files reached by DOS path. A table of small texts pins the parsing rules one by one, and the
 * tests after it cover listing, buffer limits, defaults and the choice of file. Random bytes go
 * through both levels from fixed seeds, so a failure repeats with the same input. The file tests
 * share a buffer that is refilled before each call, which makes untouched bytes visible.
 */
#include "platform/files/IniFile.h"
#include "direct.h"
#include "support/SpecialFiles.h"
#include "support/TempPrefix.h"
#include "winbase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// One parser case. The text is a std::string because some cases contain NUL bytes. In expected,
// nullopt means that the key was not found, while an empty string means that it was found without
// a value. The name becomes part of the test's name, so it must be unique and made of letters and
// digits.
struct LookupCase {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

class IniRules : public ::testing::TestWithParam<LookupCase> {};

TEST_P(IniRules, FindsWhatWindowsFinds) {
    const LookupCase& c = GetParam();
    EXPECT_EQ(kov::IniFile(c.text).Value(c.section, c.key), c.expected);
}

using namespace std::string_literals;

// ASCII and Latin-1 text as UTF-16 with its byte order mark.
std::string Utf16(std::string_view latin1, bool bigEndian) {
    // The byte order mark is FE FF for big endian and FF FE for little endian.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : latin1) {
        // A Latin-1 byte equals its code point, so the upper half of each unit is 0: E9 is written
        // as E9 00 in little endian and as 00 E9 in big endian.
        const char units[2] = {c, '\0'};
        bytes += bigEndian ? units[1] : units[0];
        bytes += bigEndian ? units[0] : units[1];
    }
    return bytes;
}

// Literals with NUL bytes need the s suffix, since a plain literal would end at the first NUL.
// Wide text is recognised by its byte order mark only; without one the same bytes are parsed
// singly and the key is not found. A character with no place in the code page, 043A here, becomes
// a question mark. With duplicate sections only the first is searched, even if the key stands in
// the later one.
const LookupCase kLookupCases[] = {
    {"Plain", "[Marrowdeck]\nid=X7Q\n", "Marrowdeck", "id", "X7Q"},
    {"SectionCaseIgnored", "[MARROWDECK]\nid=X7Q\n", "marrowdeck", "id", "X7Q"},
    {"KeyCaseIgnored", "[s]\nID=X7Q\n", "s", "Id", "X7Q"},
    {"CodePageCaseIgnored", "[\xC9T\xC9]\ncl\xC9=1\n", "\xE9t\xE9", "CL\xE9", "1"},
    {"BlanksAroundSectionName", "  [  s  ]  \nid=1\n", "s", "id", "1"},
    {"BlanksAroundCallersNames", "[s]\nid=1\n", "  s ", "\tid ", "1"},
    {"BlanksAroundKey", "[s]\n \t id \t = 1\n", "s", "id", "1"},
    {"ValueTrimmed", "[s]\nid=  a b  \t\n", "s", "id", "a b"},
    {"DoubleQuotesStripped", "[s]\nid=\" a b \"\n", "s", "id", " a b "},
    {"SingleQuotesStripped", "[s]\nid='x'\n", "s", "id", "x"},
    {"UnmatchedQuotesKept", "[s]\nid=\"x'\n", "s", "id", "\"x'"},
    {"LoneQuoteKept", "[s]\nid=\"\n", "s", "id", "\""},
    {"InnerQuotesKept", "[s]\nid=a\"b\"\n", "s", "id", "a\"b\""},
    {"EqualsInValue", "[s]\nurl=a=b=c\n", "s", "url", "a=b=c"},
    {"EmptyValue", "[s]\nid=\n", "s", "id", ""},
    {"LineWithoutEquals", "[s]\nflag\n", "s", "flag", ""},
    {"CrLfLines", "[s]\r\nid=X7Q\r\nother=1\r\n", "s", "id", "X7Q"},
    {"CrOnlyLines", "[s]\rid=X7Q\r", "s", "id", "X7Q"},
    {"NoFinalNewline", "[s]\nid=X7Q", "s", "id", "X7Q"},
    {"ByteOrderMarkSkipped", "\xEF\xBB\xBF[s]\nid=1\n", "s", "id", "1"},
    {"Utf16LittleEndian", Utf16("[s]\r\nid=caf\xE9\r\n", false), "s", "id", "caf\xE9"},
    {"Utf16BigEndian", Utf16("[s]\nid=X7Q\n", true), "s", "id", "X7Q"},
    {"Utf16OutsideTheCodePage", "\xFF\xFE[\0s\0]\0\n\0i\0d\0=\0\x3A\x04\n\0"s, "s", "id", "?"},
    {"Utf16WithoutByteOrderMarkIsBytes", "[\0s\0]\0\n\0i\0d\0=\0x\0"s, "s", "id", std::nullopt},
    {"CommentLine", "[s]\n;id=commented\nid=real\n", "s", "id", "real"},
    {"IndentedComment", "[s]\n  ;id=commented\n", "s", "id", std::nullopt},
    {"SemicolonInValueKept", "[s]\nid=a;b\n", "s", "id", "a;b"},
    {"FirstKeyWins", "[s]\nid=first\nID=second\n", "s", "id", "first"},
    {"FirstSectionWins", "[s]\nid=first\n[S]\nid=second\n", "s", "id", "first"},
    {"KeyOnlyInLaterDuplicateSection", "[s]\na=1\n[s]\nid=2\n", "s", "id", std::nullopt},
    {"KeyInOtherSection", "[a]\nid=1\n[b]\nx=2\n", "b", "id", std::nullopt},
    {"MissingSection", "[a]\nid=1\n", "b", "id", std::nullopt},
    {"MissingKey", "[a]\nid=1\n", "a", "other", std::nullopt},
    {"KeysBeforeAnySection", "id=1\n[a]\n", "", "id", "1"},
    {"KeysBeforeSectionNotInNamedOne", "id=1\n[a]\n", "a", "id", std::nullopt},
    {"HeaderWithoutBracketIgnored", "[a]\n[b\nid=1\n", "a", "id", "1"},
    {"TextAfterHeaderIgnored", "[a] trailing\nid=1\n", "a", "id", "1"},
    {"ValueStopsAtNul", "[s]\nid=ab\0cd\n"s, "s", "id", "ab"},
    {"EmptyText", "", "s", "id", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniRules, ::testing::ValuesIn(kLookupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniFile, ListsSectionsAndKeysOnceInFileOrder) {
    // "B" repeats "b" and "ONE" repeats "One", so the first spelling is kept and the repeat is
    // dropped. The key c stands only in the repeated section and is therefore not listed. The key
    // before any header adds no section name.
    const kov::IniFile ini("top=1\n[One]\nb=1\na=2\nB=3\n[two]\n[ONE]\nc=4\n");
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"One", "two"}));
    EXPECT_EQ(ini.KeyNames("one"), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(ini.KeyNames("missing").empty());
}

TEST(IniFile, SurvivesRandomBytes) {
    std::mt19937 random(12345);
    for (int round = 0; round < 200; ++round) {
        std::string text(static_cast<std::size_t>(random() % 4096), '\0');
        for (char& c : text) {
            // Mostly the bytes that mean something to the parser.
            const char meaningful[] = "[]=;\"' \t\r\n\0abc";
            // About half of the bytes come from the array. Subtracting 1 leaves out the literal's
            // own terminator, but the NUL written inside it stays in the choice.
            c = random() % 2 ? meaningful[random() % (sizeof(meaningful) - 1)]
                             : static_cast<char>(random());
        }
        const kov::IniFile ini(text);
        // Whatever the parser lists it must also find, so listing and lookup have to agree on
        // duplicates, blanks and case even for nonsense input.
        for (const std::string& section : ini.SectionNames()) {
            for (const std::string& key : ini.KeyNames(section)) {
                EXPECT_TRUE(ini.Value(section, key).has_value());
            }
        }
    }
}

class ProfileString : public ::testing::Test {
protected:
    void SetUp() override {
        // The letter is mapped before the disc folder is written. The id line has blanks around
        // its value, so the expected length of 3 also shows that they are trimmed.
        ASSERT_TRUE(kov::MapDrive('e', tmp.Scratch() + "/disc"));
        kovtest::TempPrefix::WriteFile(tmp.Scratch() + "/disc/disc.id",
                                       "[Marrowdeck]\r\nid = X7Q \r\nlong=0123456789\r\n");
    }

    DWORD Get(const char* section, const char* key, const char* def, DWORD size,
              const char* file = "e:\\disc.id") {
        // The fill shows how far a call wrote. The size passed on must not exceed the 64 bytes of
        // the buffer, as it is handed over unchecked.
        std::memset(buffer, '#', sizeof(buffer));
        return GetPrivateProfileStringA(section, key, def, buffer, size, file);
    }

    kovtest::TempPrefix tmp;
    char buffer[64];
};

TEST_F(ProfileString, CopiesTheValueAndReturnsItsLength) {
    EXPECT_EQ(Get("marrowdeck", "ID", "", 22), 3u);
    EXPECT_STREQ(buffer, "X7Q");
}

TEST_F(ProfileString, CutsToTheBuffer) {
    // A size of 5 leaves room for four characters and the NUL, so the ten digits are cut to "0123"
    // and the return value is 4. A size of 1 holds the NUL alone and returns 0.
    EXPECT_EQ(Get("Marrowdeck", "long", "", 5), 4u);
    EXPECT_STREQ(buffer, "0123");
    EXPECT_EQ(buffer[5], '#') << "nothing is written past the buffer";
    EXPECT_EQ(Get("Marrowdeck", "long", "", 1), 0u);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ProfileString, GivesTheDefaultForWhatIsMissing) {
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        const char* file;
        const char* expected;
    };
    // A missing key, section, file or drive all lead to the default. Trailing blanks of the
    // default are cut but leading ones stay, and a null default acts as an empty string.
    const Case cases[] = {
        {"Marrowdeck", "missing", "fallback", "e:\\disc.id", "fallback"},
        {"Other", "id", "fallback", "e:\\disc.id", "fallback"},
        {"Marrowdeck", "id", "fallback", "e:\\none.id", "fallback"},
        {"Marrowdeck", "id", "fallback", "q:\\disc.id", "fallback"},
        {"Marrowdeck", "missing", "trailing  \t", "e:\\disc.id", "trailing"},
        {"Marrowdeck", "missing", "  leading", "e:\\disc.id", "  leading"},
        {"Marrowdeck", "missing", nullptr, "e:\\disc.id", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " in " + c.file);
        EXPECT_EQ(Get(c.section, c.key, c.def, sizeof(buffer), c.file), std::strlen(c.expected));
        EXPECT_STREQ(buffer, c.expected);
    }
    // The default is cut like a value: a size of 4 leaves "fal" and returns 3.
    EXPECT_EQ(Get("Marrowdeck", "missing", "fallback", 4), 3u);
    EXPECT_STREQ(buffer, "fal");
}

TEST_F(ProfileString, ABareNameLiesInTheWindowsDirectory) {
    kovtest::TempPrefix::WriteFile(tmp.Prefix() + "/drive_c/windows/kovoem.ini",
                                   "[oem]\nmfgid=ACME\n");
    EXPECT_EQ(Get("OEM", "mfgid", "", sizeof(buffer), "kovoem.ini"), 4u);
    EXPECT_STREQ(buffer, "ACME");
}

TEST_F(ProfileString, ListsKeysAndSections) {
    kovtest::TempPrefix::WriteFile(tmp.Scratch() + "/disc/list.ini", "[a]\nx=1\ny=2\n[b]\n");
    // With a null key the call lists the key names, each ended by a NUL, with one more NUL after
    // the last. For x and y that is five bytes, and the returned 4 leaves out the final NUL. A
    // null section lists the section names in the same form.
    EXPECT_EQ(Get("a", nullptr, "", sizeof(buffer), "e:\\list.ini"), 4u);
    EXPECT_EQ(std::memcmp(buffer, "x\0y\0\0", 5), 0);
    EXPECT_EQ(Get(nullptr, nullptr, "", sizeof(buffer), "e:\\list.ini"), 4u);
    EXPECT_EQ(std::memcmp(buffer, "a\0b\0\0", 5), 0);
    // The full list needs five bytes. A list that is cut still ends in two NULs, so the return
    // value is the size less 2.
    EXPECT_EQ(Get("a", nullptr, "", 4, "e:\\list.ini"), 2u);
    EXPECT_EQ(std::memcmp(buffer, "x\0\0\0", 4), 0);
    EXPECT_EQ(Get("none", nullptr, "def", sizeof(buffer), "e:\\list.ini"), 3u);
    EXPECT_STREQ(buffer, "def");
}

TEST_F(ProfileString, BinaryGarbageIsNoCrash) {
    std::mt19937 random(99);
    std::string garbage(64 * 1024, '\0');
    for (char& c : garbage) {
        c = static_cast<char>(random());
    }
    kovtest::TempPrefix::WriteFile(tmp.Scratch() + "/disc/garbage.id", garbage);
    const DWORD count = Get("Marrowdeck", "id", "", 22, "e:\\garbage.id");
    // At most 21 characters fit beside the NUL in 22 bytes. The length check that follows shows
    // that the result is terminated and that the count matches it.
    EXPECT_LE(count, 21u);
    EXPECT_EQ(std::strlen(buffer), count);
}

TEST_F(ProfileString, AZeroSizeBufferIsLeftAlone) {
    // Without room even for the NUL nothing may be written, so the first fill character survives.
    EXPECT_EQ(Get("Marrowdeck", "id", "", 0), 0u);
    EXPECT_EQ(buffer[0], '#');
}

TEST_F(ProfileString, WhatIsNotAPlainFileReadsAsMissingAtOnce) {
    const std::string discFolder = tmp.Scratch() + "/disc";
    kovtest::MakeFifo(discFolder + "/fifo.id");
    kovtest::MakeLink("/dev/zero", discFolder + "/zero.id");
    std::filesystem::create_directories(discFolder + "/folder.id");
    // A pipe without a writer or an endless device could block the read, so the guard is in place
    // before the calls. The folder takes the same path to the default.
    const kovtest::HangGuard guard;
    for (const char* file : {"e:\\fifo.id", "e:\\zero.id", "e:\\folder.id"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(Get("Marrowdeck", "id", "none", sizeof(buffer), file), 4u);
        EXPECT_STREQ(buffer, "none");
    }
}

TEST_F(ProfileString, AFileLongerThanTheLimitReadsAsMissing) {
    const std::string head = "[Marrowdeck]\nid=X7Q\n";
    // The filler brings the file to exactly kMaxFileBytes, and as it consists of semicolons it
    // reads as one long comment line. One byte more makes the whole file count as missing, even
    // though the key stands at its very start.
    const std::string filler(kov::IniFile::kMaxFileBytes - head.size(), ';');
    kovtest::TempPrefix::WriteFile(tmp.Scratch() + "/disc/limit.id", head + filler);
    kovtest::TempPrefix::WriteFile(tmp.Scratch() + "/disc/over.id", head + filler + ";");
    EXPECT_EQ(Get("Marrowdeck", "id", "none", sizeof(buffer), "e:\\limit.id"), 3u);
    EXPECT_STREQ(buffer, "X7Q");
    EXPECT_EQ(Get("Marrowdeck", "id", "none", sizeof(buffer), "e:\\over.id"), 4u);
    EXPECT_STREQ(buffer, "none");
}

TEST_F(ProfileString, NamesWithAFolderCountFromTheCurrentDirectory) {
    const std::string discFolder = tmp.Scratch() + "/disc";
    kovtest::TempPrefix::WriteFile(discFolder + "/sub/docs/x.ini", "[s]\nk=sub-docs\n");
    kovtest::TempPrefix::WriteFile(discFolder + "/root.ini", "[s]\nk=root\n");
    // The same file name exists in the current directory and in the Windows directory with
    // different values, so the result shows which one was read.
    kovtest::TempPrefix::WriteFile(discFolder + "/sub/kovoem.ini", "[oem]\nmfgid=CURRENT\n");
    kovtest::TempPrefix::WriteFile(tmp.Prefix() + "/drive_c/windows/kovoem.ini",
                                   "[oem]\nmfgid=WINDOWS\n");
    // From here e:\sub is the current directory, and docs\x.ini is looked up below it. The leading
    // backslash of \root.ini goes to the root of e: instead, and a name without any folder or
    // drive goes to the Windows directory.
    ASSERT_EQ(_chdir("e:\\sub"), 0);
    struct Case {
        const char* file;
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"docs\\x.ini", "s", "k", "sub-docs"},     {".\\docs\\x.ini", "s", "k", "sub-docs"},
        {"\\root.ini", "s", "k", "root"},          {"e:docs\\x.ini", "s", "k", "sub-docs"},
        {"kovoem.ini", "oem", "mfgid", "WINDOWS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Get(c.section, c.key, "none", sizeof(buffer), c.file);
        EXPECT_STREQ(buffer, c.expected);
    }
}

} // namespace
