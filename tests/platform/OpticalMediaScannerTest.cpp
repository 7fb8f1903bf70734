/*
 * Checks how optical drives are found from two text tables, the kernel's drive list and the mount
 * table. The first tests give the parsers plain strings; the fixture's tests write both tables to
 * scratch files and point a scanner at them, so no real drive is needed. The scanner joins the
 * tables by device: a listed drive appears even without a disc, and a mounted disc file system
 * appears even when its device is not listed.
 */
#include "platform/drives/OpticalMediaScanner.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using kov::OpticalMediaScanner;

TEST(OpticalMediaScannerParsing, ReadsTheKernelsDriveNames) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> expected;
    };
    // Names come out in ascending order with digits compared as numbers, so sr2 precedes sr10.
    // Entries containing a slash are dropped while their neighbours on the same line are kept, and
    // a missing final newline does not lose the last name.
    const Case cases[] = {
        {"NoFile", "", {}},
        {"NoDrive", "CD-ROM information, Id: cdrom.c 3.20 2003/12/17\n\ndrive name:\t\n", {}},
        {"OneDrive", "CD-ROM information\n\ndrive name:\t\tsr0\ndrive speed:\t\t24\n", {"sr0"}},
        {"NewestFirst", "drive name:\t\tsr1\tsr0\n", {"sr0", "sr1"}},
        {"NaturalOrder", "drive name:\tsr10\tsr2\tsr1\n", {"sr1", "sr2", "sr10"}},
        {"NoTrailingNewline", "drive name:\tsr0", {"sr0"}},
        {"OnlyTheNameLine", "drive speed:\t\tsr9\ndrive name:\t\tsr0\n", {"sr0"}},
        {"PathsRefused", "drive name:\t../etc\tsr0\t/x\n", {"sr0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OpticalMediaScanner::ParseDriveNames(c.text), c.expected);
    }
}

TEST(OpticalMediaScannerParsing, ReadsTheMountTableWithItsEscapes) {
    // The doubled backslashes put the mount table's own octal escapes into the text: 040 is a
    // space and 134 a backslash. Of the five lines, the two-field one and the blank one are
    // skipped without ending the parse, which leaves three mounts.
    const auto mounts =
        OpticalMediaScanner::ParseMounts("/dev/sda1 / ext4 rw,relatime 0 0\n"
                                         "/dev/sr0 /media/user/MY\\040DISC iso9660 ro,nosuid 0 0\n"
                                         "short line\n"
                                         "\n"
                                         "tmpfs /run/back\\134slash tmpfs rw 0 0");
    ASSERT_EQ(mounts.size(), 3u);
    EXPECT_EQ(mounts[0].mountPoint, "/");
    EXPECT_EQ(mounts[1].source, "/dev/sr0");
    EXPECT_EQ(mounts[1].mountPoint, "/media/user/MY DISC");
    EXPECT_EQ(mounts[1].fsType, "iso9660");
    EXPECT_EQ(mounts[2].mountPoint, "/run/back\\slash");
}

class OpticalMediaScannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The path is resolved first so that expected paths still equal the scanner's results if
        // the scratch directory is reached through a link.
        root = std::filesystem::canonical(tmp.Scratch()).string();
        std::filesystem::create_directories(root + "/dev");
        std::filesystem::create_directories(root + "/media/a");
        std::filesystem::create_directories(root + "/media/b");
    }

    // Writes both tables and returns a scanner that reads them, with root + "/dev" as its device
    // directory. The names are separated by tabs, as in the kernel's line; an empty string gives
    // an empty info file, the same input as a system without the list.
    OpticalMediaScanner Scanner(const std::string& names, const std::string& mounts) {
        const std::string info = kovtest::TempPrefix::WriteFile(
            root + "/info", names.empty() ? "" : "drive name:\t" + names + "\n");
        const std::string table = kovtest::TempPrefix::WriteFile(root + "/mounts", mounts);
        return OpticalMediaScanner(kov::SystemTables{info, table, root + "/dev"});
    }

    kovtest::TempPrefix tmp;
    std::string root;
};

