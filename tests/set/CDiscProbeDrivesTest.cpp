// The disc probe and the set's volume members on discs in drives (plain folders as discs).
#include "DiscSupport.h"

#include "set/CDiscProbe.h"
#include "support/SpecialFiles.h"

#include <functional>
#include <string>

namespace {

using settest::TestSet;

// Runs the probe and the set's volume members against folders inserted as discs, CD-ROM drives
// without a medium, and ordinary folder drives. Most probe tests arrange the drives, create a
// probe and check both the return value and the output string. Output strings often start as
// "stale", so a failing call has to be seen clearing them. The SetVolume tests give a set its path
// first, after which its volume members work on the CD path it holds.
const std::string kIfo = std::string("DVDVIDEO-VMG") + std::string(500, '\0');

// ASCII text as UTF-16 with its byte order mark, as Windows editors save "Unicode" files.
std::string Utf16(const std::string& ascii, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        // The other byte of each unit is zero, which is correct only for ASCII: 'i' (0x69) becomes
        // 00 69 in big-endian and 69 00 in little-endian order. The braces build a string from two
        // characters, so the zero byte is kept.
        bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return bytes;
}

class DiscProbeDrives : public settest::DiscFixture {};

TEST_F(DiscProbeDrives, FindCDDriveTakesTheFirstCdromDriveAndRestoresTheCurrentDrive) {
    struct Case {
        const char* what;
        std::function<void(DiscProbeDrives&)> arrange;
        char expected;
    };
    const Case cases[] = {
        {"no CD-ROM drive", [](DiscProbeDrives& t) { t.FolderDrive('e'); }, 0},
        {"two CD-ROM drives",
         [](DiscProbeDrives& t) {
             // G: is inserted before E:, so the expected 'E' shows that the drive letter decides,
             // not the order of insertion.
             t.InsertFolderDisc('g', "g", {{"a", "1"}}, "G_DISC");
             t.InsertFolderDisc('e', "e", {{"a", "1"}}, "E_DISC");
         },
         'E'},
        {"a drive without a medium is passed over",
         [](DiscProbeDrives& t) {
             t.EmptyCdromDrive('d');
             t.InsertFolderDisc('f', "f", {{"a", "1"}}, "F_DISC");
         },
         'F'},
        {"only a drive without a medium", [](DiscProbeDrives& t) { t.EmptyCdromDrive('d'); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is reset by hand because all cases share one test body. Otherwise E: from
        // the second case would still be there in the third, which expects 'F'. The last SetUp is
        // paired with the TearDown that the test framework runs after the body.
        TearDown();
        SetUp();
        c.arrange(*this);
        // _chdrive counts drives from 1 for A:, so 3 is C:. The probe has to leave this drive
        // current whether its search succeeds or not.
        ASSERT_EQ(_chdrive(3), 0);
        CDiscProbe probe;
        EXPECT_EQ(probe.FindCDDrive(), c.expected);
        EXPECT_EQ(_getdrive(), 3) << "the current drive is restored";
    }
}

TEST_F(DiscProbeDrives, IsDVDVideoDiscReadsTheFirstEightBytesOfTheIfo) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        int expected;
    };
    // The length limit lies at 8 bytes: "DVDVIDEO" alone passes, while the 6 bytes of "DVDVID" do
    // not. Path names match in any case, but the bytes in the file must be upper case. In the last
    // case VIDEO_TS.IFO exists only as a folder, so the matching text in the file inside it does
    // not count.
    const Case cases[] = {
        {"DVDVIDEO-VMG", {{"VIDEO_TS/VIDEO_TS.IFO", kIfo}}, 1},
        {"exactly DVDVIDEO", {{"VIDEO_TS/VIDEO_TS.IFO", "DVDVIDEO"}}, 1},
        {"names in other case", {{"video_ts/video_ts.ifo", kIfo}}, 1},
        {"shorter than 8 bytes", {{"VIDEO_TS/VIDEO_TS.IFO", "DVDVID"}}, 0},
        {"other bytes", {{"VIDEO_TS/VIDEO_TS.IFO", "DVDAUDIO-VMG"}}, 0},
        {"lower case magic", {{"VIDEO_TS/VIDEO_TS.IFO", "dvdvideo-vmg"}}, 0},
        {"no VIDEO_TS", {{"data/readme.txt", "x"}}, 0},
        {"the IFO is a folder", {{"VIDEO_TS/VIDEO_TS.IFO/inner", "DVDVIDEO"}}, 0},
    };
    int disc = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter gives each case its own disc folder, disc0, disc1 and so on, so a case does
        // not share a folder name with the one before it.
        InsertFolderDisc('e', "disc" + std::to_string(disc++), c.files, "LABEL");
        CDiscProbe probe;
        EXPECT_EQ(probe.IsDVDVideoDisc('E'), c.expected);
        EXPECT_EQ(probe.IsDVDVideoDisc('e'), c.expected);
        EXPECT_EQ(probe.IsDVDVideoDisc(0), c.expected) << "the search finds E:";
    }
}

