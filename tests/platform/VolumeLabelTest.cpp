// Labels of real disc images made with genisoimage.
#include "DriveTestPrefix.h"
#include "direct.h"
#include "kov/kovplatform.h"
#include "platform/drives/VolumeLabelReader.h"
#include "winbase.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

class DiscImages : public ::testing::Test {
protected:
    void SetUp() override {
        content = tmp.MakeFolder("content");
        kovtest::TempPrefix::WriteFile(content + "/VIDEO_TS/VIDEO_TS.IFO", "DVDVIDEO-VMG");
    }

    // Builds an image of the content folder; options such as "-J" or "-udf".
    std::string MakeImage(const std::string& name, const std::string& label,
                          const std::string& options) {
        const std::string image = tmp.Scratch() + "/" + name;
        // The single quotes keep a label with a space, such as "Holiday 2026", as one argument to
        // the shell.
        const std::string command = "genisoimage -quiet " + options + " -V '" + label + "' -o '" +
                                    image + "' '" + content + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) {
            // The ASSERT macros cannot be used in a function that returns a value, so the failure
            // is recorded and the path is returned all the same.
            ADD_FAILURE() << "genisoimage failed: " << command;
        }
        return image;
    }

    // The defaults are zero or FALSE, so a value the call did not fill in fails the checks for a
    // nonzero serial or flag.
    struct Volume {
        BOOL ok = FALSE;
        std::string label;
        DWORD serial = 0;
        DWORD maxComponent = 0;
        DWORD flags = 0;
        std::string fileSystem;
    };

    // Both buffers start zeroed, so they are valid strings even if the call writes nothing to
    // them.
    static Volume Query(const char* root) {
        Volume v;
        char label[100] = {};
        char fs[100] = {};
        v.ok = GetVolumeInformationA(root, label, sizeof(label), &v.serial, &v.maxComponent,
                                     &v.flags, fs, sizeof(fs));
        v.label = label;
        v.fileSystem = fs;
        return v;
    }

    kovtest::DriveTestPrefix tmp;
    std::string content;
};