TEST_F(OpticalMediaScannerTest, FindsDrivesAndTheirMedia) {
    const std::string dev = root + "/dev";
    const std::string mountedA = dev + "/sr0 " + root + "/media/a iso9660 ro 0 0\n";
    const std::string mountedB = dev + "/sr1 " + root + "/media/b udf ro 0 0\n";
    struct Case {
        const char* name;
        std::string names;
        std::string mounts;
        std::vector<kov::OpticalDrive> expected;
    };
    // No device files exist here, so drives are reported from the tables alone. An unmounted drive
    // has an empty mount point. The loop device qualifies by its iso9660 file system, while the
    // vfat mount is ignored. Results are ordered by device even where the tables list sr1 first.
    const Case cases[] = {
        {"NoDrive", "", "/dev/sda1 / ext4 rw 0 0\n", {}},
        {"OneDriveEmpty", "sr0", "/dev/sda1 / ext4 rw 0 0\n", {{dev + "/sr0", ""}}},
        {"OneDriveMounted", "sr0", mountedA, {{dev + "/sr0", root + "/media/a"}}},
        {"TwoDrives",
         "sr1\tsr0",
         mountedB + mountedA,
         {{dev + "/sr0", root + "/media/a"}, {dev + "/sr1", root + "/media/b"}}},
        {"SecondDriveUnmounted",
         "sr0\tsr1",
         mountedB,
         {{dev + "/sr0", ""}, {dev + "/sr1", root + "/media/b"}}},
        {"DiscImageOnLoopDevice",
         "",
         "/dev/loop3 " + root + "/media/a iso9660 ro 0 0\n",
         {{"/dev/loop3", root + "/media/a"}}},
        {"DiscFileSystemOutsideTheKernelsList",
         "sr0",
         mountedA + mountedB,
         {{dev + "/sr0", root + "/media/a"}, {dev + "/sr1", root + "/media/b"}}},
        {"OtherFileSystemsAreNoDisc", "", "/dev/sdb1 " + root + "/media/a vfat rw 0 0\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = Scanner(c.names, c.mounts).Scan();
        // The sizes must agree before the loop, because it indexes both vectors with the same
        // counter.
        ASSERT_EQ(found.size(), c.expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].device, c.expected[i].device);
            EXPECT_EQ(found[i].mountPoint, c.expected[i].mountPoint);
        }
    }
}

TEST_F(OpticalMediaScannerTest, MatchesDevicesThroughLinks) {
    const std::string dev = root + "/dev";
    kovtest::TempPrefix::WriteFile(dev + "/sr0", "");
    // The link target is relative to the dev directory, so cdrom leads to the sr0 file beside it.
    // The kernel list says sr0 and the mount table says cdrom; a single result below shows that
    // both were taken as one device.
    std::filesystem::create_symlink("sr0", dev + "/cdrom");
    const auto scanner = Scanner("sr0", dev + "/cdrom " + root + "/media/a iso9660 ro 0 0\n");
    EXPECT_TRUE(scanner.IsOpticalDevice(dev + "/cdrom"));
    EXPECT_FALSE(scanner.IsOpticalDevice(dev + "/sda"));
    const auto found = scanner.Scan();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].mountPoint, root + "/media/a");
}

TEST_F(OpticalMediaScannerTest, KnowsOpticalMountPoints) {
    const std::string dev = root + "/dev";
    // The type "auto" says nothing about a disc, so media/a counts because its device is a listed
    // drive. media/b is mounted twice, and the later udf entry hides the ext4 one.
    const auto scanner = Scanner("sr0", dev + "/sr0 " + root + "/media/a auto ro 0 0\n" +
                                            "/dev/sdb1 " + root + "/media/b ext4 rw 0 0\n" +
                                            "/dev/loop0 " + root + "/media/b udf ro 0 0\n");
    EXPECT_TRUE(scanner.IsOpticalMountPoint(root + "/media/a"));
    EXPECT_TRUE(scanner.IsOpticalMountPoint(root + "/media/b")) << "the last mount is visible";
    // A directory that merely contains a mount point does not count as one.
    EXPECT_FALSE(scanner.IsOpticalMountPoint(root + "/media"));
    EXPECT_FALSE(scanner.IsOpticalMountPoint(root + "/dev"));
}

} // namespace
