// Every language library of the build, loaded as the channel loads it: by its DOS name from
// the installation folder, then read with LoadStringA.
#include "support/TempPrefix.h"
#include "winbase.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The strings the channel loads from its language library.
constexpr UINT kChannelStrings[] = {261, 263, 1189, 1191, 1192, 1193, 1194, 1195, 1196, 1197, 1198};

// KOV_LANGUAGES is one string of letters parted by commas: "en,de" gives "en" and "de". Each
// element becomes a run of the whole suite, so a blank after a comma would end up in the library's
// file name.
std::vector<std::string> Languages() {
    std::vector<std::string> languages;
    std::stringstream list(KOV_LANGUAGES);
    for (std::string language; std::getline(list, language, ',');) {
        languages.push_back(language);
    }
    return languages;
}

// toupper is undefined for negative values other than EOF, and a char above 0x7F may be negative,
// hence the cast to unsigned char.
std::string Upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// The output of a command, one line an element.
std::vector<std::string> CommandLines(const std::string& command) {
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return lines;
    }
    // fgets reads at most 511 characters at a time, so a longer line of output would arrive as
    // several elements.
    char line[512];
    while (std::fgets(line, sizeof(line), pipe) != nullptr) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
            text.pop_back();
        }
        lines.push_back(text);
    }
    // A command that exits with an error fails the test here, yet the lines read so far are still
    // returned. An ASSERT would not compile in a function that returns a value.
    EXPECT_EQ(pclose(pipe), 0) << command;
    return lines;
}

// The parameter is a language's letters. Each test starts with drive M: mapped to the build's
// module folder and that language's library loaded through it, and gives its load back at the end.
class LanguageLibraryTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // The mapping has to come before the load, because DosName builds a path on M:.
        ASSERT_TRUE(kov::MapDrive('m', KOV_MODULE_DIR));
        library = LoadLibraryA(DosName(GetParam()).c_str());
        ASSERT_NE(library, nullptr) << DosName(GetParam()) << ": " << GetLastError();
    }
    void TearDown() override {
        // TearDown runs even when SetUp stopped at a failed assertion, and library is then still
        // null.
        if (library != nullptr) {
            FreeLibrary(library);
        }
    }

    static std::string DosName(const std::string& letters) {
        return "M:\\kovlan" + letters + ".dll";
    }
    // nm and readelf know nothing of mapped drives, so they get the same file by its path on the
    // host.
    static std::string UnixFile() {
        return std::string(KOV_MODULE_DIR) + "/kovlan" + GetParam() + ".dll";
    }
    // LoadStringA returns the length without the terminating null, so a text that fills the buffer
    // gives 1023. Lengths from 1023 up are reported as possibly cut; a result of 0 gives an empty
    // string without reading the buffer.
    std::string Text(UINT id) const {
        char buffer[1024];
        const int length = LoadStringA(library, id, buffer, sizeof(buffer));
        EXPECT_LT(length, static_cast<int>(sizeof(buffer)) - 1) << id << " may be cut off";
        return std::string(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
    }

    // Built before SetUp and destroyed after TearDown, so it outlives both the mapping and the
    // loaded library.
    kovtest::TempPrefix prefix;
    HMODULE library = nullptr;
};

// The second load must give the fixture's own handle. It is released here once, which leaves the
// fixture's load for TearDown.
TEST_P(LanguageLibraryTest, LoadsByItsNameInUpperCaseAsTheSameLibrary) {
    // The channel asks for "kovlanEN.dll" (the letters as the system names the language).
    HMODULE upper = LoadLibraryA(DosName(Upper(GetParam())).c_str());
    ASSERT_NE(upper, nullptr) << GetLastError();
    EXPECT_EQ(upper, library);
    FreeLibrary(upper);
}

TEST_P(LanguageLibraryTest, HoldsEveryStringTheChannelLoads) {
    for (UINT id : kChannelStrings) {
        EXPECT_FALSE(Text(id).empty()) << "string " << id;
    }
}

// This string is a file name, not a sentence, so every language must hold the same bytes.
TEST_P(LanguageLibraryTest, NamesTheSetFileExactly) {
    EXPECT_EQ(Text(1189), "KOVDVD2.SET");
}

TEST_P(LanguageLibraryTest, TextsAreWindows1252NotUtf8) {
    // A lead byte followed by a continuation byte is how UTF-8 copied unconverted looks
    // ("Ã¼" for "ü"); no real text of the code page writes that.
    for (UINT id : kChannelStrings) {
        const std::string text = Text(id);
        // Written as i + 1 < size() because size() - 1 would wrap around for an empty text.
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            // As a signed char, 0xC3 would be negative and never reach 0xC2, so the bytes are
            // compared unsigned. In "Ã¼" the pair is C3 BC, which falls into both ranges.
            const auto lead = static_cast<unsigned char>(text[i]);
            const auto next = static_cast<unsigned char>(text[i + 1]);
            EXPECT_FALSE(lead >= 0xC2 && lead <= 0xF4 && next >= 0x80 && next <= 0xBF)
                << "string " << id << " looks like UTF-8 at byte " << i;
        }
    }
}

