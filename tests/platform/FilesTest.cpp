/*
 * Reads files by DOS path through CreateFileA, ReadFile and CloseHandle, and checks the error code
 * left behind when something is refused. Each test starts with a small folder mapped as e:, and
 * some add further drives, links or special files. Tests that look at GetLastError set it to 0
 * first, so a code left by an earlier call cannot satisfy them. A handle that opens is closed by
 * the test itself, since the fixture keeps no record of it.
 */
#include "DriveTestPrefix.h"
#include "direct.h"
#include "kov/kovplatform.h"
#include "support/SpecialFiles.h"
#include "winbase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ReadingFiles : public ::testing::Test {
protected:
    void SetUp() override {
        disc = tmp.MakeFolder("disc");
        kovtest::TempPrefix::WriteFile(disc + "/VIDEO_TS/VIDEO_TS.IFO", "DVDVIDEO-VMG and more");
        kovtest::TempPrefix::WriteFile(disc + "/short.ifo", "DVD");
        ASSERT_TRUE(kov::MapDrive('e', disc));
    }

    // Opens an existing file for reading and never creates one. The flags can be replaced so that
    // a test can ask for a folder with FILE_FLAG_BACKUP_SEMANTICS.
    static HANDLE Open(const char* path, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
        return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags,
                           nullptr);
    }

    // Reads on from the current position until ReadFile fails or delivers 0 bytes, and leaves the
    // handle open. The chunk must not exceed the 64 bytes of the buffer. With a chunk of 5, the 13
    // characters "-VMG and more" arrive as 5, 5 and 3.
    static std::string ReadAll(HANDLE h, DWORD chunk) {
        std::string text;
        char buffer[64];
        DWORD got = 0;
        while (ReadFile(h, buffer, chunk, &got, nullptr) && got > 0) {
            text.append(buffer, got);
        }
        return text;
    }

    kovtest::DriveTestPrefix tmp;
    std::string disc;
};

TEST_F(ReadingFiles, ReadsAFileByItsDosPath) {
    const HANDLE h = Open("e:\\video_ts\\Video_ts.ifo");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buffer[8];
    // The odd starting value proves that ReadFile itself writes the count.
    DWORD got = 99;
    ASSERT_TRUE(ReadFile(h, buffer, 8, &got, nullptr));
    EXPECT_EQ(got, 8u);
    EXPECT_EQ(std::string(buffer, 8), "DVDVIDEO");
    EXPECT_EQ(ReadAll(h, 5), "-VMG and more");
    // Success with a count of 0 is how the end of a file shows, and it is what ends the loop in
    // ReadAll.
    ASSERT_TRUE(ReadFile(h, buffer, 8, &got, nullptr)) << "the end of the file is no error";
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(CloseHandle(h));
}

TEST_F(ReadingFiles, AShortFileGivesWhatItHas) {
    const HANDLE h = Open("E:\\SHORT.IFO");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buffer[8];
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(h, buffer, 8, &got, nullptr));
    EXPECT_EQ(got, 3u);
    EXPECT_TRUE(CloseHandle(h));
}

