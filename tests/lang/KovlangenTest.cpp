// The generator as the build runs it: a good file gives a source, a bad one a message that
// names the file and line, a failing exit code and no source.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class KovlangenTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kovlangen-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Runs kovlangen on a text file of these contents; the exit code.
    int Run(const std::string& contents) {
        std::ofstream(folder + "/xx.txt", std::ios::binary) << contents;
        const std::string command = std::string("'") + KOVLANGEN + "' '" + folder + "/xx.txt' '" +
                                    folder + "/out.cpp' 2>'" + folder + "/stderr'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& name) const {
        return std::filesystem::exists(folder + "/" + name);
    }

    std::string folder;
};

TEST_F(KovlangenTest, WritesTheTableOfAGoodFile) {
    ASSERT_EQ(Run("12 = \"Caf\xC3\xA9\"\n"), 0) << Read("stderr");
    EXPECT_NE(Read("out.cpp").find("{12, \"Caf\\xE9\"}"), std::string::npos) << Read("out.cpp");
}

TEST_F(KovlangenTest, FailsAtTheLineOfACharacterTheCodePageLacks) {
    EXPECT_EQ(Run("1 = \"ok\"\n2 = \"\xE2\x86\x92\"\n"), 1);
    EXPECT_NE(Read("stderr").find("xx.txt:2: the character"), std::string::npos) << Read("stderr");
    EXPECT_FALSE(Exists("out.cpp"));
}

TEST_F(KovlangenTest, FailsOnAFileWithoutStrings) {
    EXPECT_EQ(Run("# nothing yet\n"), 1);
    EXPECT_NE(Read("stderr").find("holds no strings"), std::string::npos) << Read("stderr");
    EXPECT_FALSE(Exists("out.cpp"));
}

} // namespace
