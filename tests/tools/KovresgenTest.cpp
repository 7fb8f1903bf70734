// The resource generator, run as the build runs it: a script and its pixel maps in, a C++
// source out, or a message that names the file and line to fix and no source at all.
#include "RunProgram.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Colour 1 is red, and each digit of a row is the colour number of one pixel, so the red pixels
// lie on a diagonal. The two rows differ so that their order can be told in the output.
constexpr char kPixels[] = "# two by two\n"
                           "colour 1 ff0000\n"
                           "01\n"
                           "10\n";

class Kovresgen : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        return kovtest::TempPrefix::WriteFile(m_prefix.Scratch() + "/" + name, text);
    }
    // The script always gets the name module.resources, which the expected messages quote. Pixel
    // maps written with Write lie beside it, and the scripts name them without a folder.
    ProgramResult Generate(const std::string& script) {
        return RunProgram(KOVRESGEN_PATH, {Write("module.resources", script), Output()});
    }
    std::string Output() const { return m_prefix.Scratch() + "/out.cpp"; }

    kovtest::TempPrefix m_prefix;
};

TEST_F(Kovresgen, AScriptBecomesOneExportedArrayPerResource) {
    Write("two.pixels", kPixels);
    const ProgramResult result = Generate("# resources\n"
                                          "bitmap 7 two.pixels\n"
                                          "dialog Page_1 100 50 8 \"Some Face\"\n"
                                          "  static 1 2 3 4 \"Hello\"\n"
                                          "end\n");
    ASSERT_EQ(result.status, 0) << result.err;
    std::string source;
    // Spaces and line ends are dropped so that the checks do not depend on how the generator lays
    // out its source.
    for (char c : ReadFile(Output())) {
        if (c != ' ' && c != '\n') {
            source += c;
        }
    }
    // 40 header bytes, 16 colours, two rows of one byte padded to four.
    EXPECT_NE(source.find("kovResource_2_7[112]={"), std::string::npos) << source;
    // The red entry as blue, green, red, 0; the rows bottom-up: "10" then "01".
    EXPECT_NE(source.find("0x00,0x00,0xff,0x00,"), std::string::npos) << source;
    // Two pixels share a byte, the left one in the high half: "10" gives 0x10 and "01" gives 0x01,
    // each followed by three bytes of padding. With 40 header bytes and 16 colours of 4 bytes,
    // that makes 40 + 64 + 8 = 112.
    EXPECT_NE(source.find("0x10,0x00,0x00,0x00,0x01,0x00,0x00,0x00,};"), std::string::npos)
        << source;
    // The script says Page_1; the name of the array has it in capitals.
    EXPECT_NE(source.find("kovResource_5_PAGE_1["), std::string::npos) << source;
}

TEST_F(Kovresgen, MistakesNameTheirLineAndWriteNoSource) {
    // This map is sound, so a case that uses it can fail only because of its script.
    Write("two.pixels", kPixels);
    Write("uneven.pixels", "01\n012\n");
    Write("letters.pixels", "0g\n");
    Write("late.pixels", "01\ncolour 1 ffffff\n");
    Write("empty.pixels", "# nothing\n");
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"icon 1 two.pixels\n", "module.resources:1: a line starts with"},
        {"\nbitmap 1\n", "module.resources:2: a bitmap line is"},
        {"bitmap 1-2 two.pixels\n", "module.resources:1: a bitmap line is"},
        {"bitmap 1 missing.pixels\n", "module.resources:1: cannot read "},
        {"bitmap 1 uneven.pixels\n", "uneven.pixels, line 2: every row is as long as the first"},
        {"bitmap 1 letters.pixels\n", "letters.pixels, line 1: a row holds only hex digits"},
        {"bitmap 1 late.pixels\n", "late.pixels, line 2: colours come before the rows"},
        {"bitmap 1 empty.pixels\n", "empty.pixels, no rows of pixels"},
        {"dialog D 10 10 8 Face\nend\n", "module.resources:1: a dialog line is"},
        {"dialog D 10 10 8 \"Face\"\n", "module.resources: the last dialog has no \"end\""},
        {"dialog D 10 10 8 \"Face\"\nbitmap 1 two.pixels\nend\n",
         "module.resources:2: a dialog holds"},
        {"dialog D 10 10 8 \"Face\"\nstatic 1 2 3 \"x\"\nend\n",
         "module.resources:2: a static line is"},
        {"dialog D 10 10 8 \"Face\"\nstatic 1 2 3 4 \"M\xFC\"\nend\n",
         "module.resources:2: a text is ASCII in double quotes"},
        {"dialog D 10 10 8 \"Face\nend\n", "module.resources:1: a text is ASCII in double quotes"},
        {"static 1 2 3 4 \"x\"\n", "module.resources:1: a line starts with"},
    };
    for (const Case& c : cases) {
        // The output is removed first, so that finding none afterwards speaks for this run alone.
        fs::remove(Output());
        const ProgramResult result = Generate(c.script);
        EXPECT_EQ(result.status, 1) << c.script;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.script << result.err;
        EXPECT_FALSE(fs::exists(Output())) << c.script;
    }
}

TEST_F(Kovresgen, WrongUsageExitsWithTwo) {
    // Generate always passes both arguments, so the program is run directly here. Wrong usage
    // gives 2, while a faulty script gives 1.
    const ProgramResult result = RunProgram(KOVRESGEN_PATH, {"only-one"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("usage: kovresgen SCRIPT OUTPUT.cpp"), std::string::npos);
}

} // namespace