TEST_F(DiscImages, LabelsOfEachDiscFormat) {
    struct Case {
        const char* name;
        // What genisoimage is given, in UTF-8 for the accented row; expected holds the
        // Windows-1252 text the A function returns.
        const char* label;
        const char* options;
        const char* fileSystem;
        std::string expected;
    };
    // Joliet reports CDFS just like plain ISO 9660. An image made with -udf carries ISO 9660
    // structures as well, so the last row also shows that UDF is preferred when both are there.
    const Case cases[] = {
        {"Iso9660", "MY_MOVIE_DISC_1", "", "CDFS", "MY_MOVIE_DISC_1"},
        {"Joliet", "Holiday 2026", "-J", "CDFS", "Holiday 2026"},
        // Joliet names are UCS-2: the Windows-1252 label comes back from UTF-8.
        {"JolietAccented", "Caf\xc3\xa9 Disc", "-J -input-charset utf-8", "CDFS", "Caf\xe9 Disc"},
        {"Udf", "UDF_DISC", "-udf", "UDF", "UDF_DISC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = MakeImage(std::string(c.name) + ".iso", c.label, c.options);
        // The same letter is mapped again for each image, so a new mapping has to replace the old
        // one along with its label.
        ASSERT_TRUE(kov::MapDriveDevice('e', image));
        // A drive mapped to a device counts as a CD-ROM without a call to MarkDriveAsCdrom.
        EXPECT_EQ(GetDriveTypeA("e:\\"), DRIVE_CDROM);
        const Volume v = Query("e:\\");
        ASSERT_TRUE(v.ok);
        EXPECT_EQ(v.label, c.expected);
        EXPECT_EQ(v.fileSystem, c.fileSystem);
        EXPECT_NE(v.flags & FILE_READ_ONLY_VOLUME, 0u);
        EXPECT_EQ(v.maxComponent, 255u);
        EXPECT_EQ(Query("e:").label, c.expected) << "the root without its backslash";
    }
}

TEST_F(DiscImages, TheSerialNumberFollowsTheDisc) {
    ASSERT_TRUE(kov::MapDriveDevice('e', MakeImage("a.iso", "A", "-udf")));
    ASSERT_TRUE(kov::MapDriveDevice('f', MakeImage("b.iso", "B", "-udf")));
    const Volume a = Query("e:\\");
    const Volume b = Query("f:\\");
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_NE(a.serial, b.serial);
    // Asking again must give the same number, which rules out one made up for each call.
    EXPECT_EQ(Query("e:\\").serial, a.serial);
}

TEST_F(DiscImages, AFolderMountedFromAnImageHasTheImagesLabel) {
    const std::string image = MakeImage("mounted.iso", "MOUNTED", "");
    const std::string mountPoint = tmp.MakeFolder("media/disc");
    // The line has the fields of a mount table: source, folder, type, options and two numbers. The
    // folder itself is empty, so the label can only come from the image named as the source, and
    // the drive type from the table, as nothing marks e: as a CD-ROM.
    tmp.SetTables("", image + " " + mountPoint + " iso9660 ro 0 0\n");
    ASSERT_TRUE(kov::MapDrive('e', mountPoint));
    EXPECT_EQ(GetDriveTypeA("e:\\"), DRIVE_CDROM);
    EXPECT_EQ(Query("e:\\").label, "MOUNTED");
}

TEST_F(DiscImages, TheDetectedDriveReadsItsDevice) {
    const std::string image = MakeImage("inserted.iso", "INSERTED", "-J");
    // No drive is mapped in this test. d: comes from the drive list naming sr0, and the link of
    // that name in the device folder leads to the image.
    std::filesystem::create_symlink(image, tmp.DeviceFolder() + "/sr0");
    tmp.SetTables(kovtest::DriveTestPrefix::CdromInfo("sr0"), "");
    EXPECT_EQ(GetDriveTypeA("d:\\"), DRIVE_CDROM);
    EXPECT_EQ(Query("d:\\").label, "INSERTED");
    // _chdrive counts from 1 for A, so 4 is D.
    EXPECT_EQ(_chdrive(4), 0) << "an unmounted disc whose device can be read";
}

TEST_F(DiscImages, TheLabelMustFitItsBuffer) {
    ASSERT_TRUE(kov::MapDriveDevice('e', MakeImage("long.iso", "ELEVEN_CHAR", "")));
    // "ELEVEN_CHAR" has 11 characters and needs 12 bytes with its closing zero, so this buffer is
    // one too short and the next one fits exactly.
    char label[11];
    SetLastError(0);
    EXPECT_FALSE(
        GetVolumeInformationA("e:\\", label, sizeof(label), nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
    char fits[12];
    EXPECT_TRUE(
        GetVolumeInformationA("e:\\", fits, sizeof(fits), nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_STREQ(fits, "ELEVEN_CHAR");
}

// A real block device: the image attached to a loop device, which needs root. The mount table
// says the drive's folder is mounted from it, as after "mount -o loop".
TEST_F(DiscImages, AFolderMountedFromABlockDeviceHasTheDevicesLabel) {
    const std::string image = MakeImage("loop.iso", "ON_A_LOOP", "-J");
    const std::string listFile = tmp.Scratch() + "/loop-device";
    // losetup picks the first free device and prints its name. std::system returns only a status,
    // so the name goes through a file.
    const std::string attach =
        "losetup -f --show -r '" + image + "' >'" + listFile + "' 2>/dev/null";
    // The user is checked first, so without root the attach command is not even run.
    if (geteuid() != 0 || std::system(attach.c_str()) != 0) {
        GTEST_SKIP() << "no loop device to attach the image to";
    }
    std::string device;
    // Extraction stops at white space, which drops the line feed that would otherwise split the
    // mount table line and the detach command.
    std::ifstream(listFile) >> device;
    const std::string mountPoint = tmp.MakeFolder("media/loop");
    tmp.SetTables("", device + " " + mountPoint + " iso9660 ro 0 0\n");
    ASSERT_TRUE(kov::MapDrive('e', mountPoint));
    const UINT type = GetDriveTypeA("e:\\");
    const Volume v = Query("e:\\");
    // The answers are collected before the detach and checked after it: a failing
    // ASSERT_TRUE(v.ok) leaves the test at once and would otherwise keep the device attached.
    std::system(("losetup -d '" + device + "'").c_str());
    EXPECT_EQ(type, DRIVE_CDROM);
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.label, "ON_A_LOOP");
}

TEST(VolumeLabelReader, ReadsNothingFromWhatIsNoDisc) {
    kovtest::TempPrefix tmp;
    // 64 KiB covers the place of the first ISO 9660 descriptor at byte 32768, so the reader finds
    // zeros there rather than the end of the file.
    const std::string zeros =
        kovtest::TempPrefix::WriteFile(tmp.Scratch() + "/zeros.iso", std::string(64 * 1024, '\0'));
    EXPECT_FALSE(kov::VolumeLabelReader::Read(zeros).has_value());
    EXPECT_FALSE(kov::VolumeLabelReader::Read(tmp.Scratch() + "/missing.iso").has_value());
    // A folder exists but is no image, and must give an empty result just like the missing file.
    EXPECT_FALSE(kov::VolumeLabelReader::Read(tmp.Scratch()).has_value());
}

} // namespace