TEST_F(DiscProbeDrives, IsDVDVideoDiscAsksTheDriveItIsGiven) {
    InsertFolderDisc('e', "data", {{"docs/readme.txt", "x"}}, "DATA");
    InsertFolderDisc('g', "dvd", {{"VIDEO_TS/VIDEO_TS.IFO", kIfo}}, "DVD");
    CDiscProbe probe;
    EXPECT_EQ(probe.IsDVDVideoDisc('G'), 1);
    EXPECT_EQ(probe.IsDVDVideoDisc('E'), 0);
    // Drive 0 means the first CD-ROM drive, not the first DVD-Video disc, so the data disc in E:
    // hides the DVD in G:.
    EXPECT_EQ(probe.IsDVDVideoDisc(0), 0) << "the search stops at E:";
}

TEST_F(DiscProbeDrives, IsDVDVideoDiscWithoutACdromDriveIsNone) {
    // E: exists but is no CD-ROM drive, so the search in the next check has nothing to find; Q:
    // does not exist at all.
    FolderDrive('e');
    CDiscProbe probe;
    EXPECT_EQ(probe.IsDVDVideoDisc(0), 0);
    EXPECT_EQ(probe.IsDVDVideoDisc('Q'), 0);
}

TEST_F(DiscProbeDrives, ReadDiscIDPutsAnAmpersandInFront) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        int result;
        std::string identifier;
    };
    // The limit of 21 applies to the value before the ampersand is added, so the longest
    // identifier here has 22 characters. A value that already starts with an ampersand does not
    // get a second one. The garbage case passes its length explicitly because the text contains a
    // zero byte, where a plain literal would end.
    const Case cases[] = {
        {"plain id", {{"disc.id", "[Marrowdeck]\nid=X7Q\n"}}, 1, "&X7Q"},
        {"already with &", {{"disc.id", "[Marrowdeck]\nid=&X7Q\n"}}, 1, "&X7Q"},
        {"section and key without regard to case",
         {{"disc.id", "[marrowDECK]\r\n ID = abc \r\n"}},
         1,
         "&abc"},
        {"30 characters cut to 21",
         {{"disc.id", "[Marrowdeck]\nid=" + std::string(30, 'z') + "\n"}},
         1,
         "&" + std::string(21, 'z')},
        {"empty value", {{"disc.id", "[Marrowdeck]\nid=\n"}}, 0, ""},
        {"other section", {{"disc.id", "[Other]\nid=X\n"}}, 0, ""},
        {"no disc.id", {{"a.txt", "x"}}, 0, ""},
        {"binary garbage", {{"disc.id", std::string("\x01\xff[\0\x80id=\n\x7f=", 12)}}, 0, ""},
        {"UTF-16 little-endian",
         {{"disc.id", Utf16("[Marrowdeck]\r\nid=X7Q\r\n", false)}},
         1,
         "&X7Q"},
        {"UTF-16 big-endian", {{"disc.id", Utf16("[Marrowdeck]\r\nid=X7Q\r\n", true)}}, 1, "&X7Q"},
        {"UTF-8 with its mark", {{"disc.id", "\xEF\xBB\xBF[Marrowdeck]\nid=X7Q\n"}}, 1, "&X7Q"},
    };
    int disc = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InsertFolderDisc('e', "id" + std::to_string(disc++), c.files, "LABEL");
        CDiscProbe probe;
        // E: is the only CD-ROM drive, so naming it and leaving the search to the probe must give
        // the same answer.
        for (const std::string& drive : {std::string("e:"), std::string()}) {
            std::string identifier = "stale";
            EXPECT_EQ(probe.ReadDiscID(drive, identifier), c.result);
            EXPECT_EQ(identifier, c.identifier);
        }
    }
}

