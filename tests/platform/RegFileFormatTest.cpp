/*
 * Checks reading and writing of registry text files against an in-memory key tree. Parse applies a
 * text to an empty tree that already holds the root keys, Find walks down to a key, and the tests
 * compare the stored bytes; the round-trip tests go the other way first, from tree to text and
 * back. Strings are held as code page 1252 bytes including their NUL, whatever the encoding of the
 * file. Apply returns an empty optional on success and an error with a line number otherwise, so a
 * false result is the good one.
 */
#include "platform/registry/RegFileFormat.h"
#include "platform/core/Cp1252.h"
#include "platform/registry/RegistryStore.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using kov::RegFileFormat;
using kov::RegistryKey;

// Copies the characters with no NUL added, for data that must lack one or that spells out its own.
std::vector<BYTE> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// "text" with its terminating NUL, as a string value is stored.
std::vector<BYTE> Sz(std::string_view text) {
    std::vector<BYTE> bytes = Bytes(text);
    bytes.push_back(0);
    return bytes;
}

// Descends one name at a time. Once a level is missing the key stays null for the rest of the
// path, so callers get null instead of a crash and can assert on the result.
const RegistryKey* Find(const RegistryKey& top, std::initializer_list<std::string_view> path) {
    const RegistryKey* key = &top;
    for (std::string_view name : path) {
        key = key == nullptr ? nullptr : key->FindSubKey(name);
    }
    return key;
}

std::unique_ptr<RegistryKey> Parse(std::string_view text) {
    auto top = kov::RegistryStore::EmptyTree();
    const std::optional<kov::RegParseError> error = RegFileFormat::Apply(text, *top);
    // The streamed text is evaluated only if the expectation fails, so the error is dereferenced
    // only when there is one. A failure does not stop the test, and the tree is returned all the
    // same.
    EXPECT_FALSE(error) << "line " << error->line << ": " << error->message;
    return top;
}

std::string Utf16LeFile(std::string_view utf8Text) {
    // The fixtures are ASCII except for the characters spelt as \u escapes below.
    std::string out = "\xFF\xFE";
    // The text passes through the code page on its way to UTF-16, so a fixture can use only
    // characters that exist there. The euro sign, for example, becomes byte 80 and then the pair
    // AC 20.
    out += kov::Cp1252::ToUtf16Le(kov::Cp1252::FromUtf8(utf8Text));
    return out;
}

// One value to store and read back. The name and data are code page bytes, and the first field
// serves only to build the test's name.
struct RoundTripCase {
    const char* what;
    std::string name;
    DWORD type;
    std::vector<BYTE> data;
};

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, ValueSurvivesWritingAndReadingBack) {
    const RoundTripCase& c = GetParam();
    auto top = kov::RegistryStore::EmptyTree();
    top->FindSubKey("HKEY_LOCAL_MACHINE")
        ->CreateSubKey("Software")
        .SetValue(c.name, c.type, c.data);

    const std::string text = RegFileFormat::Serialize(*top);
    auto back = Parse(text);
    const RegistryKey* key = Find(*back, {"HKEY_LOCAL_MACHINE", "Software"});
    ASSERT_NE(key, nullptr) << text;
    const kov::RegistryValue* value = key->FindValue(c.name);
    ASSERT_NE(value, nullptr) << text;
    EXPECT_EQ(value->name, c.name);
    EXPECT_EQ(value->type, c.type) << text;
    EXPECT_EQ(value->data, c.data) << text;
    // Writing the reread tree must give the identical text, which also catches differences that
    // the single value compared above would not show.
    EXPECT_EQ(RegFileFormat::Serialize(*back), text);
}

// Makes the bytes 0, 1, 2 and so on, wrapping after 255; a length of 256 therefore covers each
// byte value once.
std::vector<BYTE> Counting(std::size_t n) {
    std::vector<BYTE> bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<BYTE>(i);
    }
    return bytes;
}