// The channel puts some messages together from several strings around a name or a path: each
// join must give exactly one gap where the sentence needs one, and the message must read as a
// whole sentence.
TEST_P(LanguageLibraryTest, MessagesPutTogetherReadRightAtTheJoins) {
    // The pieces are joined in order without anything between them, so each gap must come from the
    // language's own strings. The inserts are then looked up in the result to examine the
    // characters on either side.
    struct Message {
        const char* what;
        std::vector<std::string> pieces; // texts and, in between, what the channel inserts
        std::vector<std::string> inserts;
    };
    const std::string channel = "Demo";
    const std::string file = "C:\\x.mpg";
    const std::string unresolved = "{i}\\v.mpg";
    const Message messages[] = {
        {"missing file", {Text(1195), channel, Text(1196), file, Text(1197)}, {channel, file}},
        {"installation folder not set up", {Text(1192), unresolved, Text(1193)}, {unresolved}},
    };
    for (const Message& message : messages) {
        std::string text;
        for (const std::string& piece : message.pieces) {
            text += piece;
        }
        SCOPED_TRACE(std::string(message.what) + ": " + text);
        EXPECT_EQ(text.find("  "), std::string::npos) << "a double blank";
        EXPECT_NE(text.front(), ' ');
        EXPECT_NE(text.back(), ' ');
        EXPECT_NE(std::string(".!?").find(text.back()), std::string::npos) << "no full stop";
        for (const std::string& insert : message.inserts) {
            // Position and length are used as indexes below, so an insert that is not found must
            // end the test first.
            const std::size_t at = text.find(insert);
            ASSERT_NE(at, std::string::npos);
            const std::size_t after = at + insert.size();
            // Only a letter or digit right beside the insert is an error; a quote or a bracket may
            // touch it. The test for position 0 comes first, so text[at - 1] never reaches before
            // the start.
            EXPECT_TRUE(at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1])))
                << "no gap before " << insert;
            EXPECT_TRUE(after == text.size() ||
                        !std::isalnum(static_cast<unsigned char>(text[after])))
                << "no gap after " << insert;
        }
    }
}

// In the posix format each line of nm starts with the symbol's name, followed by a blank.
// Comparing whole sets fails on an extra export as well as on a missing table.
TEST_P(LanguageLibraryTest, ExportsOnlyTheStringTable) {
    const std::vector<std::string> lines =
        CommandLines("nm -D --defined-only --format=posix '" + UnixFile() + "'");
    std::set<std::string> names;
    for (const std::string& line : lines) {
        names.insert(line.substr(0, line.find(' ')));
    }
    EXPECT_EQ(names, std::set<std::string>{"kovStringTable"});
}

TEST_P(LanguageLibraryTest, NeedsNoLibraryOfTheProject) {
    for (const std::string& line : CommandLines("readelf -d '" + UnixFile() + "'")) {
        // Only the NEEDED entries name the libraries it depends on. Other lines may show the
        // library's own name, which contains "kov" as well.
        if (line.find("(NEEDED)") != std::string::npos) {
            EXPECT_EQ(line.find("kov"), std::string::npos) << line;
        }
    }
}

// The letters become the end of each test's name, so they must be distinct and made of characters
// that GoogleTest allows in a name.
INSTANTIATE_TEST_SUITE_P(EveryLanguage, LanguageLibraryTest, ::testing::ValuesIn(Languages()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

// This test has no language parameter and stands outside the fixture, so it sets up its own
// prefix, drive and load.
TEST(GermanLibraryTest, UmlautsComeBackAsWindows1252Bytes) {
    kovtest::TempPrefix prefix;
    ASSERT_TRUE(kov::MapDrive('m', KOV_MODULE_DIR));
    HMODULE german = LoadLibraryA("M:\\kovlanDE.dll");
    ASSERT_NE(german, nullptr) << GetLastError();
    // The literals are split after the escape because "f" is a hex digit: "\xFCfen" in one piece
    // would read the "f" as part of the escape.
    const struct {
        UINT id;
        const char* word;
    } cases[] = {
        {1191, "unterst\xFC"
               "tzt"},
        {1197, "Pr\xFC"
               "fen"},
        {1198, "ge\xF6"
               "ffnet"},
    };
    for (const auto& c : cases) {
        char buffer[1024];
        // The buffer starts out uninitialised, so it may be read as a string only after a load
        // that returned a length above 0.
        ASSERT_GT(LoadStringA(german, c.id, buffer, sizeof(buffer)), 0) << c.id;
        EXPECT_NE(std::string(buffer).find(c.word), std::string::npos) << c.id << ": " << buffer;
    }
    FreeLibrary(german);
}

} // namespace
