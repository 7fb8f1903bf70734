/*
 * Sets up drive letters through the kov mapping calls and reads the outcome back through
 * GetLogicalDrives and GetDriveTypeA. The first group of tests maps folders and images by hand,
 * then adds mount tables or registry marks that change the type a letter reports. The second
 * leaves the optical drives unmapped and lets those named in a substitute drive list claim free
 * letters. Both work on a temporary prefix, and its tables have to be set before the query that
 * should see them. Setup calls are asserted, so a failed mapping ends the test before its
 * expectations run.
 */
#include "DriveTestPrefix.h"
#include "direct.h"
#include "kov/kovplatform.h"
#include "winbase.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// The drive mask keeps A in bit 0, so 'C' gives 1 << 2 = 4 and 'Z' gives 1 << 25. Pass uppercase
// letters: 'c' would ask for a shift by 34, more than a DWORD has bits.
DWORD Bit(char letter) {
    return DWORD{1} << (letter - 'A');
}

class DriveTypes : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each one starts with its own
    // prefix.
    kovtest::DriveTestPrefix tmp;
};

TEST_F(DriveTypes, TheDefaultPrefixHasCAndZ) {
    EXPECT_EQ(GetLogicalDrives(), Bit('C') | Bit('Z'));
}

TEST_F(DriveTypes, EveryMappedLetterIsADrive) {
    ASSERT_TRUE(kov::MapDrive('e', tmp.MakeFolder("e")));
    ASSERT_TRUE(kov::MapDriveDevice('F', tmp.Scratch() + "/disc.iso"));
    // Mapping a folder that does not exist still succeeds, and the letter still appears in the
    // mask. Its absence only shows in the drive type.
    ASSERT_TRUE(kov::MapDrive('y', tmp.Scratch() + "/missing"));
    EXPECT_EQ(GetLogicalDrives(), Bit('C') | Bit('E') | Bit('F') | Bit('Y') | Bit('Z'));
    // Mapped as 'e' and removed as 'E': the case of the letter does not matter.
    ASSERT_TRUE(kov::UnmapDrive('E'));
    EXPECT_EQ(GetLogicalDrives(), Bit('C') | Bit('F') | Bit('Y') | Bit('Z'));
}