TEST_F(DiscProbeDrives, DiscFilesThatAreNoPlainFilesGiveNothingAtOnce) {
    InsertFolderDisc('e', "odd", {{"a.txt", "x"}}, "");
    const settest::fs::path disc = prefix / "discs" / "odd";
    // Opening a FIFO for reading normally waits for a writer, and none comes here. A probe that
    // opened these names without checking their type would hang.
    kovtest::MakeFifo((disc / "disc.id").string());
    kovtest::MakeFifo((disc / "VIDEO_TS" / "VIDEO_TS.IFO").string());
    kovtest::MakeFifo((disc / ".kov-label").string());
    // Reads from /dev/zero never reach an end, so reading this link to its end would use up memory
    // without limit.
    kovtest::MakeLink("/dev/zero", (prefix / "drive_c" / "disc.id").string());
    // The peak is taken before the probe runs, so the difference at the end covers only growth
    // during the calls; the limit of 64 * 1024 kilobytes is 64 MiB.
    const long peakBefore = kovtest::PeakMemoryKilobytes();
    const kovtest::HangGuard guard;
    CDiscProbe probe;
    for (const std::string& drive : {std::string("e:"), std::string("c:")}) {
        SCOPED_TRACE(drive);
        std::string identifier = "stale";
        EXPECT_EQ(probe.ReadDiscID(drive, identifier), 0);
        EXPECT_EQ(identifier, "");
    }
    EXPECT_EQ(probe.IsDVDVideoDisc('E'), 0);
    std::string label = "stale";
    // The medium is present, so the call succeeds with an empty label. A drive without a medium
    // returns 0 instead.
    EXPECT_EQ(probe.GetDriveVolumeName("e:", label), 1) << "a disc without its label";
    EXPECT_EQ(label, "");
    EXPECT_LT(kovtest::PeakMemoryKilobytes() - peakBefore, 64 * 1024) << "no endless reading";
}

TEST_F(DiscProbeDrives, WithoutACdromDriveNothingOfTheCurrentDriveIsTaken) {
    settest::WriteBytes(prefix / "drive_c" / "disc.id", "[Marrowdeck]\nid=FROMC\n");
    settest::WriteBytes(prefix / "drive_c" / ".kov-label", "CLABEL\n");
    // C: becomes the current drive, where a path without a drive letter would lead. With an empty
    // drive name and no CD-ROM drive, the probe must not pick up the two files just written there.
    ASSERT_EQ(_chdrive(3), 0);
    CDiscProbe probe;
    std::string identifier = "stale";
    EXPECT_EQ(probe.ReadDiscID("", identifier), 0);
    EXPECT_EQ(identifier, "");
    std::string label = "stale";
    EXPECT_EQ(probe.GetDriveVolumeName("", label), 0);
    EXPECT_EQ(label, "");
    EXPECT_EQ(probe.ReadDiscID("c:", identifier), 1) << "asked for by name, C: is read";
    EXPECT_EQ(identifier, "&FROMC");
}

