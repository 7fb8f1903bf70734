// The channel's state between runs: the file's shape, broken files, atomic saving.
#include "CChannelStateFile.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using kovtest::TempPrefix;

// Gives the file's bytes as they are; a file that cannot be opened gives an empty string, so a
// content check on it fails by mismatch.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Saves three blocks to one path in turn, so each save also has to replace what the one before
// left there.
TEST(ChannelStateFileTest, ABlockSurvivesSavingAndLoading) {
    TempPrefix prefix;
    const CChannelStateFile file(CChannelStateFile::DefaultPath());
    EXPECT_EQ(file.Path(), prefix.Prefix() + "/kovhost/channel.state");
    // A file that does not exist yet is no error: there are no bytes, but no problem is reported
    // either. A broken file, in contrast, gives a reason.
    EXPECT_FALSE(file.Load().bytes);
    EXPECT_EQ(file.Load().problem, "");
    // The blocks cover zero bytes, which must not end the data early, and an empty block, which
    // must come back as present but empty.
    for (const std::vector<unsigned char>& block :
         {std::vector<unsigned char>{0x2A, 0, 0, 0}, std::vector<unsigned char>{},
          std::vector<unsigned char>{0xFF, 0x00, 0x80}}) {
        std::string error;
        ASSERT_TRUE(file.Save(block, &error)) << error;
        const CChannelStateFile::Loaded loaded = file.Load();
        EXPECT_EQ(loaded.problem, "");
        ASSERT_TRUE(loaded.bytes);
        EXPECT_EQ(*loaded.bytes, block);
    }
    // The last block, FF 00 80, is what remains on disk: two lower-case hex digits a byte, without
    // separators, and a closing newline.
    EXPECT_EQ(ReadText(file.Path()), "kovhost channel state\nbytes ff0080\n");
}

TEST(ChannelStateFileTest, ABrokenFileIsIgnoredWithItsReason) {
    // In order: nothing at all, a wrong header, no bytes line, an extra line, an odd number of
    // digits, a digit that is not hex, no closing newline, and a header in the wrong case.
    const char* broken[] = {
        "",
        "garbage",
        "kovhost channel state\n",
        "kovhost channel state\nbytes 2a00\nmore\n",
        "kovhost channel state\nbytes 2a0\n",
        "kovhost channel state\nbytes 2a0g\n",
        "kovhost channel state\nbytes 2a000000",
        "KOVHOST CHANNEL STATE\nbytes 2a000000\n",
    };
    for (const char* text : broken) {
        std::string problem;
        EXPECT_FALSE(CChannelStateFile::Parse(text, &problem)) << text;
        EXPECT_FALSE(problem.empty()) << text;
    }
    // Two digits make one byte, so this is one byte over the limit and otherwise well formed; the
    // length is the one thing left to refuse.
    const std::string tooLong = "kovhost channel state\nbytes " +
                                std::string(2 * (CChannelStateFile::kMaxBytes + 1), '0') + "\n";
    std::string problem;
    EXPECT_FALSE(CChannelStateFile::Parse(tooLong, &problem));
    EXPECT_NE(problem.find("longer"), std::string::npos);
}

TEST(ChannelStateFileTest, LoadingAFolderOrAnUnwritablePlaceFails) {
    TempPrefix prefix;
    const std::string folder = prefix.Scratch() + "/a-folder";
    std::filesystem::create_directories(folder);
    // The path exists but is a folder, which must give a reason, unlike a path where nothing
    // exists.
    const CChannelStateFile inFolder(folder);
    const CChannelStateFile::Loaded loaded = inFolder.Load();
    EXPECT_FALSE(loaded.bytes);
    EXPECT_NE(loaded.problem, "");
    std::string error;
    // The parent of this path is a plain file, so no folder can be made there and saving has to
    // fail; the error must name the path.
    const CChannelStateFile underAFile(TempPrefix::WriteFile(prefix.Scratch() + "/f", "x") +
                                       "/state");
    EXPECT_FALSE(underAFile.Save({1, 2}, &error));
    EXPECT_NE(error.find(underAFile.Path()), std::string::npos);
}

} // namespace