TEST_F(DriveTypes, FollowTheMappingAndTheMountTable) {
    const std::string cdMount = tmp.MakeFolder("media/cdrom");
    const std::string loopMount = tmp.MakeFolder("media/image");
    // The two mounts reach DRIVE_CDROM by different routes. The line for sr0 has the type auto, so
    // d: must be recognised by its device being in the drive list. The loop device is not in that
    // list, so e: must be recognised by iso9660.
    tmp.SetTables(kovtest::DriveTestPrefix::CdromInfo("sr0"),
                  tmp.DeviceFolder() + "/sr0 " + cdMount + " auto ro 0 0\n" + "/dev/loop5 " +
                      loopMount + " iso9660 ro 0 0\n");
    // The image is 4096 zero bytes with no file system in it, so f: is a CD-ROM drive because of
    // how it was mapped, not because of what the image holds.
    const std::string image =
        kovtest::TempPrefix::WriteFile(tmp.Scratch() + "/disc.iso", std::string(4096, '\0'));
    ASSERT_TRUE(kov::MapDrive('d', cdMount));
    ASSERT_TRUE(kov::MapDrive('e', loopMount));
    ASSERT_TRUE(kov::MapDriveDevice('f', image));
    ASSERT_TRUE(kov::MapDriveDevice('g', tmp.Scratch() + "/gone.iso"));
    ASSERT_TRUE(kov::MapDrive('h', tmp.Scratch() + "/missing"));
    ASSERT_TRUE(kov::MapDrive('i', tmp.MakeFolder("plain")));

    struct Case {
        const char* root;
        UINT expected;
    };
    // Only the drive part of the root counts: i:\sub\dir reports the type of i: although this test
    // creates no such folder. An unmapped letter, an empty string, a digit and a server share all
    // give DRIVE_NO_ROOT_DIR.
    const Case cases[] = {
        {"c:\\", DRIVE_FIXED},       {"C:", DRIVE_FIXED},
        {"c:/", DRIVE_FIXED},        {"c:\\windows", DRIVE_FIXED},
        {"Z:\\", DRIVE_FIXED},       {"d:\\", DRIVE_CDROM}, // mount point of a kernel optical drive
        {"E:\\", DRIVE_CDROM},                              // a disc file system on a loop device
        {"f:\\", DRIVE_CDROM},                              // an image file
        {"g:", DRIVE_CDROM},         // an image that is not there: a drive without its disc
        {"h:\\", DRIVE_NO_ROOT_DIR}, // a folder that is not there
        {"i:\\", DRIVE_FIXED},       {"i:\\sub\\dir", DRIVE_FIXED},
        {"q:\\", DRIVE_NO_ROOT_DIR}, {"", DRIVE_NO_ROOT_DIR},
        {"1:\\", DRIVE_NO_ROOT_DIR}, {"\\\\server\\share\\", DRIVE_NO_ROOT_DIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        EXPECT_EQ(GetDriveTypeA(c.root), c.expected);
    }
}

TEST_F(DriveTypes, NullAndRelativeRootsMeanTheCurrentDrive) {
    // The mapping is made before the image exists; the file is in place by the time _chdrive makes
    // f: current.
    ASSERT_TRUE(kov::MapDriveDevice('f', tmp.Scratch() + "/gone.iso"));
    kovtest::TempPrefix::WriteFile(tmp.Scratch() + "/gone.iso", "image");
    EXPECT_EQ(GetDriveTypeA(nullptr), DRIVE_FIXED);
    EXPECT_EQ(GetDriveTypeA("\\"), DRIVE_FIXED);
    // _chdrive counts from 1 for A, so 6 is F. The same null and backslash roots change from fixed
    // to CD-ROM because the current drive changed.
    ASSERT_EQ(_chdrive(6), 0);
    EXPECT_EQ(GetDriveTypeA(nullptr), DRIVE_CDROM);
    EXPECT_EQ(GetDriveTypeA("\\"), DRIVE_CDROM);
}

TEST_F(DriveTypes, AFolderMarkedAsCdromIsOne) {
    ASSERT_TRUE(kov::MapDrive('e', tmp.MakeFolder("disc")));
    // This baseline shows that the folder alone is a fixed drive, so the CD-ROM type below can
    // only come from the mark.
    ASSERT_EQ(GetDriveTypeA("e:\\"), DRIVE_FIXED);
    ASSERT_TRUE(kov::MarkDriveAsCdrom('E'));
    EXPECT_EQ(GetDriveTypeA("e:\\"), DRIVE_CDROM);
    EXPECT_EQ(GetDriveTypeA("c:\\"), DRIVE_FIXED);
    // Passing false takes the mark away and the type of the mapped folder shows again.
    ASSERT_TRUE(kov::MarkDriveAsCdrom('e', false));
    EXPECT_EQ(GetDriveTypeA("e:\\"), DRIVE_FIXED);
}

TEST_F(DriveTypes, TheMarkIsARegistryValueAsWineKeepsIt) {
    ASSERT_TRUE(kov::MapDrive('e', tmp.MakeFolder("disc")));
    ASSERT_TRUE(kov::MarkDriveAsCdrom('E'));
    HKEY key = nullptr;
    // The mark is read through the registry calls rather than through kov, which pins the key, the
    // value name and the text as a stored format. The drive was marked as 'E' and is looked up as
    // "e:".
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kov\\Drives", 0, KEY_QUERY_VALUE, &key),
              ERROR_SUCCESS);
    // The zero fill keeps the text terminated, so the string comparison stays within the array
    // even if the query fails.
    char value[16] = {};
    DWORD size = sizeof(value);
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "e:", nullptr, &type, reinterpret_cast<BYTE*>(value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_STREQ(value, "cdrom");
    RegCloseKey(key);
    // A digit is no drive letter, so the mark is refused.
    EXPECT_FALSE(kov::MarkDriveAsCdrom('1'));
}

TEST_F(DriveTypes, TheRegistryCanNameEveryType) {
    ASSERT_TRUE(kov::MapDrive('e', tmp.MakeFolder("disc")));
    HKEY key = nullptr;
    // No drive has been marked in this test, so the key may not exist yet; RegCreateKeyExA opens
    // it or creates it. Registry key names ignore case, so this is the same key as the SOFTWARE
    // spelling above.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Kov\\Drives", 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    struct Case {
        const char* word;
        UINT expected;
    };
    // Known words are matched without regard to case. An unknown, empty or overlong word is
    // ignored, and the drive keeps the type of its mapped folder, DRIVE_FIXED here.
    const Case cases[] = {
        {"cdrom", DRIVE_CDROM},
        {"CDROM", DRIVE_CDROM},
        {"hd", DRIVE_FIXED},
        {"network", DRIVE_REMOTE},
        {"floppy", DRIVE_REMOVABLE},
        {"ramdisk", DRIVE_RAMDISK},
        {"rubbish", DRIVE_FIXED},
        {"", DRIVE_FIXED},
        {"a type word far longer than any type word is", DRIVE_FIXED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // The stored size of a REG_SZ value includes the terminating NUL, so "hd" is written as 3
        // bytes.
        ASSERT_EQ(RegSetValueExA(key, "e:", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.word),
                                 static_cast<DWORD>(std::strlen(c.word) + 1)),
                  ERROR_SUCCESS);
        EXPECT_EQ(GetDriveTypeA("e:\\"), c.expected);
    }
    // The same value now holds a number instead of text, so it is ignored like an unknown word.
    const DWORD number = 5;
    ASSERT_EQ(RegSetValueExA(key, "e:", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                             sizeof(number)),
              ERROR_SUCCESS);
    EXPECT_EQ(GetDriveTypeA("e:\\"), DRIVE_FIXED) << "only a text names a type";
    RegCloseKey(key);
}

