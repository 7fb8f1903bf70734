/*
 * Exercises the C runtime's calls for the current drive and directory against a temporary prefix
 * in which D: is a folder with nested directories. Drives are numbered from 1 for A:, so C: is 3
 * and D: is 4; for _getdcwd, 0 means the current drive. One drive is current at a time, but each
 * drive remembers its own directory, and the tests check both after successful and failed changes.
 */
#include "DriveTestPrefix.h"
#include "direct.h"
#include "kov/kovplatform.h"
#include "winbase.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

class CurrentDriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        disc = tmp.MakeFolder("disc");
        // The names on disk have capitals, while some tests change to them in lower case. The
        // directory reported afterwards keeps the spelling that was passed in.
        kovtest::TempPrefix::WriteFile(disc + "/Sub/Deeper/file.txt", "x");
        ASSERT_TRUE(kov::MapDrive('d', disc));
    }

    // Turns a null result into a text that is no path, so a failure shows up as a readable
    // mismatch instead of building a string from null.
    static std::string Cwd(int drive) {
        char buffer[MAX_PATH];
        return _getdcwd(drive, buffer, MAX_PATH) != nullptr ? buffer : "<failed>";
    }

    kovtest::DriveTestPrefix tmp;
    std::string disc;
};

TEST_F(CurrentDriveTest, StartsOnCAtTheRootOfEveryDrive) {
    EXPECT_EQ(_getdrive(), 3);
    EXPECT_EQ(Cwd(0), "C:\\");
    EXPECT_EQ(Cwd(4), "D:\\");
    EXPECT_EQ(Cwd(26), "Z:\\");
}

TEST_F(CurrentDriveTest, ChangesToAReadyDrive) {
    ASSERT_EQ(_chdrive(4), 0);
    EXPECT_EQ(_getdrive(), 4);
    EXPECT_EQ(Cwd(0), "D:\\");
    ASSERT_EQ(_chdrive(3), 0);
    EXPECT_EQ(_getdrive(), 3);
}

TEST_F(CurrentDriveTest, KeepsTheCurrentDriveWhenTheNewOneIsNotThereOrNotReady) {
    // Four ways of not being ready: E: is a CD-ROM drive whose folder does not exist, F: one whose
    // folder is empty, G: a device that is not there, and H: an ordinary drive whose folder is
    // missing.
    ASSERT_TRUE(kov::MapDrive('e', tmp.Scratch() + "/no-medium"));
    ASSERT_TRUE(kov::MarkDriveAsCdrom('e'));
    ASSERT_TRUE(kov::MapDrive('f', tmp.MakeFolder("empty-mount-point")));
    ASSERT_TRUE(kov::MarkDriveAsCdrom('f'));
    ASSERT_TRUE(kov::MapDriveDevice('g', tmp.DeviceFolder() + "/sr9"));
    ASSERT_TRUE(kov::MapDrive('h', tmp.Scratch() + "/gone"));
    // Moves off the default C: first, so that staying on D: can be told from falling back to the
    // start.
    ASSERT_EQ(_chdrive(4), 0);
    // After the four drives come Q:, which is not mapped, and 0, 27 and -1, which name no drive.
    // _chdrive does not take 0 for the current drive as _getdcwd does.
    for (int drive : {5, 6, 7, 8, 17, 0, 27, -1}) {
        SCOPED_TRACE(drive);
        EXPECT_EQ(_chdrive(drive), -1);
        EXPECT_EQ(_getdrive(), 4);
    }
    // A directory on a drive without its medium is as unreachable as the drive itself.
    for (const char* path : {"e:\\", "f:\\", "g:\\", "h:\\"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(_chdir(path), -1);
        EXPECT_EQ(_getdrive(), 4);
    }
}

// The counterpart of F: above: on a drive marked as CD-ROM, a folder with something in it counts
// as a disc.
TEST_F(CurrentDriveTest, AMarkedFolderWithFilesIsReady) {
    ASSERT_TRUE(kov::MarkDriveAsCdrom('d'));
    EXPECT_EQ(_chdrive(4), 0);
}

TEST_F(CurrentDriveTest, KeepsADirectoryPerDrive) {
    ASSERT_EQ(_chdir("d:\\sub\\deeper"), 0);
    EXPECT_EQ(_getdrive(), 4) << "_chdir to another drive makes it current";
    EXPECT_EQ(Cwd(4), "D:\\sub\\deeper");
    EXPECT_EQ(Cwd(3), "C:\\");
    ASSERT_EQ(_chdrive(3), 0);
    // Without a letter the path belongs to the current drive, now C:, and D: keeps its directory.
    ASSERT_EQ(_chdir("windows"), 0);
    EXPECT_EQ(Cwd(0), "C:\\windows");
    EXPECT_EQ(Cwd(4), "D:\\sub\\deeper");
    // A letter without a backslash is relative to that drive's own directory, so D:\sub\deeper
    // becomes D:\sub although C: was current. It makes D: current as well, which is why the lone
    // backslash that follows goes to the root of D:.
    ASSERT_EQ(_chdir("d:.."), 0);
    EXPECT_EQ(Cwd(4), "D:\\sub");
    ASSERT_EQ(_chdir("\\"), 0);
    EXPECT_EQ(Cwd(4), "D:\\");
    EXPECT_EQ(_chdir("d:\\missing"), -1);
    EXPECT_EQ(errno, ENOENT);
    // A file is no directory. Both failed changes must leave D: at its root.
    EXPECT_EQ(_chdir("d:\\sub\\deeper\\file.txt"), -1);
    EXPECT_EQ(Cwd(4), "D:\\");
}

TEST_F(CurrentDriveTest, GetdcwdChecksItsBuffer) {
    ASSERT_EQ(_chdir("d:\\Sub"), 0);
    // "D:\Sub" has 6 characters and needs 7 bytes with its terminator, so this buffer is one short
    // and the next one just fits.
    char small[6];
    errno = 0;
    EXPECT_EQ(_getdcwd(4, small, sizeof(small)), nullptr);
    EXPECT_EQ(errno, ERANGE);
    char exact[7];
    EXPECT_EQ(_getdcwd(4, exact, sizeof(exact)), exact);
    EXPECT_STREQ(exact, "D:\\Sub");
    // With a null buffer the call allocates one itself, and the caller has to release it with
    // free.
    char* allocated = _getdcwd(4, nullptr, 0);
    ASSERT_NE(allocated, nullptr);
    EXPECT_STREQ(allocated, "D:\\Sub");
    std::free(allocated);
    errno = 0;
    EXPECT_EQ(_getdcwd(17, exact, sizeof(exact)), nullptr);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(_getdcwd(27, exact, sizeof(exact)), nullptr);
}

// The reset drops the directory remembered for D: along with the choice of current drive.
TEST_F(CurrentDriveTest, APlatformResetGoesBackToC) {
    ASSERT_EQ(_chdir("d:\\Sub"), 0);
    kov::ResetPlatformState();
    EXPECT_EQ(_getdrive(), 3);
    EXPECT_EQ(Cwd(4), "D:\\");
}

} // namespace
