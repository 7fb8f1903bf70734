#include "kov/kovplatform.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

namespace {

std::string ReadAll(const char* dosPath, const char* mode) {
    FILE* f = kov::OpenDosFile(dosPath, mode);
    if (f == nullptr) {
        return "<null>";
    }
    std::string s;
    for (int c; (c = std::fgetc(f)) != EOF;) {
        s += static_cast<char>(c);
    }
    std::fclose(f);
    return s;
}

} // namespace

TEST(TextModeFile, TextModeDropsOnlyACarriageReturnBeforeALineFeed) {
    kovtest::TempPrefix tmp;
    struct Case {
        std::string raw;
        std::string text;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb", "a\rb"},
        {"a\r\r\nb", "a\r\nb"},
        {"end\r", "end\r"},
        {"\r\n\r\n", "\n\n"},
        {std::string("nul\0\r\nx", 7), std::string("nul\0\nx", 6)},
        {"", ""},
    };
    for (const Case& c : cases) {
        kovtest::TempPrefix::WriteFile(tmp.Prefix() + "/drive_c/t.txt", c.raw);
        EXPECT_EQ(ReadAll("C:\\T.TXT", "rt"), c.text);
        EXPECT_EQ(ReadAll("C:\\t.txt", "r"), c.text);
        EXPECT_EQ(ReadAll("C:\\t.txt", "rb"), c.raw);
    }
}

TEST(TextModeFile, CarriageReturnsAcrossTheStreamBufferAreHandled) {
    kovtest::TempPrefix tmp;
    std::string raw, text;
    for (int i = 0; i < 20000; ++i) {
        raw += "line\r\n";
        text += "line\n";
    }
    kovtest::TempPrefix::WriteFile(tmp.Prefix() + "/drive_c/big.txt", raw);
    EXPECT_EQ(ReadAll("c:\\big.txt", "rt"), text);
}

TEST(TextModeFile, MissingFilesAndBadArgumentsGiveNull) {
    kovtest::TempPrefix tmp;
    EXPECT_EQ(kov::OpenDosFile("C:\\nothing.txt", "rt"), nullptr);
    EXPECT_EQ(kov::OpenDosFile("q:\\x.txt", "rb"), nullptr);
    EXPECT_EQ(kov::OpenDosFile(nullptr, "rb"), nullptr);
    EXPECT_EQ(kov::OpenDosFile("C:\\x", ""), nullptr);
}