TEST_F(DriveTypes, AMarkedDriveWithoutItsFolderIsStillACdromDrive) {
    ASSERT_TRUE(kov::MapDrive('e', tmp.Scratch() + "/not-mounted"));
    // Without the mark a missing folder reports DRIVE_NO_ROOT_DIR; the mark takes precedence over
    // that check.
    ASSERT_TRUE(kov::MarkDriveAsCdrom('e'));
    EXPECT_EQ(GetDriveTypeA("e:\\"), DRIVE_CDROM);
}

// With nothing configured, the machine's optical drives come up by themselves.
class DetectedDrives : public ::testing::Test {
protected:
    // Only the disc contents are made here; each test sets its own tables. The two discs hold
    // different files, so a path lookup shows which disc landed on which letter.
    void SetUp() override {
        first = tmp.MakeFolder("media/first");
        second = tmp.MakeFolder("media/second");
        kovtest::TempPrefix::WriteFile(first + "/VIDEO_TS/VIDEO_TS.IFO", "DVDVIDEO");
        kovtest::TempPrefix::WriteFile(second + "/disc.id", "[Marrowdeck]\nid=2\n");
    }

    // Builds one mount table line: device, folder, file system, options and two numbers. The
    // device path starts at the prefix's own device folder, and the line ends in a newline so that
    // several can be joined.
    std::string MountLine(const std::string& device, const std::string& folder) {
        return tmp.DeviceFolder() + "/" + device + " " + folder + " iso9660 ro 0 0\n";
    }

    kovtest::DriveTestPrefix tmp;
    std::string first;
    std::string second;
};

TEST_F(DetectedDrives, NoOpticalDriveAddsNothing) {
    // The drive list is empty and the one mount is an ordinary disk, which must not claim a
    // letter.
    tmp.SetTables(kovtest::DriveTestPrefix::CdromInfo(""), "/dev/sda1 / ext4 rw 0 0\n");
    EXPECT_EQ(GetLogicalDrives(), Bit('C') | Bit('Z'));
    EXPECT_EQ(GetDriveTypeA("d:\\"), DRIVE_NO_ROOT_DIR);
}

TEST_F(DetectedDrives, AMountedDiscBecomesDriveD) {
    tmp.SetTables(kovtest::DriveTestPrefix::CdromInfo("sr0"), MountLine("sr0", first));
    EXPECT_EQ(GetLogicalDrives(), Bit('C') | Bit('D') | Bit('Z'));
    EXPECT_EQ(GetDriveTypeA("d:\\"), DRIVE_CDROM);
    // The lowercase DOS path finds the uppercase names on disk, and the result carries the
    // spelling on disk. The way back yields an uppercase drive letter.
    EXPECT_EQ(kov::DosToUnixPath("d:\\video_ts\\video_ts.ifo"), first + "/VIDEO_TS/VIDEO_TS.IFO");
    EXPECT_EQ(kov::UnixToDosPath(first + "/VIDEO_TS"), "D:\\VIDEO_TS");
    EXPECT_EQ(_chdrive(4), 0);
}

