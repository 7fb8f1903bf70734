// SetPathName: the set file beside the module, kovoem.ini in the Windows directory, and the
// values read from the set file with the paths just found.
#include "SetTestSupport.h"

#include <string>

namespace {

using settest::PrefixFixture;
using settest::TestSet;
using settest::WriteBytes;

// Checks which files SetPathName finds and which values the getters give after it. The set file's
// name is relative to the folder of the running module, while the manufacturer comes from
// kovoem.ini in the Windows folder of the fixture's drive C. The tests write the files first, then
// call SetPathName, then ask the getters. Some call it twice on one set, to show what is replaced
// and what stays.
class SetPathName : public PrefixFixture {
protected:
    // Joined with a backslash because SetPathName takes a DOS path; the folder part leads from the
    // module's folder to the fixture's.
    std::string RelativeName(const std::string& file = "KOVDVD2.SET") const {
        return setFolderName + "\\" + file;
    }
    // The bytes go down as they are: this file is plain text, not scrambled like a set file.
    void WriteOemFile(const std::string& content) {
        WriteBytes(prefix / "drive_c" / "windows" / "kovoem.ini", content);
    }
};

TEST_F(SetPathName, FindsTheSetFileBesideTheModule) {
    const std::string dosPath =
        WriteSetFile("label=MY_DISC\nname=My Channel\nnokov=nokov.htm\nnodvd=nodvd.htm\n");
    TestSet set;
    set.SetPathName(RelativeName());
    EXPECT_EQ(set.m_strSetFile, DosPathOf(settest::ExecutableFolder()) + "\\" + RelativeName());
    // The two DOS paths may be spelled differently, so they are compared as the Unix path they
    // lead to.
    EXPECT_EQ(kov::DosToUnixPath(set.m_strSetFile), kov::DosToUnixPath(dosPath));
    EXPECT_EQ(set.GetVolumeName(), "MY_DISC");
    EXPECT_EQ(set.GetChannelName(), "My Channel");
    EXPECT_EQ(set.GetNoKovHtmlName(), "nokov.htm");
    EXPECT_EQ(set.GetNoDvdHtmlName(), "nodvd.htm");
}

TEST_F(SetPathName, MissingSetFileGivesEmptyValues) {
    TestSet set;
    set.SetPathName(RelativeName("absent.set"));
    EXPECT_EQ(set.GetVolumeName(), "");
    EXPECT_EQ(set.GetNoKovHtmlName(), "");
    EXPECT_EQ(set.GetNumberEntrees(), 0);
}

TEST_F(SetPathName, ReadsTheManufacturerFromKovoemIni) {
    struct Case {
        const char* what;
        const char* content;
        const char* expected;
    };
    // The value ends before the line end, carriage return included, and the first match wins.
    // "mfgid =x" has the key "mfgid " with its blank, so the lookup finds nothing and the result
    // is empty.
    const Case cases[] = {
        {"plain", "mfgid=ACME42\n", "ACME42"},
        {"anywhere, first match", "[oem]\nother=1\nmfgid=FIRST\r\nmfgid=SECOND\n", "FIRST"},
        {"never expanded", "mfgid={i}x\n", "{i}x"},
        {"blank before = is another key", "mfgid =x\n", ""},
        {"missing key", "name=x\n", ""},
    };
    WriteSetFile("name=x\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteOemFile(c.content);
        // A new set for each case, so that no manufacturer is left over from the case before.
        TestSet set;
        set.SetPathName(RelativeName());
        EXPECT_EQ(set.GetMfgid(), c.expected);
    }
}

TEST_F(SetPathName, MissingKovoemIniGivesAnEmptyManufacturer) {
    WriteSetFile("name=x\n");
    TestSet set;
    WriteOemFile("mfgid=OLD\n");
    set.SetPathName(RelativeName());
    EXPECT_EQ(set.GetMfgid(), "OLD");
    settest::fs::remove(prefix / "drive_c" / "windows" / "kovoem.ini");
    set.SetPathName(RelativeName());
    EXPECT_EQ(set.GetMfgid(), "") << "a second call starts afresh";
    // A folder takes the file's place, so the name exists but holds no text to read.
    settest::fs::create_directories(prefix / "drive_c" / "windows" / "kovoem.ini");
    set.SetPathName(RelativeName());
    EXPECT_EQ(set.GetMfgid(), "") << "an unreadable kovoem.ini";
}

TEST_F(SetPathName, KeepsTheEntryCountAndReplacesTheRest) {
    WriteSetFile("n=3\nname=first\n");
    WriteSetFile("n=7\nname=second\n", "OTHER.SET");
    TestSet set;
    set.SetPathName(RelativeName());
    EXPECT_EQ(set.GetNumberEntrees(), 3);
    set.SetPathName(RelativeName("OTHER.SET"));
    EXPECT_EQ(set.GetChannelName(), "second");
    // The first file's n=3 was already read, so n=7 in the second file does not replace it,
    // although the channel name does change.
    EXPECT_EQ(set.GetNumberEntrees(), 3) << "the count read before stays";
}

} // namespace
