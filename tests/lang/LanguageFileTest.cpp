// Reading a language's text file into Windows-1252 entries, and writing them as a C++ source.
#include "CLanguageFile.h"
#include "CTableSource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The entries stand in the file as 1196, 261, 1191, 0 and are expected as 0, 261, 1191, 1196:
// Parse hands them out sorted by number, whatever the order of the lines.
TEST(LanguageFileTest, ReadsNumbersAndQuotedTextsIntoTheCodePage) {
    // The input starts with a UTF-8 byte order mark, mixes both line endings and ends without one.
    // A text runs from the first quote to the last one of its line, so the quotes around "hello"
    // need no escape, and blanks inside the quotes are kept while those outside are dropped.
    const std::string contents =
        "\xEF\xBB\xBF# comment\r\n"
        "\r\n"
        "  # indented comment\n"
        "1196 = \" cannot find the file \"\r\n"
        "261=\"Say \"hello\".\"\n"
        "\t1191   =   \"Caf\xC3\xA9 \xE2\x82\xAC \xC5\x92 \xC3\xBC\xC3\x9F\"  \n"
        "0 = \"last line without a newline\"";
    const CLanguageFile file = CLanguageFile::Parse(contents, "xx.txt");
    // The message after << is evaluated only when the assertion fails, so front() is never called
    // on an empty list.
    ASSERT_TRUE(file.Errors().empty()) << file.Errors().front();
    ASSERT_EQ(file.Entries().size(), 4u);
    // Several UTF-8 bytes shrink to one: C3 A9 becomes E9, E2 82 AC becomes 80 and C5 92 becomes
    // 8C.
    const struct {
        std::uint32_t id;
        std::string text;
    } expected[] = {
        {0, "last line without a newline"},
        {261, "Say \"hello\"."},
        {1191, "Caf\xE9 \x80 \x8C \xFC\xDF"},
        {1196, " cannot find the file "},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(file.Entries()[i].id, expected[i].id);
        EXPECT_EQ(file.Entries()[i].text, expected[i].text) << expected[i].id;
    }
}

// Each bad line is put third, after a comment and a good entry, so its message must begin with
// "de.txt:3: ". The comment line is counted too.
TEST(LanguageFileTest, EachBadLineIsReportedWithItsFileAndLine) {
    // The numbers and bytes sit at the edges of what is allowed. 65536 is one more than 16 bits
    // hold, C0 AF spells "/" in two bytes where one is enough, and ED A0 80 is the surrogate
    // U+D800. A single quote cannot both open and close a text.
    const struct {
        const char* what;
        std::string line;
        std::string reason;
    } cases[] = {
        {"no number", "= \"x\"", "expected a string number"},
        {"negative number", "-1 = \"x\"", "expected a string number"},
        {"number beyond 16 bits", "65536 = \"x\"", "expected a string number"},
        {"no equals sign", "12 \"x\"", "expected \"=\""},
        {"text without quotes", "12 = x", "expected the text in double quotes"},
        {"one quote only", "12 = \"", "expected the text in double quotes"},
        {"something after the text", "12 = \"x\" y", "expected the text in double quotes"},
        {"empty text", "12 = \"\"", "the text of string 12 is empty"},
        {"character outside the code page", "12 = \"a \xE2\x86\x92 b\"",
         "the character \xE2\x86\x92 (U+2192) has no Windows-1252 byte"},
        {"character the code page leaves undefined", "12 = \"\xC2\x81\"",
         "control character U+0081"},
        {"tab", "12 = \"a\tb\"", "control character U+0009"},
        {"truncated UTF-8", "12 = \"a\xC3\"", "not valid UTF-8"},
        {"overlong UTF-8", "12 = \"\xC0\xAF\"", "not valid UTF-8"},
        {"UTF-8 surrogate", "12 = \"\xED\xA0\x80\"", "not valid UTF-8"},
        {"Latin-1 byte instead of UTF-8", "12 = \"Men\xFC\"", "not valid UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CLanguageFile file =
            CLanguageFile::Parse("# first\n1 = \"fine\"\n" + c.line + "\n", "de.txt");
        ASSERT_EQ(file.Errors().size(), 1u);
        // rfind with position 0 can match only at the very start, so this tests for a prefix.
        EXPECT_EQ(file.Errors()[0].rfind("de.txt:3: ", 0), 0u) << file.Errors()[0];
        EXPECT_NE(file.Errors()[0].find(c.reason), std::string::npos) << file.Errors()[0];
    }
}

// The message carries the line of the second definition, 3, and names the line of the first, 1.
// The entry between them is no part of it.
TEST(LanguageFileTest, ANumberGivenTwiceNamesBothLines) {
    const CLanguageFile file = CLanguageFile::Parse("7 = \"a\"\n5 = \"b\"\n7 = \"c\"\n", "en.txt");
    ASSERT_EQ(file.Errors().size(), 1u);
    EXPECT_EQ(file.Errors()[0], "en.txt:3: string 7 is already defined on line 1");
}

// In C++ a \x escape swallows every hex digit that follows it. Literal therefore closes the string
// after each escape and opens another only if bytes remain; the compiler joins neighbouring
// literals again. The quote and the backslash are written as escapes as well, so a"b\c becomes
// three literals.
TEST(TableSourceTest, EscapesEndTheirLiteralSoNoHexDigitJoinsThem) {
    const struct {
        std::string bytes;
        std::string literal;
    } cases[] = {
        {"plain text", "\"plain text\""},
        {"Men\xFC"
         "e",
         "\"Men\\xFC\" \"e\""}, // "\xFCe" would be one escape, and too large for a char
        {"\xFC", "\"\\xFC\""},
        {"a\"b\\c", "\"a\\x22\" \"b\\x5C\" \"c\""},
        {"\x80\x9F", "\"\\x80\" \"\\x9F\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CTableSource::Literal(c.bytes), c.literal);
    }
}

// The searches cover the layout too: one entry a line, indented by four blanks and ended by a
// comma. A change of the generator's spacing has to be repeated here.
TEST(TableSourceTest, WritesEveryEntryIntoTheTableDefinition) {
    const std::string source = CTableSource::Write({{261, "a"}, {1189, "KOVDVD2.SET"}}, "en.txt");
    EXPECT_NE(source.find("#include \"kov/kovstringtable.h\""), std::string::npos);
    EXPECT_NE(source.find("{261, \"a\"},\n    {1189, \"KOVDVD2.SET\"},"), std::string::npos);
    EXPECT_NE(source.find("KOV_DEFINE_STRING_TABLE(kStrings)"), std::string::npos);
}

} // namespace