TEST_F(DetectedDrives, TwoDrivesTakeTheFirstFreeLetters) {
    ASSERT_TRUE(kov::MapDrive('d', tmp.MakeFolder("data")));
    // The list names sr1 first, yet sr0 takes the earlier letter, so the order in the list does
    // not decide. D is held by a plain folder, so the letters handed out are E and F.
    tmp.SetTables(kovtest::DriveTestPrefix::CdromInfo("sr1\tsr0"),
                  MountLine("sr0", first) + MountLine("sr1", second));
    EXPECT_EQ(GetLogicalDrives(), Bit('C') | Bit('D') | Bit('E') | Bit('F') | Bit('Z'));
    EXPECT_EQ(GetDriveTypeA("d:\\"), DRIVE_FIXED);
    EXPECT_EQ(GetDriveTypeA("e:\\"), DRIVE_CDROM);
    EXPECT_EQ(GetDriveTypeA("f:\\"), DRIVE_CDROM);
    EXPECT_EQ(kov::DosToUnixPath("e:\\VIDEO_TS"), first + "/VIDEO_TS");
    EXPECT_EQ(kov::DosToUnixPath("F:\\DISC.ID"), second + "/disc.id");
}

TEST_F(DetectedDrives, ADriveWithoutAMountedDiscIsThereButNotReady) {
    // Only sr1 has a mount line. The empty sr0 still takes D, which pushes the mounted disc to E.
    tmp.SetTables(kovtest::DriveTestPrefix::CdromInfo("sr0\tsr1"), MountLine("sr1", second));
    EXPECT_EQ(GetLogicalDrives(), Bit('C') | Bit('D') | Bit('E') | Bit('Z'));
    EXPECT_EQ(GetDriveTypeA("d:\\"), DRIVE_CDROM);
    EXPECT_EQ(_chdrive(4), -1) << "no medium in the device";
    // The failed change leaves the current drive at 3, which is C.
    EXPECT_EQ(_getdrive(), 3);
    EXPECT_EQ(_chdrive(5), 0);
    EXPECT_FALSE(kov::DosToUnixPath("d:\\disc.id").has_value());
}

TEST_F(DetectedDrives, AnExplicitCdromDriveTurnsDetectionOff) {
    tmp.SetTables(kovtest::DriveTestPrefix::CdromInfo("sr0"), MountLine("sr0", first));
    // This test never creates the image. The mapping alone is enough to keep sr0 from getting a
    // letter.
    ASSERT_TRUE(kov::MapDriveDevice('x', tmp.Scratch() + "/disc.iso"));
    EXPECT_EQ(GetLogicalDrives(), Bit('C') | Bit('X') | Bit('Z'));
}

TEST_F(DetectedDrives, AFolderMountedFromTheDriveIsExplicitEnough) {
    tmp.SetTables(kovtest::DriveTestPrefix::CdromInfo("sr0"), MountLine("sr0", first));
    // This is an ordinary folder mapping, but the folder is the mount point of sr0. That makes r:
    // a CD-ROM drive, and no second letter is added for the same disc.
    ASSERT_TRUE(kov::MapDrive('r', first));
    EXPECT_EQ(GetLogicalDrives(), Bit('C') | Bit('R') | Bit('Z'));
    EXPECT_EQ(GetDriveTypeA("r:\\"), DRIVE_CDROM);
}

TEST_F(DetectedDrives, LettersRunOutAtZ) {
    for (char letter = 'D'; letter <= 'Y'; ++letter) {
        ASSERT_TRUE(kov::MapDrive(letter, tmp.MakeFolder(std::string("plain-") + letter)));
    }
    tmp.SetTables(kovtest::DriveTestPrefix::CdromInfo("sr0\tsr1"),
                  MountLine("sr0", first) + MountLine("sr1", second));
    // With C to Z occupied, freeing Q leaves one letter for two drives: sr0 takes it and sr1 gets
    // none. A and B are free as well but are not handed out.
    ASSERT_TRUE(kov::UnmapDrive('Q'));
    // The subtraction sets bits 0 to 25, one for each letter; clearing A and B leaves the 24
    // letters from C to Z.
    const DWORD all = (DWORD{1} << 26) - 1;
    EXPECT_EQ(GetLogicalDrives(), all & ~(Bit('A') | Bit('B')));
    EXPECT_EQ(kov::DosToUnixPath("q:\\VIDEO_TS"), first + "/VIDEO_TS");
}

} // namespace
