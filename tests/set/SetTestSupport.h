// What the set tests share: a fresh prefix per test, a folder beside the test program for set
// files (the set object looks for its file beside its own module), and a set whose paths a test
// may arrange.
#pragma once

#include "kov/kovplatform.h"
#include "set/CSet.h"
#include "set/CSetFileCodec.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace settest {

namespace fs = std::filesystem;

// A set whose fields a test can see and set.
class TestSet : public CSet {
public:
    using CSet::m_nCollections;
    using CSet::m_nEntries;
    using CSet::m_nService;
    using CSet::m_pReleaseBlock;
    using CSet::m_strCDPath;
    using CSet::m_strInstallPath;
    using CSet::m_strSetFile;
};

inline fs::path ExecutableFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Scrambles plain text line by line as it stands (no checks), so fixtures may hold what the
// authors' tool would refuse.
inline std::string ScrambleAsIs(const std::string& plain) {
    std::string bytes;
    std::size_t start = 0;
    while (start < plain.size()) {
        const std::size_t end = plain.find('\n', start);
        if (end == std::string::npos) {
            bytes += CSetFileCodec::ScrambleLine(plain.substr(start), false);
            break;
        }
        bytes += CSetFileCodec::ScrambleLine(plain.substr(start, end - start), true);
        start = end + 1;
    }
    return bytes;
}

class PrefixFixture : public ::testing::Test {
protected:
    void SetUp() override {
        tmp = std::make_unique<kovtest::TempPrefix>();
        prefix = tmp->Prefix();
        kov::PrefixPath();
        setFolderName = "set-test-" + std::to_string(getpid()) + "-" +
                        fs::path(tmp->Scratch()).filename().string();
        setFolder = ExecutableFolder() / setFolderName;
        fs::create_directories(setFolder);
    }

    void TearDown() override {
        std::error_code ec;
        fs::remove_all(setFolder, ec);
        tmp.reset();
    }

    // Writes a set file scrambled from plain text; its DOS path.
    std::string WriteSetFile(const std::string& plain, const std::string& name = "KOVDVD2.SET") {
        const fs::path path = setFolder / name;
        WriteBytes(path, ScrambleAsIs(plain));
        return DosPathOf(path);
    }

    static std::string DosPathOf(const fs::path& path) {
        const auto dos = kov::UnixToDosPath(path.string());
        EXPECT_TRUE(dos.has_value()) << path;
        return dos.value_or("");
    }

    // A set reading the given set file, with the paths the macros stand for.
    void UseSetFile(TestSet& set, const std::string& dosPath, const std::string& installPath = "",
                    const std::string& cdPath = "") {
        set.m_strSetFile = dosPath;
        set.m_strInstallPath = installPath;
        set.m_strCDPath = cdPath;
    }

    std::unique_ptr<kovtest::TempPrefix> tmp;
    fs::path prefix;
    std::string setFolderName;
    fs::path setFolder;
};

} // namespace settest
