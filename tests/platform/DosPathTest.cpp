/*
 * Checks the translation of DOS paths to Unix paths and back through the drive map. The fixture
 * maps E: to a folder whose names mix upper and lower case and include a UTF-8 one, so a lookup
 * has to match case and code page before it finds the file. Further tests cover how a drive is
 * picked for a Unix path, what unmapping does, and how links are treated on CD-ROM drives and on
 * others.
 */
#include "kov/kovplatform.h"
#include "support/SpecialFiles.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class DosPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        disc = tmp.Scratch() + "/disc";
        kovtest::TempPrefix::WriteFile(disc + "/VIDEO_TS/VIDEO_TS.IFO", "DVDVIDEO");
        kovtest::TempPrefix::WriteFile(disc + "/Docs/ReadMe.txt", "x");
        kovtest::TempPrefix::WriteFile(disc + "/caf\xc3\xa9.txt", "utf8 name");
        ASSERT_TRUE(kov::MapDrive('e', disc));
    }
    kovtest::TempPrefix tmp;
    std::string disc;
};

} // namespace

TEST_F(DosPathTest, TranslatesThroughTheDriveIgnoringCase) {
    struct Case {
        const char* dos;
        std::string unixPath;
    };
    // Parts that exist take their spelling from the disk, and parts that do not keep the one
    // passed in, so a path for a new file can be translated. A ".." at the root stays there:
    // E:\..\..\docs is the same as E:\docs. The 8-bit name is an upper-case letter (C9) that has
    // to match the lower-case one on disk (C3 A9 in UTF-8).
    const Case cases[] = {
        {"E:\\VIDEO_TS\\VIDEO_TS.IFO", disc + "/VIDEO_TS/VIDEO_TS.IFO"},
        {"e:\\video_ts\\video_ts.ifo", disc + "/VIDEO_TS/VIDEO_TS.IFO"},
        {"e:/Video_Ts/Video_Ts.Ifo", disc + "/VIDEO_TS/VIDEO_TS.IFO"},
        {"E:\\docs\\README.TXT", disc + "/Docs/ReadMe.txt"},
        {"e:", disc},
        {"e:\\", disc},
        {"E:\\docs\\.\\..\\Docs\\readme.txt", disc + "/Docs/ReadMe.txt"},
        {"E:\\..\\..\\docs", disc + "/Docs"},
        {"E:\\CAF\xc9.TXT", disc + "/caf\xc3\xa9.txt"}, // 8-bit name, UTF-8 file
        {"E:\\Missing\\Sub\\File.TXT", disc + "/Missing/Sub/File.TXT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kov::DosToUnixPath(c.dos).value_or("<none>"), c.unixPath) << c.dos;
    }
}

TEST_F(DosPathTest, RefusesRelativePathsAndUnmappedDrives) {
    // In order: nothing, a letter without a colon, a path without a drive, a network path, a
    // letter that is not mapped, and a digit in place of the letter.
    for (const char* bad : {"", "e", "VIDEO_TS\\x", "\\\\server\\share", "q:\\x", "1:\\x"}) {
        EXPECT_FALSE(kov::DosToUnixPath(bad).has_value()) << bad;
    }
}

TEST_F(DosPathTest, DefaultDrivesReachThePrefixAndTheRoot) {
    EXPECT_EQ(kov::DosToUnixPath("C:\\WINDOWS").value_or(""), tmp.Prefix() + "/drive_c/windows");
    EXPECT_EQ(kov::DosToUnixPath("Z:\\tmp").value_or(""), "/tmp");
}

// Z: is the root folder and so holds each of these absolute paths. E: and C: win where they apply
// because their folders lie deeper. File names come back in the code page, so C3 A9 turns into E9.
TEST_F(DosPathTest, UnixToDosPicksTheDriveThatHoldsThePathMostClosely) {
    EXPECT_EQ(kov::UnixToDosPath(disc + "/Docs/ReadMe.txt").value_or(""), "E:\\Docs\\ReadMe.txt");
    EXPECT_EQ(kov::UnixToDosPath(disc).value_or(""), "E:\\");
    EXPECT_EQ(kov::UnixToDosPath(tmp.Prefix() + "/drive_c/windows").value_or(""), "C:\\windows");
    EXPECT_EQ(kov::UnixToDosPath("/usr/share").value_or(""), "Z:\\usr\\share");
    EXPECT_EQ(kov::UnixToDosPath(disc + "/caf\xc3\xa9.txt").value_or(""), "E:\\caf\xe9.txt");
    EXPECT_FALSE(kov::UnixToDosPath("relative/path").has_value());
}

// Without Z: nothing holds /usr/share any more, while the path under the disc still has E:.
TEST_F(DosPathTest, UnixToDosFailsWithoutACoveringDrive) {
    kov::UnmapDrive('z');
    EXPECT_FALSE(kov::UnixToDosPath("/usr/share").has_value());
    EXPECT_EQ(kov::UnixToDosPath(disc + "/Docs").value_or(""), "E:\\Docs");
}

// The letter's case does not matter, and unmapping a drive that is already gone reports false.
TEST_F(DosPathTest, UnmapRemovesTheDrive) {
    EXPECT_TRUE(kov::UnmapDrive('E'));
    EXPECT_FALSE(kov::DosToUnixPath("e:\\docs").has_value());
    EXPECT_FALSE(kov::UnmapDrive('E'));
}

TEST_F(DosPathTest, APathOnACdromDriveNeverLeadsOffTheDisc) {
    const std::string linked = kovtest::MakeDiscWithLinks(tmp.Scratch());
    ASSERT_TRUE(kov::MapDrive('h', linked));
    ASSERT_TRUE(kov::MarkDriveAsCdrom('h'));
    struct Case {
        const char* dos;
        std::optional<std::string> unixPath;
    };
    // A missing file in a folder on the disc still gets a path, but h:\outdir\missing.txt does
    // not: the folder itself leads away, so the check has to cover the folders on the way and not
    // just the last name. A link that goes in circles is refused as well.
    const Case cases[] = {
        {"h:\\inside.txt", linked + "/inside.txt"},
        {"h:\\DOCS\\again.txt", linked + "/docs/again.txt"},
        {"h:\\docs\\missing\\new.txt", linked + "/docs/missing/new.txt"},
        {"h:\\", linked},
        {"h:\\absolute.txt", std::nullopt},
        {"h:\\relative.txt", std::nullopt},
        {"h:\\outdir", std::nullopt},
        {"h:\\outdir\\secret.txt", std::nullopt},
        {"h:\\outdir\\missing.txt", std::nullopt},
        {"h:\\loop.txt", std::nullopt},
    };
    for (const Case& c : cases) {
        // Compares the optionals themselves, so a refusal cannot be mistaken for an empty path.
        EXPECT_EQ(kov::DosToUnixPath(c.dos), c.unixPath) << c.dos;
    }
}

// The same folder without the CD-ROM mark: the limit belongs to the mark and not to the links. The
// result keeps the link's own name and is not replaced by the place it points to.
TEST_F(DosPathTest, LinksOnOtherDrivesLeadWhereTheyPoint) {
    const std::string linked = kovtest::MakeDiscWithLinks(tmp.Scratch());
    ASSERT_TRUE(kov::MapDrive('h', linked));
    EXPECT_EQ(kov::DosToUnixPath("h:\\outdir\\secret.txt").value_or(""),
              linked + "/outdir/secret.txt");
    // Here the link is on C: and leads to a whole folder. Looking up names has to go through it,
    // and the answer still lies under drive_c.
    kovtest::MakeLink(linked, tmp.Prefix() + "/drive_c/linked");
    EXPECT_EQ(kov::DosToUnixPath("c:\\linked\\absolute.txt").value_or(""),
              tmp.Prefix() + "/drive_c/linked/absolute.txt");
    EXPECT_EQ(kov::DosToUnixPath("z:" + linked + "/relative.txt").value_or(""),
              linked + "/relative.txt");
}
