// The internet address builder with a disc in a mapped drive and the prefix's registry.
#include "PaneFixture.h"

#include "winreg.h"

#include <filesystem>

namespace {

// Checks what BuildInternetAddress puts in place of each "%s" that follows a known name in an
// address. The fixture supplies the three sources: a disc.id file in a directory mapped as drive
// d:, the "ID" value under the internet key, and the "Mfg ID" value in the products subkey named
// after the disc identifier. A test changes one source, builds an address again and compares the
// whole string. The last test goes through OnBeforeNavigate instead and looks at the stored
// parameter and the posted commands.
constexpr char kInternetKey[] = "SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Internet";
constexpr char kProductsKey[] = "SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Products";

// Creates the key when it is missing, so the same call adds a value or overwrites one. A failed
// ASSERT leaves this helper but not the test that called it.
void SetMachineValue(const std::string& keyPath, const char* name, DWORD type,
                     const std::string& data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // A REG_SZ value is stored with its terminating null, so "u9" takes 3 bytes; other types are
    // stored at their exact size.
    const DWORD size = static_cast<DWORD>(data.size() + (type == REG_SZ ? 1 : 0));
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.c_str()), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Opens the key without creating it, so the key must exist already.
void DeleteMachineValue(const std::string& keyPath, const char* name) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    RegDeleteValueA(key, name);
    RegCloseKey(key);
}

class AddressBuilderTest : public kovtest::PaneFixture {
protected:
    void SetUp() override {
        PaneFixture::SetUp();
        disc = prefix.Scratch() + "/disc";
        std::filesystem::create_directories(disc);
        // The base SetUp gives the pane "d:" as its CD path, so the mapping has to use this letter
        // for the pane to find disc.id.
        ASSERT_TRUE(kov::MapDrive('d', disc));
        WriteDiscId("[Marrowdeck]\r\nid=D42\r\n");
        SetMachineValue(kInternetKey, "ID", REG_SZ, "u9");
        // The subkey name must equal the id written to disc.id above, or the OEM value is not
        // found.
        SetMachineValue(std::string(kProductsKey) + "\\D42", "Mfg ID", REG_SZ, "m7");
    }
    void WriteDiscId(const std::string& content) {
        kovtest::TempPrefix::WriteFile(disc + "/disc.id", content);
    }
    std::string disc;
};

struct BuildCase {
    const char* address;
    const char* built;
};

// The order of the names does not matter, but their case does. When a name stands twice, its first
// "%s" is filled and the second stays, and an unknown name such as CHID keeps its "%s".
TEST_F(AddressBuilderTest, PlaceholdersAreFilledWhereverTheyStand) {
    const BuildCase cases[] = {
        {"http://server/reg.asp?a=1&DISCID=%s&USERID=%s&OEM=%s",
         "http://server/reg.asp?a=1&DISCID=D42&USERID=u9&OEM=m7"},
        {"http://server/r?&OEM=%s&USERID=%s&DISCID=%s",
         "http://server/r?&OEM=m7&USERID=u9&DISCID=D42"},
        {"http://server/p.asp?x=1&CHID=%s", "http://server/p.asp?x=1&CHID=%s"},
        {"http://server/p?&DISCID=%s&DISCID=%s", "http://server/p?&DISCID=D42&DISCID=%s"},
        {"http://server/p?&USERID=%s&USERID=%s", "http://server/p?&USERID=u9&USERID=%s"},
        {"http://server/p?&OEM=%s&OEM=%s", "http://server/p?&OEM=m7&OEM=%s"},
        {"http://server/p?&discid=%s", "http://server/p?&discid=%s"}, // case matters
        {"http://server/index.htm", "http://server/index.htm"},
        {"", ""},
    };
    for (const BuildCase& c : cases) {
        EXPECT_EQ(pane.BuildInternetAddress(c.address), c.built) << c.address;
    }
}

