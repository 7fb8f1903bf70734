// Volumes of drives that are folders, and drives with nothing to read.
#include "platform/drives/VolumeInformation.h"
#include "DriveTestPrefix.h"
#include "kov/kovplatform.h"
#include "winbase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FolderVolumes : public ::testing::Test {
protected:
    // The buffer starts as "untouched" and is copied out whatever the result, so a caller can tell
    // an empty label that was written from a buffer the call left alone.
    static BOOL Label(const char* root, std::string& label) {
        char buffer[100] = "untouched";
        const BOOL ok = GetVolumeInformationA(root, buffer, sizeof(buffer), nullptr, nullptr,
                                              nullptr, nullptr, 0);
        label = buffer;
        return ok;
    }

    kovtest::DriveTestPrefix tmp;
};

TEST_F(FolderVolumes, APlainFolderHasAnEmptyLabel) {
    std::string label;
    ASSERT_TRUE(Label("c:\\", label));
    EXPECT_EQ(label, "");
    char fs[100];
    DWORD serial = 0;
    DWORD flags = 0;
    // The label is not asked for here: a null buffer of size 0 must not make the call fail.
    ASSERT_TRUE(
        GetVolumeInformationA("C:\\", nullptr, 0, &serial, nullptr, &flags, fs, sizeof(fs)));
    EXPECT_STREQ(fs, "NTFS");
    // serial started at 0, so this also shows that the call filled it in.
    EXPECT_NE(serial, 0u);
    EXPECT_EQ(flags & FILE_READ_ONLY_VOLUME, 0u);
}

TEST_F(FolderVolumes, AFolderUsedAsADiscCarriesItsLabelInAFile) {
    const std::string disc = tmp.MakeFolder("disc");
    kovtest::TempPrefix::WriteFile(disc + "/" + kov::VolumeInformation::kLabelFileName,
                                   "Caf\xc3\xa9 Disc\r\nignored second line\n");
    ASSERT_TRUE(kov::MapDrive('e', disc));
    ASSERT_TRUE(kov::MarkDriveAsCdrom('e'));
    std::string label;
    ASSERT_TRUE(Label("e:", label));
    // The first line ends at the carriage return. The two UTF-8 bytes c3 a9 come back as the
    // single Windows-1252 byte e9.
    EXPECT_EQ(label, "Caf\xe9 Disc");
    char fs[100];
    ASSERT_TRUE(GetVolumeInformationA("e:\\", nullptr, 0, nullptr, nullptr, nullptr, fs, 100));
    EXPECT_STREQ(fs, "CDFS");
}

TEST_F(FolderVolumes, AnOversizedOrBinaryLabelFileIsNoCrash) {
    const std::string disc = tmp.MakeFolder("disc");
    kovtest::TempPrefix::WriteFile(disc + "/" + kov::VolumeInformation::kLabelFileName,
                                   std::string(1 << 20, 'x'));
    ASSERT_TRUE(kov::MapDrive('e', disc));
    char label[100];
    SetLastError(0);
    // A label of 1 MiB cannot fit in 100 bytes, and the call fails instead of cutting it short.
    EXPECT_FALSE(
        GetVolumeInformationA("e:\\", label, sizeof(label), nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
    // The length of 5 keeps the zero inside the file's content; the label then ends there, as
    // "AB". The drive is not mapped again, so the new text shows up only if the file is read anew.
    kovtest::TempPrefix::WriteFile(disc + "/" + kov::VolumeInformation::kLabelFileName,
                                   std::string("AB\0CD", 5));
    std::string text;
    ASSERT_TRUE(Label("e:\\", text));
    EXPECT_EQ(text, "AB");
}

TEST_F(FolderVolumes, NoMediumIsAFailure) {
    ASSERT_TRUE(kov::MapDrive('e', tmp.Scratch() + "/not-there"));
    ASSERT_TRUE(kov::MarkDriveAsCdrom('e'));
    ASSERT_TRUE(kov::MapDrive('f', tmp.MakeFolder("empty-mount-point")));
    ASSERT_TRUE(kov::MarkDriveAsCdrom('f'));
    ASSERT_TRUE(kov::MapDriveDevice('g', tmp.Scratch() + "/ejected.iso"));
    // Long enough to reach past byte 32768, where ISO 9660 puts its first descriptor (sector 16 of
    // 2048 bytes), so the image is turned down for its content and not for being short.
    kovtest::TempPrefix::WriteFile(tmp.Scratch() + "/garbage.iso", std::string(70000, '\x5a'));
    ASSERT_TRUE(kov::MapDriveDevice('h', tmp.Scratch() + "/garbage.iso"));
    ASSERT_TRUE(kov::MapDrive('i', tmp.Scratch() + "/gone"));
    struct Case {
        const char* root;
        DWORD error;
    };
    // A drive marked as a CD-ROM or mapped to a device is "not ready" when its folder is missing
    // or empty or its image is missing or unreadable. The same missing folder on an unmarked
    // drive, i:, counts as a missing path, as does the unmapped q:. A folder below the root is
    // refused as no root at all.
    const Case cases[] = {
        {"e:\\", ERROR_NOT_READY},           {"f:\\", ERROR_NOT_READY},
        {"g:\\", ERROR_NOT_READY},           {"h:\\", ERROR_NOT_READY},
        {"i:\\", ERROR_PATH_NOT_FOUND},      {"q:\\", ERROR_PATH_NOT_FOUND},
        {"c:\\windows", ERROR_DIR_NOT_ROOT}, {"", ERROR_DIR_NOT_ROOT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        std::string label;
        SetLastError(0);
        EXPECT_FALSE(Label(c.root, label));
        EXPECT_EQ(GetLastError(), c.error);
        // A failed call must leave the caller's buffer as it was.
        EXPECT_EQ(label, "untouched");
    }
}

TEST_F(FolderVolumes, NullMeansTheCurrentDrive) {
    std::string label;
    // Only success is checked, since the label depends on whichever drive is current.
    EXPECT_TRUE(Label(nullptr, label));
}

} // namespace
