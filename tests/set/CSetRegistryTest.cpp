// SetPathName with the installation's registry values.
#include "SetTestSupport.h"

#include "winreg.h"

#include <string>

namespace {

using settest::PrefixFixture;
using settest::TestSet;

// Checks where a set gets its installation folder and CD path: from two values of one key under
// HKEY_LOCAL_MACHINE, with an empty path and d: when these give nothing. SetUp writes a set file
// whose page names carry the macros {i} and {cd}, so the tests see both paths directly and
// expanded. The registry is arranged before Locate, which makes the set take the values up.
constexpr char kMainKey[] = "SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Main";

class SetRegistry : public PrefixFixture {
protected:
    void SetUp() override {
        PrefixFixture::SetUp();
        WriteSetFile("name=x\nnokov={i}nokov.htm\nnodvd={cd}\\nodvd.htm\n");
    }

    static void SetValue(const char* name, const std::string& data, DWORD type = REG_SZ) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kMainKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // A string's size counts its NUL and other types get the bare characters, so 254
        // characters as REG_SZ make 255 bytes, and so do 255 characters as REG_BINARY.
        const DWORD size = static_cast<DWORD>(data.size() + (type == REG_SZ ? 1 : 0));
        ASSERT_EQ(
            RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.c_str()), size),
            ERROR_SUCCESS);
        RegCloseKey(key);
    }

    void Locate(TestSet& set) { set.SetPathName(setFolderName + "\\KOVDVD2.SET"); }
};

TEST_F(SetRegistry, NoRegistryKeyGivesNoInstallPathAndDriveD) {
    TestSet set;
    Locate(set);
    EXPECT_EQ(set.GetInstallPath(), "");
    EXPECT_EQ(set.GetCDPath(), "d:");
    EXPECT_EQ(set.GetNoKovHtmlName(), "nokov.htm");
    EXPECT_EQ(set.GetNoDvdHtmlName(), "d:\\nodvd.htm");
}

TEST_F(SetRegistry, ValuesAreUsedUnchangedAndExpanded) {
    SetValue("Installed Path", "C:\\Program Files\\Harbour\\");
    // The set file has its own backslash after {cd}, so a path ending in one shows two in the page
    // name.
    SetValue("CD Path", "F:\\");
    TestSet set;
    Locate(set);
    EXPECT_EQ(set.GetInstallPath(), "C:\\Program Files\\Harbour\\");
    EXPECT_EQ(set.GetCDPath(), "F:\\");
    EXPECT_EQ(set.GetNoKovHtmlName(), "C:\\Program Files\\Harbour\\nokov.htm");
    EXPECT_EQ(set.GetNoDvdHtmlName(), "F:\\\\nodvd.htm") << "no separator is taken away";
}

TEST_F(SetRegistry, TheBufferLimitsOfTheValues) {
    struct Case {
        const char* what;
        std::string data;
        DWORD type;
        std::string expected;
    };
    // The limit lies at 255 bytes: 255 characters plus the NUL make 256, and the whole value is
    // then dropped, not cut.
    const Case cases[] = {
        {"254 characters and the NUL fit", std::string(254, 'a'), REG_SZ, std::string(254, 'a')},
        {"255 characters and the NUL do not", std::string(255, 'a'), REG_SZ, ""},
        {"255 bytes with no NUL stay terminated", std::string(255, 'b'), REG_BINARY,
         std::string(255, 'b')},
        {"an empty value", "", REG_SZ, ""},
        {"the type is not looked at", "C:\\E\\", REG_EXPAND_SZ, "C:\\E\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetValue("Installed Path", c.data, c.type);
        SetValue("CD Path", c.data, c.type);
        TestSet set;
        Locate(set);
        EXPECT_EQ(set.GetInstallPath(), c.expected);
        // An empty or dropped value counts as none, and only the CD path has a default to fall
        // back on.
        EXPECT_EQ(set.GetCDPath(), c.expected.empty() ? "d:" : c.expected);
    }
}

TEST_F(SetRegistry, ARegistryFileThatIsNoRegFileGivesTheDefaults) {
    settest::WriteBytes(prefix / "system.reg", "this is not a registry\n\x01\x02");
    // The file was replaced directly on disk, so the platform's earlier state is dropped before
    // the lookup.
    kov::ResetPlatformState();
    TestSet set;
    Locate(set);
    EXPECT_EQ(set.GetInstallPath(), "");
    EXPECT_EQ(set.GetCDPath(), "d:");
    EXPECT_EQ(settest::ReadBytes(prefix / "system.reg"), "this is not a registry\n\x01\x02");
}

} // namespace