// The ampersand of "&D42" is dropped from the address. The lookup uses the shortened identifier
// too: "m7" is stored under D42 alone.
TEST_F(AddressBuilderTest, AnIdentifierThatAlreadyBeginsWithAnAmpersandIsUsedOnce) {
    WriteDiscId("[Marrowdeck]\r\nid=&D42\r\n");
    EXPECT_EQ(pane.BuildInternetAddress("x?&DISCID=%s&OEM=%s"), "x?&DISCID=D42&OEM=m7");
}

// The second address must show E7, so an identifier kept from the first call would fail here.
TEST_F(AddressBuilderTest, TheDiscIsReadForEveryAddress) {
    EXPECT_EQ(pane.BuildInternetAddress("x?&DISCID=%s"), "x?&DISCID=D42");
    WriteDiscId("[Marrowdeck]\r\nid=E7\r\n");
    EXPECT_EQ(pane.BuildInternetAddress("x?&DISCID=%s"), "x?&DISCID=E7");
}

// With no identifier the DISCID value is empty, and "Mfg ID" is read from the products key instead
// of a subkey.
TEST_F(AddressBuilderTest, WithoutADiscIdentifierTheProductsKeyItselfIsAsked) {
    std::filesystem::remove(disc + "/disc.id");
    SetMachineValue(kProductsKey, "Mfg ID", REG_SZ, "p0");
    EXPECT_EQ(pane.BuildInternetAddress("x?&DISCID=%s&OEM=%s"), "x?&DISCID=&OEM=p0");
}

// A missing value, one that is too long and one of the wrong type all end alike: the "%s" goes and
// nothing takes its place. The limit is 255 characters, tried from both sides with 256 and 255.
TEST_F(AddressBuilderTest, ValuesThatCannotBeReadGiveNothingAfterTheName) {
    DeleteMachineValue(kInternetKey, "ID");
    EXPECT_EQ(pane.BuildInternetAddress("x?&USERID=%s"), "x?&USERID=");
    SetMachineValue(kInternetKey, "ID", REG_SZ, std::string(256, 'u'));
    EXPECT_EQ(pane.BuildInternetAddress("x?&USERID=%s"), "x?&USERID=");
    SetMachineValue(kInternetKey, "ID", REG_SZ, std::string(255, 'u'));
    EXPECT_EQ(pane.BuildInternetAddress("x?&USERID=%s"), "x?&USERID=" + std::string(255, 'u'));
    SetMachineValue(kInternetKey, "ID", REG_DWORD, std::string("\x01\x02\x03\x04", 4));
    EXPECT_EQ(pane.BuildInternetAddress("x?&USERID=%s"), "x?&USERID=");
    WriteDiscId("[Marrowdeck]\r\nid=Z1\r\n"); // no Products key for it
    EXPECT_EQ(pane.BuildInternetAddress("x?&OEM=%s"), "x?&OEM=");
}

// The suffix "?kov_inet_channel" makes the pane cancel the navigation, cut the suffix off and keep
// the filled address as its parameter.
TEST_F(AddressBuilderTest, TheProtocolHandsOnTheFilledAddressOnlyWhenItIntercepts) {
    BOOL cancel = FALSE;
    pane.OnBeforeNavigate("http://server/reg.asp?x=1&DISCID=%s&USERID=%s?kov_inet_channel", 0, "",
                          nullptr, "", &cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(pane.GetParameter(), "http://server/reg.asp?x=1&DISCID=D42&USERID=u9");
    EXPECT_EQ(TakePosted(),
              (std::vector<kovtest::PostedCommand>{{CMD_INET_CHANNEL, PanePayload(), ""}}));

    // A marker value shows that an address without the suffix leaves the parameter as it was.
    pane.m_strParameter = "(before)";
    cancel = FALSE;
    pane.OnBeforeNavigate("http://server/reg.asp?x=1&DISCID=%s", 0, "", nullptr, "", &cancel);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(pane.GetParameter(), "(before)");
    EXPECT_TRUE(TakePosted().empty());
}

} // namespace