// The awkward cases are data that does not fit its type's usual form. A three-byte dword must not
// grow to four bytes, a string stored without its NUL must not gain one, and a line break inside a
// string must not split the line in the file. The multi-string passes its length, 6, because the
// literal contains NULs that would otherwise end it early.
INSTANTIATE_TEST_SUITE_P(
    EveryValueType, RoundTrip,
    testing::Values(
        RoundTripCase{"plain string", "Installed Path", REG_SZ, Sz("C:\\Program Files\\App")},
        RoundTripCase{"quotes and backslashes", "Say \"hi\"\\", REG_SZ, Sz("a\"b\\\"c\\")},
        RoundTripCase{"empty string", "Empty", REG_SZ, Sz("")},
        RoundTripCase{"default value", "", REG_SZ, Sz("default")},
        RoundTripCase{"string without its NUL", "NoNul", REG_SZ, Bytes("abc")},
        RoundTripCase{"string with a line break", "Lines", REG_SZ, Sz("one\r\ntwo")},
        RoundTripCase{"code page characters", "Caf\xE9", REG_SZ, Sz("\x80 \xE9 \x81 \xFF")},
        RoundTripCase{"expandable string", "Path", REG_EXPAND_SZ, Sz("%SystemRoot%\\x\xE9")},
        RoundTripCase{"multi-string", "List", REG_MULTI_SZ, Bytes(std::string("a\0bc\0\0", 6))},
        RoundTripCase{"dword", "Count", REG_DWORD, {0x2a, 0, 0, 0x80}},
        RoundTripCase{"short dword", "Odd", REG_DWORD, {1, 2, 3}},
        RoundTripCase{"binary", "Blob", REG_BINARY, Counting(256)},
        RoundTripCase{"empty binary", "Nothing", REG_BINARY, {}},
        RoundTripCase{"none", "None", REG_NONE, {1, 2}},
        RoundTripCase{"qword", "Big", 11, Counting(8)}),
    [](const testing::TestParamInfo<RoundTripCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p != '\0'; ++p) {
            // Test names may not contain spaces or punctuation, so "multi-string" becomes
            // "multi_string". The cast is needed because isalnum is undefined for negative char
            // values.
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    });

TEST(RegFileFormat, WritesTheUsualFormsOfStringsDwordsAndTheDefaultValue) {
    auto top = kov::RegistryStore::EmptyTree();
    RegistryKey& key = top->FindSubKey("HKEY_LOCAL_MACHINE")->CreateSubKey("Software");
    key.SetValue("", REG_SZ, Sz("x"));
    key.SetValue("Path", REG_SZ, Sz("C:\\App"));
    key.SetValue("Count", REG_DWORD, {0x2a, 0, 0, 0});
    key.SetValue("Exp", REG_EXPAND_SZ, Sz("%A%"));
    // Values appear in the order they were set, and the roots without values get no section. The
    // dword bytes 2a 00 00 00 are little-endian and are printed as the number 0000002a. The
    // expandable string is written as UTF-16, so its three characters and NUL take eight hex
    // bytes.
    EXPECT_EQ(RegFileFormat::Serialize(*top), "Windows Registry Editor Version 5.00\r\n"
                                              "\r\n"
                                              "[HKEY_LOCAL_MACHINE\\Software]\r\n"
                                              "@=\"x\"\r\n"
                                              "\"Path\"=\"C:\\\\App\"\r\n"
                                              "\"Count\"=dword:0000002a\r\n"
                                              "\"Exp\"=hex(2):25,00,41,00,25,00,00,00\r\n"
                                              "\r\n");
}

TEST(RegFileFormat, BreaksLongHexDataIntoContinuedLines) {
    auto top = kov::RegistryStore::EmptyTree();
    top->FindSubKey("HKEY_LOCAL_MACHINE")->SetValue("Blob", REG_BINARY, Counting(100));
    const std::string text = RegFileFormat::Serialize(*top);
    std::size_t start = 0;
    int lines = 0;
    // Steps from one CRLF to the next, so it relies on the text ending with one. The measured
    // length leaves out the CRLF but includes the continuation backslash.
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
        start = end + 2;
        ++lines;
    }
    // Header, blank line, section, value and closing blank line would make five lines if the data
    // were not broken, so more than five proves that it was.
    EXPECT_GT(lines, 5);
    EXPECT_NE(text.find(",\\\r\n  "), std::string::npos);
}

