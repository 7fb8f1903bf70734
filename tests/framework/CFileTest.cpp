// CFile finds its file as the runtime library does and opens only plain files.
#include "framework/CFile.h"
#include "direct.h"
#include "kov/kovplatform.h"
#include "support/SpecialFiles.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Each test gets its own prefix, so files written under drive_c by one do not show up in another.
class FileOpening : public ::testing::Test {
protected:
    // The file's content, or the cause of the failure to open it.
    static std::string ReadAll(const char* name) {
        CFile file;
        CFileException error;
        // A failure becomes text in the same form that Cause builds, so one string comparison
        // covers both outcomes.
        if (!file.Open(name, CFile::modeRead, &error)) {
            return "<cause " + std::to_string(error.m_cause) + ">";
        }
        std::string text(static_cast<std::size_t>(file.GetLength()), '\0');
        // Cutting the buffer to the count Read returns makes a short read show up as shorter text
        // instead of trailing zero bytes.
        text.resize(file.Read(text.data(), static_cast<UINT>(text.size())));
        file.Close();
        return text;
    }

    static std::string Cause(int cause) { return "<cause " + std::to_string(cause) + ">"; }

    kovtest::TempPrefix tmp;
};

TEST_F(FileOpening, NamesWithoutADriveCountFromTheCurrentDirectory) {
    kovtest::TempPrefix::WriteFile(tmp.Prefix() + "/drive_c/data/readme.txt", "read me");
    kovtest::TempPrefix::WriteFile(tmp.Prefix() + "/drive_c/data/docs/a.txt", "a");
    ASSERT_EQ(_chdir("C:\\data"), 0);
    struct Case {
        const char* name;
        std::string text;
    };
    // With C:\data current, "readme.txt" and "c:readme.txt" both reach C:\data\readme.txt. A
    // missing file in a directory that exists is fileNotFound, while a drive that is not mapped is
    // badPath.
    const Case cases[] = {
        {"readme.txt", "read me"},
        {"docs\\a.txt", "a"},
        {"\\data\\readme.txt", "read me"},
        {"c:readme.txt", "read me"},
        {"C:\\data\\readme.txt", "read me"},
        {"missing.txt", Cause(CFileException::fileNotFound)},
        {"q:readme.txt", Cause(CFileException::badPath)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadAll(c.name), c.text) << c.name;
    }
}

TEST_F(FileOpening, WhatIsNotAPlainFileIsDeniedAtOnce) {
    const std::string driveC = tmp.Prefix() + "/drive_c";
    std::filesystem::create_directories(driveC + "/folder");
    kovtest::MakeFifo(driveC + "/fifo.txt");
    kovtest::MakeLink("/dev/zero", driveC + "/zero.txt");
    // Set before the first open: opening a FIFO for reading can wait for a writer without end, and
    // /dev/zero never reaches an end of file.
    const kovtest::HangGuard guard;
    for (const char* name : {"C:\\folder", "C:\\fifo.txt", "C:\\zero.txt"}) {
        EXPECT_EQ(ReadAll(name), Cause(CFileException::accessDenied)) << name;
    }
}

TEST_F(FileOpening, LinksOnACdromDriveStayOnTheDisc) {
    ASSERT_TRUE(kov::MapDrive('h', kovtest::MakeDiscWithLinks(tmp.Scratch())));
    ASSERT_TRUE(kov::MarkDriveAsCdrom('h'));
    EXPECT_EQ(ReadAll("h:\\inside.txt"), "on the disc");
    EXPECT_EQ(ReadAll("h:\\docs\\again.txt"), "on the disc");
    // These must fail as a bad path instead of returning the content of another file.
    for (const char* name : {"h:\\absolute.txt", "h:\\relative.txt", "h:\\outdir\\secret.txt"}) {
        EXPECT_EQ(ReadAll(name), Cause(CFileException::badPath)) << name;
    }
}

} // namespace