TEST_F(DiscProbeDrives, VolumeNamesOfDrives) {
    InsertFolderDisc('f', "f", {{"a", "1"}}, "MY_MOVIE_DISC_1");
    EmptyCdromDrive('g');
    CDiscProbe probe;
    std::string label = "stale";
    EXPECT_EQ(probe.GetDriveVolumeName("f:", label), 1);
    EXPECT_EQ(label, "MY_MOVIE_DISC_1");
    // The previous call left the right label here, so it is overwritten to make the next check
    // mean something.
    label = "stale";
    EXPECT_EQ(probe.GetDriveVolumeName("", label), 1) << "the search finds F:";
    EXPECT_EQ(label, "MY_MOVIE_DISC_1");
    // The label still holds MY_MOVIE_DISC_1 from the search, so this call also shows that a
    // failure clears it.
    EXPECT_EQ(probe.GetDriveVolumeName("g:", label), 0) << "no medium";
    EXPECT_EQ(label, "");
    label = "stale";
    EXPECT_EQ(probe.GetDriveVolumeName("q:", label), 0) << "no such drive";
    EXPECT_EQ(label, "");
}

class SetVolume : public settest::DiscFixture {
protected:
    // The tests put their drives in place before calling this, and the one that sets m_strCDPath
    // itself does so afterwards.
    void Locate(TestSet& set) {
        WriteSetFile("label=DISC\n");
        set.SetPathName(setFolderName + "\\KOVDVD2.SET");
    }
};

TEST_F(SetVolume, TheDriveScanTakesTheFirstCdromDrive) {
    InsertFolderDisc('g', "g", {{"a", "1"}}, "G_DISC");
    InsertFolderDisc('e', "e", {{"a", "1"}}, "E_DISC");
    TestSet set;
    Locate(set);
    EXPECT_EQ(set.GetCDPath(), "e:");
}

TEST_F(SetVolume, TheDriveScanCountsDrivesWithoutAMedium) {
    EmptyCdromDrive('f');
    TestSet set;
    Locate(set);
    // The set's scan differs from FindCDDrive here, which passes over a drive without a medium.
    EXPECT_EQ(set.GetCDPath(), "f:") << "the scan asks the drive type only";
    // An empty name is accepted for a disc with a readable label, so the 0 comes from the failed
    // query, not from the comparison.
    EXPECT_EQ(set.CheckVolumeName(""), 0) << "but no volume can be queried";
    std::string label = "stale";
    EXPECT_EQ(set.GetVolumeNameFromDrive(label), 0);
    EXPECT_EQ(label, "");
}

TEST_F(SetVolume, TheVolumeMembersAskTheCDPathNotTheFirstCdromDrive) {
    InsertFolderDisc('e', "e", {{"a", "1"}}, "E_DISC");
    InsertFolderDisc('g', "g", {{"a", "1"}}, "G_DISC");
    TestSet set;
    Locate(set);
    // The first CD-ROM drive is still E:, so a member that searched again would return E_DISC.
    set.m_strCDPath = "g:";
    std::string label;
    EXPECT_EQ(set.GetVolumeNameFromDrive(label), 1);
    EXPECT_EQ(label, "G_DISC");
    EXPECT_EQ(set.CheckVolumeName("G_DISC"), 1);
    EXPECT_EQ(set.CheckVolumeName("E_DISC"), 0);
}

TEST_F(SetVolume, NoCdromDriveLeavesDriveD) {
    FolderDrive('e');
    TestSet set;
    Locate(set);
    // d: is the fallback even though no such drive was set up, so the volume check that follows
    // has nothing to query.
    EXPECT_EQ(set.GetCDPath(), "d:");
    EXPECT_EQ(set.CheckVolumeName(""), 0);
}

TEST_F(SetVolume, CheckVolumeNameComparesWithTheCDPathsLabel) {
    InsertFolderDisc('e', "e", {{"a", "1"}}, "HARBOUR_1");
    TestSet set;
    Locate(set);
    struct Case {
        const char* name;
        int expected;
    };
    // An empty name asks for no particular label and matches. Any other name must equal the whole
    // label, including case, so the leading part HARBOUR is refused.
    const Case cases[] = {{"", 1}, {"HARBOUR_1", 1}, {"harbour_1", 0}, {"HARBOUR", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(set.CheckVolumeName(c.name), c.expected) << c.name;
    }
    std::string label;
    EXPECT_EQ(set.GetVolumeNameFromDrive(label), 1);
    EXPECT_EQ(label, "HARBOUR_1");
}

} // namespace