// As regedit writes an export: UTF-16LE with a byte-order mark, CRLF, strings in hex as UTF-16.
TEST(RegFileFormat, ReadsARegeditExportInUtf16) {
    // Covers the value forms together, including hex data continued over a line end. The hex(2)
    // and hex(7) bytes are UTF-16 pairs, so 25,00,55,00 reads as "%U", while plain hex is taken
    // byte for byte.
    const std::string file = Utf16LeFile(
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisfen Technologies]\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Main]\r\n"
        "@=\"Main settings\"\r\n"
        "\"Installed Path\"=\"C:\\\\Program Files\\\\Marrowdeck\\\\\"\r\n"
        "\"CD Path\"=\"e:\"\r\n"
        "\"Version\"=dword:00010203\r\n"
        "\"Owner\"=\"Ren\u00e9e \u20ac\"\r\n"
        "\"Home\"=hex(2):25,00,55,00,53,00,45,00,52,00,50,00,52,00,4f,00,46,00,49,00,4c,\\\r\n"
        "  00,45,00,25,00,00,00\r\n"
        "\"Discs\"=hex(7):44,00,56,00,44,00,31,00,00,00,44,00,56,00,44,00,32,00,00,00,\\\r\n"
        "  00,00\r\n"
        "\"Key\"=hex:de,ad,be,ef\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Caf\u00e9]\r\n"
        "\"Wide\"=hex(2):3a,04,00,00\r\n"
        "\r\n");
    auto top = Parse(file);
    // The path is spelt in other cases than the file to show that lookup ignores case; the name
    // check below shows that the file's spelling is what is stored.
    const RegistryKey* main = Find(
        *top, {"HKEY_LOCAL_MACHINE", "software", "brisfen technologies", "MARROWDECK", "main"});
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->Name(), "Main");
    EXPECT_EQ(main->FindValue("")->data, Sz("Main settings"));
    EXPECT_EQ(main->FindValue("installed path")->data, Sz("C:\\Program Files\\Marrowdeck\\"));
    EXPECT_EQ(main->FindValue("CD Path")->data, Sz("e:"));
    // The number 00010203 is stored with its lowest byte first.
    EXPECT_EQ(main->FindValue("Version")->data, (std::vector<BYTE>{3, 2, 1, 0}));
    // The literal is split because a hex escape takes as many hex digits as follow, and the next
    // letter, e, is one. Byte 80 is the euro sign in the code page.
    EXPECT_EQ(main->FindValue("Owner")->data, Sz("Ren\xE9"
                                                 "e \x80"));
    EXPECT_EQ(main->FindValue("Home")->type, REG_EXPAND_SZ);
    EXPECT_EQ(main->FindValue("Home")->data, Sz("%USERPROFILE%"));
    EXPECT_EQ(main->FindValue("Discs")->type, REG_MULTI_SZ);
    // Twenty-two bytes of UTF-16 shrink to 11: two names of four characters, a NUL after each and
    // one more to end the list. The explicit length keeps the embedded NULs.
    EXPECT_EQ(main->FindValue("Discs")->data, Bytes(std::string("DVD1\0DVD2\0\0", 11)));
    EXPECT_EQ(main->FindValue("Key")->data, (std::vector<BYTE>{0xde, 0xad, 0xbe, 0xef}));

    // C9 and E9 are the upper and lower case of the same accented letter, so ignoring case must
    // work beyond ASCII.
    const RegistryKey* cafe = Find(*top, {"HKEY_CURRENT_USER", "Software", "CAF\xC9"});
    ASSERT_NE(cafe, nullptr);
    EXPECT_EQ(cafe->Name(), "Caf\xE9");
    EXPECT_EQ(cafe->FindValue("Wide")->data, Sz("?")); // Cyrillic has no byte in the code page
}

TEST(RegFileFormat, ReadsAnEightBitRegedit4File) {
    // Under this header the text is already in the code page and hex(2) holds one byte per
    // character: 25,41,25,00 is "%A%" with its NUL, where the version 5 format needs eight bytes.
    auto top = Parse("REGEDIT4\n"
                     "\n"
                     "[HKEY_LOCAL_MACHINE\\Software\\Old]\n"
                     "\"Name\"=\"Ren\xE9\"\n"
                     "\"Exp\"=hex(2):25,41,25,00\n");
    const RegistryKey* old = Find(*top, {"HKEY_LOCAL_MACHINE", "Software", "Old"});
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->FindValue("Name")->data, Sz("Ren\xE9"));
    EXPECT_EQ(old->FindValue("Exp")->data, Sz("%A%"));
}