TEST_F(ReadingFiles, FailsAsWindowsDoes) {
    // f: and g: differ in the mark. The missing folder behind f: is a path that cannot be found,
    // while the empty folder behind g:, marked as a CD-ROM drive, counts as a drive without a disc
    // and gives ERROR_NOT_READY.
    ASSERT_TRUE(kov::MapDrive('f', tmp.Scratch() + "/missing"));
    ASSERT_TRUE(kov::MapDrive('g', tmp.MakeFolder("empty-mount-point")));
    ASSERT_TRUE(kov::MarkDriveAsCdrom('g'));
    struct Case {
        const char* path;
        DWORD error;
    };
    // A missing last name gives ERROR_FILE_NOT_FOUND, but a missing folder on the way gives
    // ERROR_PATH_NOT_FOUND, and so does a file used as a folder. An existing folder is refused
    // with ERROR_ACCESS_DENIED because the default flags lack backup semantics.
    const Case cases[] = {
        {"e:\\none.ifo", ERROR_FILE_NOT_FOUND},
        {"e:\\nowhere\\none.ifo", ERROR_PATH_NOT_FOUND},
        {"e:\\short.ifo\\below", ERROR_PATH_NOT_FOUND},
        {"e:\\VIDEO_TS", ERROR_ACCESS_DENIED},
        {"e:\\", ERROR_ACCESS_DENIED},
        {"q:\\VIDEO_TS\\VIDEO_TS.IFO", ERROR_PATH_NOT_FOUND},
        {"f:\\x", ERROR_PATH_NOT_FOUND},
        {"g:\\VIDEO_TS\\VIDEO_TS.IFO", ERROR_NOT_READY},
        {"g:\\disc.id", ERROR_NOT_READY},
        {"", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SetLastError(0);
        EXPECT_EQ(Open(c.path), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(ReadingFiles, OffersReadingOnly) {
    SetLastError(0);
    // The file exists and could be read, so it is the added write access that is refused.
    EXPECT_EQ(CreateFileA("e:\\short.ifo", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Read access does not help when the disposition would create a file.
    EXPECT_EQ(CreateFileA("e:\\new.txt", GENERIC_READ, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
}

TEST_F(ReadingFiles, ADirectoryOpensWithBackupSemanticsButDoesNotRead) {
    const HANDLE h = Open("e:\\video_ts", FILE_FLAG_BACKUP_SEMANTICS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buffer[8];
    // The count starts at 5 so that the check below shows a failed read resetting it to 0.
    DWORD got = 5;
    EXPECT_FALSE(ReadFile(h, buffer, 8, &got, nullptr));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(CloseHandle(h));
}

TEST_F(ReadingFiles, ClosedAndUnknownHandlesAreRejected) {
    const HANDLE h = Open("e:\\short.ifo");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(CloseHandle(h));
    // Opening again right after closing is when a handle value would most easily be reused. As the
    // new value differs, the old handle cannot reach the newly opened file in the checks below.
    const HANDLE next = Open("e:\\short.ifo");
    EXPECT_NE(next, h) << "a closed handle value is not given out again";
    char buffer[8];
    DWORD got = 0;
    SetLastError(0);
    EXPECT_FALSE(ReadFile(h, buffer, 8, &got, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, buffer, 8, &got, nullptr));
    SetLastError(0);
    // The handle is valid here; the call fails because there is no place for the count and no
    // OVERLAPPED structure either.
    EXPECT_FALSE(ReadFile(next, buffer, 8, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(CloseHandle(next));
}

TEST_F(ReadingFiles, RelativePathsCountFromTheCurrentDirectory) {
    ASSERT_EQ(_chdir("e:\\VIDEO_TS"), 0);
    // Four ways to the same file from e:\VIDEO_TS: a bare name, a name relative to the directory
    // of drive e:, a path from the root of the current drive, and a path through the parent
    // folder.
    for (const char* path : {"video_ts.ifo", "e:video_ts.ifo", "\\VIDEO_TS\\VIDEO_TS.IFO",
                             "..\\video_ts\\video_ts.ifo"}) {
        SCOPED_TRACE(path);
        const HANDLE h = Open(path);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(ReadAll(h, 64), "DVDVIDEO-VMG and more");
        EXPECT_TRUE(CloseHandle(h));
    }
}

TEST_F(ReadingFiles, WhatIsNotAPlainFileIsRefusedAtOnce) {
    kovtest::MakeFifo(disc + "/VIDEO_TS/FIFO.IFO");
    kovtest::MakeLink("/dev/zero", disc + "/zero.ifo");
    kovtest::MakeLink("/dev/null", disc + "/null.ifo");
    // Opening a FIFO for reading can wait for a writer, and /dev/zero never ends, so the guard is
    // set up before the first open.
    const kovtest::HangGuard guard;
    for (const char* path : {"e:\\video_ts\\fifo.ifo", "e:\\zero.ifo", "e:\\null.ifo"}) {
        // Backup semantics admits folders, but it must not open a way to pipes and devices.
        for (const DWORD flags : {FILE_ATTRIBUTE_NORMAL, FILE_FLAG_BACKUP_SEMANTICS}) {
            SCOPED_TRACE(std::string(path) + (flags == FILE_ATTRIBUTE_NORMAL ? "" : " as folder"));
            SetLastError(0);
            EXPECT_EQ(Open(path, flags), INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        }
    }
}

TEST_F(ReadingFiles, LinksOnACdromDriveStayOnTheDisc) {
    ASSERT_TRUE(kov::MapDrive('h', kovtest::MakeDiscWithLinks(tmp.Scratch())));
    // The mark makes h: a CD-ROM drive, the kind of drive whose links are tested here.
    ASSERT_TRUE(kov::MarkDriveAsCdrom('h'));
    for (const char* path : {"h:\\inside.txt", "h:\\docs\\again.txt"}) {
        SCOPED_TRACE(path);
        const HANDLE h = Open(path);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(ReadAll(h, 64), "on the disc");
        EXPECT_TRUE(CloseHandle(h));
    }
    // These paths give the same error as a missing folder. The guard covers the opens because a
    // link loop is among them.
    const kovtest::HangGuard guard;
    for (const char* path :
         {"h:\\absolute.txt", "h:\\relative.txt", "h:\\outdir\\secret.txt", "h:\\loop.txt"}) {
        SCOPED_TRACE(path);
        SetLastError(0);
        EXPECT_EQ(Open(path), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    }
}

} // namespace
