// Real disc images (genisoimage) behind a CD-ROM drive: the label from the image, the DVD-Video
// check from the disc's files.
#include "DiscSupport.h"

#include "set/CDiscProbe.h"

namespace {

using settest::TestSet;

// Puts a generated disc image into drive E: and asks the probe for the drive letter, the DVD-Video
// check, the label and the identifier. The first test then gives a set its path on the same disc
// and checks that the set's CD path and label comparison agree with the probe.
class DiscImages : public settest::DiscFixture {};

TEST_F(DiscImages, ADvdVideoImage) {
    InsertImageDisc(
        'e', "dvd",
        {{"VIDEO_TS/VIDEO_TS.IFO", std::string("DVDVIDEO-VMG") + std::string(2036, '\0')},
         {"disc.id", "[Marrowdeck]\nid=HL0001\n"}},
        "HARBOUR_LIGHTS_1");
    CDiscProbe probe;
    EXPECT_EQ(probe.FindCDDrive(), 'E');
    EXPECT_EQ(probe.IsDVDVideoDisc(0), 1);
    std::string label;
    // An empty drive name lets the probe search for the CD-ROM drive itself.
    EXPECT_EQ(probe.GetDriveVolumeName("", label), 1);
    EXPECT_EQ(label, "HARBOUR_LIGHTS_1");
    std::string identifier;
    EXPECT_EQ(probe.ReadDiscID("", identifier), 1);
    // disc.id holds HL0001 without the ampersand; ReadDiscID adds it.
    EXPECT_EQ(identifier, "&HL0001");

    WriteSetFile("label=HARBOUR_LIGHTS_1\n");
    TestSet set;
    set.SetPathName(setFolderName + "\\KOVDVD2.SET");
    EXPECT_EQ(set.GetCDPath(), "e:");
    EXPECT_EQ(set.CheckVolumeName(set.GetVolumeName()), 1);
    EXPECT_EQ(set.CheckVolumeName("OTHER"), 0);
}

TEST_F(DiscImages, ADataImageIsNoDvdVideoDisc) {
    InsertImageDisc('e', "data", {{"docs/readme.txt", "hello"}}, "DATA_DISC");
    CDiscProbe probe;
    EXPECT_EQ(probe.IsDVDVideoDisc(0), 0);
    std::string label;
    EXPECT_EQ(probe.GetDriveVolumeName("e:", label), 1);
    EXPECT_EQ(label, "DATA_DISC");
}

} // namespace