TEST(RegFileFormat, AppliesDeletionsOfKeysAndValues) {
    auto top = Parse("Windows Registry Editor Version 5.00\n"
                     "[HKEY_LOCAL_MACHINE\\Software\\A\\Deep\\Deeper]\n"
                     "\"x\"=\"1\"\n"
                     "[HKEY_LOCAL_MACHINE\\Software\\B]\n"
                     "\"keep\"=\"1\"\n"
                     "\"drop\"=\"1\"\n");
    // Removing a key takes its whole subtree with it, and removing a key or value that does not
    // exist is no error. The value line under the deleted section is accepted but must not bring
    // the key back.
    const std::string changes = "Windows Registry Editor Version 5.00\n"
                                "[-HKEY_LOCAL_MACHINE\\software\\a]\n"
                                "\"ignored\"=\"in a deleted section\"\n"
                                "[-HKEY_LOCAL_MACHINE\\Software\\Never There]\n"
                                "[HKEY_LOCAL_MACHINE\\Software\\B]\n"
                                "\"DROP\"=-\n"
                                "\"missing\"=-\n";
    // This goes through Apply directly because Parse would start from an empty tree, and the
    // changes have to meet the existing keys.
    EXPECT_FALSE(RegFileFormat::Apply(changes, *top));
    EXPECT_EQ(Find(*top, {"HKEY_LOCAL_MACHINE", "Software", "A"}), nullptr);
    const RegistryKey* b = Find(*top, {"HKEY_LOCAL_MACHINE", "Software", "B"});
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->FindValue("keep"), nullptr);
    EXPECT_EQ(b->FindValue("drop"), nullptr);
}

TEST(RegFileFormat, MergesSectionsThatDifferOnlyInCaseAndKeepsTheFirstSpelling) {
    auto top = Parse("Windows Registry Editor Version 5.00\n"
                     "[HKEY_LOCAL_MACHINE\\Software\\MixedCase]\n"
                     "\"One\"=\"1\"\n"
                     "[hkey_local_machine\\SOFTWARE\\mixedcase]\n"
                     "\"one\"=\"2\"\n"
                     "\"Two\"=\"2\"\n");
    const RegistryKey* key = Find(*top, {"HKEY_LOCAL_MACHINE", "software", "MIXEDCASE"});
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->Name(), "MixedCase");
    // "One" and "one" are the same value, so the second section replaces its data and adds just
    // "Two". The entry keeps its place and its first spelling.
    ASSERT_EQ(key->Values().size(), 2u);
    EXPECT_EQ(key->Values().front().name, "One");
    EXPECT_EQ(key->Values().front().data, Sz("2"));
}

TEST(RegFileFormat, ClassesRootIsTheMachinesSoftwareClasses) {
    auto top = Parse("Windows Registry Editor Version 5.00\n"
                     "[HKEY_CLASSES_ROOT\\CLSID\\{1}]\n"
                     "@=\"x\"\n");
    // The classes root is not a tree of its own: a section written under it lands below the
    // machine's Software\Classes key.
    EXPECT_NE(Find(*top, {"HKEY_LOCAL_MACHINE", "Software", "Classes", "CLSID", "{1}"}), nullptr);
}

TEST(RegFileFormat, AcceptsCommentsBlanksAndLfLineEnds) {
    // Spaces around sections, names and the equals sign are ignored, as is the indent of continued
    // hex lines. An empty quoted name means the default value, just as @ does, and a dword may
    // have fewer than eight digits.
    auto top = Parse("Windows Registry Editor Version 5.00\n"
                     "; a comment\n"
                     "   \n"
                     "  [HKEY_USERS\\.DEFAULT]  \n"
                     "  \"a\" = dword:1 \n"
                     "\"\"=\"default\"\n"
                     "\"b\"=hex:01,\\\n"
                     "    02,\\\n"
                     "    03\n");
    const RegistryKey* key = Find(*top, {"HKEY_USERS", ".DEFAULT"});
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->FindValue("a")->data, (std::vector<BYTE>{1, 0, 0, 0}));
    EXPECT_EQ(key->FindValue("b")->data, (std::vector<BYTE>{1, 2, 3}));
    EXPECT_EQ(key->FindValue("")->data, Sz("default"));
}

std::string RandomBytes(std::size_t n) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(42);
    std::string bytes(n, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    return bytes;
}

// A text that must be refused; as with the round-trip cases, the label becomes the test's name.
struct RejectedCase {
    const char* what;
    std::string text;
};

class Rejected : public testing::TestWithParam<RejectedCase> {};

TEST_P(Rejected, FileIsNotARegistryFile) {
    auto top = kov::RegistryStore::EmptyTree();
    // An error is expected here, so the optional must hold a value. What was applied to the tree
    // before the fault is not checked.
    EXPECT_TRUE(RegFileFormat::Apply(GetParam().text, *top));
}

// "\\k\\k..." : `levels` keys, each below the one before.
std::string Nested(int levels) {
    // For two levels the result is "\k\k", ready to be appended straight after a root name inside
    // the brackets.
    std::string path;
    for (int i = 0; i < levels; ++i) {
        path += "\\k";
    }
    return path;
}

const std::string kHead = "Windows Registry Editor Version 5.00\r\n\r\n";

// From the NUL case onward, most texts are valid except for the one named fault, so a refusal
// points to that rule. The limits are passed by one: 256 characters in a name, nine digits in a
// dword, and 512 keys below a root, which makes 513 levels. The lone NUL is built as a counted
// string because it would end a literal.
INSTANTIATE_TEST_SUITE_P(
    BadInput, Rejected,
    testing::Values(
        RejectedCase{"empty file", ""}, RejectedCase{"random bytes", RandomBytes(4096)},
        RejectedCase{"NUL bytes", std::string(1000, '\0')},
        RejectedCase{"one line of 1 MB", std::string(1024 * 1024, 'x')},
        RejectedCase{"NUL inside a valid file", kHead + "[HKEY_LOCAL_MACHINE\\A]\r\n\"a\"=\"x" +
                                                    std::string(1, '\0') + "\"\r\n"},
        RejectedCase{"an ini file", "[Marrowdeck]\r\nid=1\r\n"},
        RejectedCase{"header with a different version", "Windows Registry Editor Version 6.00\r\n"},
        RejectedCase{"value before any section", kHead + "\"a\"=\"x\"\r\n"},
        RejectedCase{"unknown root", kHead + "[HKEY_NOWHERE\\A]\r\n"},
        RejectedCase{"section without bracket", kHead + "[HKEY_LOCAL_MACHINE\\A\r\n"},
        RejectedCase{"empty key name", kHead + "[HKEY_LOCAL_MACHINE\\A\\\\B]\r\n"},
        RejectedCase{"key name over 255 characters",
                     kHead + "[HKEY_LOCAL_MACHINE\\" + std::string(256, 'k') + "]\r\n"},
        RejectedCase{"keys nested deeper than 512 levels",
                     kHead + "[HKEY_LOCAL_MACHINE" + Nested(512) + "]\r\n"},
        RejectedCase{"unterminated string", kHead + "[HKEY_USERS\\A]\r\n\"a\"=\"x\r\n"},
        RejectedCase{"text after a string", kHead + "[HKEY_USERS\\A]\r\n\"a\"=\"x\" y\r\n"},
        RejectedCase{"dword too long", kHead + "[HKEY_USERS\\A]\r\n\"a\"=dword:123456789\r\n"},
        RejectedCase{"dword not hex", kHead + "[HKEY_USERS\\A]\r\n\"a\"=dword:12g4\r\n"},
        RejectedCase{"hex byte too long", kHead + "[HKEY_USERS\\A]\r\n\"a\"=hex:123\r\n"},
        RejectedCase{"hex with a gap", kHead + "[HKEY_USERS\\A]\r\n\"a\"=hex:01,,02\r\n"},
        RejectedCase{"bad hex type", kHead + "[HKEY_USERS\\A]\r\n\"a\"=hex(z):01\r\n"},
        RejectedCase{"unknown data", kHead + "[HKEY_USERS\\A]\r\n\"a\"=qword:1\r\n"},
        RejectedCase{"no equals sign", kHead + "[HKEY_USERS\\A]\r\n\"a\" \"b\"\r\n"},
        RejectedCase{"bare word", kHead + "[HKEY_USERS\\A]\r\nhello\r\n"}),
    [](const testing::TestParamInfo<RejectedCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p != '\0'; ++p) {
            // The replacement must leave the names distinct, since gtest does not accept two cases
            // with the same name in one suite.
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    });

TEST(RegFileFormat, NamesAndNestingUpToTheLimitsAreAccepted) {
    // This is the accepting side of the limits in the rejected cases: 255 characters here against
    // 256 there, and below 511 keys under the root against 512.
    auto top = Parse(kHead + "[HKEY_LOCAL_MACHINE\\" + std::string(255, 'k') + "]\r\n");
    EXPECT_NE(Find(*top, {"HKEY_LOCAL_MACHINE", std::string(255, 'k')}), nullptr);
    // The root counts as the first of the 512 levels.
    auto deep = Parse(kHead + "[HKEY_LOCAL_MACHINE" + Nested(511) + "]\r\n");
    // The writer must handle the deepest permitted tree and produce text that the reader accepts.
    // Applying it to the tree it came from only meets keys that are already there.
    EXPECT_FALSE(RegFileFormat::Apply(RegFileFormat::Serialize(*deep), *deep));
}

TEST(RegFileFormat, ReportsTheLineOfAFault) {
    auto top = kov::RegistryStore::EmptyTree();
    const auto error = RegFileFormat::Apply(kHead + "[HKEY_USERS\\A]\r\n\"a\"=dword:x\r\n", *top);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line, 4u);
}

} // namespace
