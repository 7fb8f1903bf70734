// Keys made read-only for the process: every call that would change one is refused with
// ERROR_ACCESS_DENIED and leaves the registry file as it was, while reading and the keys beside
// it stay open.
#include "kov/kovregistry.h"
#include "support/TempPrefix.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

// The tree every case starts from: HKCU\Software\Locked (a value, a subkey) and its
// neighbour HKCU\Software\Open.
class RegistryWriteDenial : public testing::Test {
protected:
    // The error code is folded into a null handle, so callers test for null. A handle that does
    // come back is theirs to close.
    static HKEY Create(HKEY parent, const char* subKey, REGSAM access = KEY_ALL_ACCESS) {
        HKEY key = nullptr;
        const LONG result =
            RegCreateKeyExA(parent, subKey, 0, nullptr, 0, access, nullptr, &key, nullptr);
        return result == ERROR_SUCCESS ? key : nullptr;
    }
    // Hands back the result code alone and closes the handle, so no open key outlives the call.
    // RegCreateKeyExA opens a key that already exists, so whether this creates or reopens depends
    // on the tree at that moment.
    static LONG CreateAndClose(const char* subKey, REGSAM access) {
        HKEY key = nullptr;
        const LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, subKey, 0, nullptr, 0, access,
                                            nullptr, &key, nullptr);
        if (result == ERROR_SUCCESS) {
            RegCloseKey(key);
        }
        return result;
    }
    // Unlike CreateAndClose this cannot make a missing key, so a refusal here concerns the rights
    // asked for on an existing one.
    static LONG OpenAndClose(const char* subKey, REGSAM access) {
        HKEY key = nullptr;
        const LONG result = RegOpenKeyExA(HKEY_CURRENT_USER, subKey, 0, access, &key);
        if (result == ERROR_SUCCESS) {
            RegCloseKey(key);
        }
        return result;
    }
    // The size counts the closing zero, as REG_SZ data should: "kept" is stored as 5 bytes.
    static LONG SetString(HKEY key, const char* name, const char* text) {
        return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                              static_cast<DWORD>(std::char_traits<char>::length(text) + 1));
    }

    // Has to run before DenyRegistryWrites, because it creates and fills the very key that is then
    // denied. It leaves m_locked open for the caller to close; the other two handles are closed
    // here.
    void WriteStartingTree() {
        m_locked = Create(HKEY_CURRENT_USER, "Software\\Locked");
        ASSERT_NE(m_locked, nullptr);
        ASSERT_EQ(SetString(m_locked, "Name", "kept"), ERROR_SUCCESS);
        HKEY inner = Create(m_locked, "Inner");
        ASSERT_NE(inner, nullptr);
        RegCloseKey(inner);
        HKEY open = Create(HKEY_CURRENT_USER, "Software\\Open");
        ASSERT_NE(open, nullptr);
        RegCloseKey(open);
    }
    // Goes through the library's own export into a scratch file and returns the bytes, so the
    // state before and after a change can be compared as two strings.
    std::string ExportAll() {
        const std::string file = m_prefix.Scratch() + "/all.reg";
        if (kov::ExportRegFile(file, "") != ERROR_SUCCESS) {
            return "(export failed)";
        }
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Supplies the scratch folder ExportAll writes to, even while a loop holds a second prefix of
    // its own.
    kovtest::TempPrefix m_prefix;
    // The fixture has no teardown, so each test that calls WriteStartingTree closes this handle
    // itself.
    HKEY m_locked = nullptr; // opened with full access before any denial
};

TEST_F(RegistryWriteDenial, ChangesToAReadOnlyKeyAreRefusedAndChangeNothing) {
    struct Case {
        const char* name;
        // Full path starting with the root key's name, as DenyRegistryWrites takes it.
        const char* denied;
        // Receives m_locked, whose write rights were granted before the denial. Rows that ignore
        // it reach the key by path instead.
        std::function<LONG(HKEY locked)> change;
        LONG result;
    };
    // A denial covers the whole branch below its key, so New and Inner are refused under Locked.
    // It also reaches upwards: deleting Software would take the denied Inner with it. Asking only
    // to read does not help when New is missing, because the call would have to create it; the
    // same request for the existing Inner succeeds in the next test.
    const Case cases[] = {
        {"create a key below it", "HKEY_CURRENT_USER\\Software\\Locked",
         [](HKEY) { return CreateAndClose("Software\\Locked\\New", KEY_WRITE); },
         ERROR_ACCESS_DENIED},
        {"create a key below it asking only to read", "HKEY_CURRENT_USER\\Software\\Locked",
         [](HKEY) { return CreateAndClose("Software\\Locked\\New", KEY_READ); },
         ERROR_ACCESS_DENIED},
        {"create a missing read-only key", "HKEY_CURRENT_USER\\Software\\Absent",
         [](HKEY) { return CreateAndClose("Software\\Absent", KEY_WRITE); }, ERROR_ACCESS_DENIED},
        {"reopen it for writing through create", "HKEY_CURRENT_USER\\Software\\Locked",
         [](HKEY) { return CreateAndClose("Software\\Locked", KEY_WRITE); }, ERROR_ACCESS_DENIED},
        {"open it for writing", "HKEY_CURRENT_USER\\Software\\Locked",
         [](HKEY) { return OpenAndClose("Software\\Locked", KEY_SET_VALUE); }, ERROR_ACCESS_DENIED},
        {"open its subkey with all rights", "HKEY_CURRENT_USER\\Software\\Locked",
         [](HKEY) { return OpenAndClose("Software\\Locked\\Inner", KEY_ALL_ACCESS); },
         ERROR_ACCESS_DENIED},
        {"set a value through a handle opened before", "HKEY_CURRENT_USER\\Software\\Locked",
         [](HKEY locked) { return SetString(locked, "Name", "changed"); }, ERROR_ACCESS_DENIED},
        {"delete a value through a handle opened before", "HKEY_CURRENT_USER\\Software\\Locked",
         [](HKEY locked) { return RegDeleteValueA(locked, "Name"); }, ERROR_ACCESS_DENIED},
        {"delete it", "HKEY_CURRENT_USER\\Software\\Locked",
         [](HKEY) { return RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Locked"); },
         ERROR_ACCESS_DENIED},
        {"empty it", "HKEY_CURRENT_USER\\Software\\Locked",
         [](HKEY locked) { return RegDeleteTreeA(locked, nullptr); }, ERROR_ACCESS_DENIED},
        {"delete a key above it", "HKEY_CURRENT_USER\\Software\\Locked\\Inner",
         [](HKEY) { return RegDeleteTreeA(HKEY_CURRENT_USER, "Software"); }, ERROR_ACCESS_DENIED},
        {"names in another case", "hkey_current_user\\SOFTWARE\\locked",
         [](HKEY) { return CreateAndClose("software\\LOCKED\\New", KEY_WRITE); },
         ERROR_ACCESS_DENIED},
        {"HKEY_CLASSES_ROOT reached through HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT\\CLSID",
         [](HKEY) {
             // Software\Classes under HKEY_LOCAL_MACHINE is the same branch as HKEY_CLASSES_ROOT,
             // so a denial written with one name must also hold for the other.
             HKEY key = nullptr;
             const LONG result =
                 RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{x}", 0, nullptr, 0,
                                 KEY_WRITE, nullptr, &key, nullptr);
             RegCloseKey(key);
             return result;
         },
         ERROR_ACCESS_DENIED},
        // Missing keys are reported as missing, before their rights are looked at.
        {"delete a missing key below it", "HKEY_CURRENT_USER\\Software\\Locked",
         [](HKEY) { return RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Locked\\Nothing"); },
         ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // WriteStartingTree writes Software\Locked again on each pass, which would be refused if
        // the previous row's denial still held. A prefix per row gives it a fresh start.
        kovtest::TempPrefix fresh;
        WriteStartingTree();
        // Taken after the tree is written and before the denial, so any later difference comes
        // from the change under test.
        const std::string before = ExportAll();
        ASSERT_TRUE(kov::DenyRegistryWrites(c.denied));
        EXPECT_EQ(c.change(m_locked), c.result);
        // The result code alone would miss a partial change: deleting Software could remove Open
        // before it meets the denied Inner, and still return ERROR_ACCESS_DENIED.
        EXPECT_EQ(ExportAll(), before);
        RegCloseKey(m_locked);
    }
}

TEST_F(RegistryWriteDenial, ReadingAndTheKeysBesideItStayOpen) {
    struct Case {
        const char* name;
        std::function<LONG()> use;
    };
    // The rows share one tree and run in order, so the last one deletes Open together with the New
    // key an earlier row put there. LockedToo begins with the denied key's path as plain text, so
    // the match has to be made on whole key names.
    const Case cases[] = {
        {"open it to read", [] { return OpenAndClose("Software\\Locked", KEY_READ); }},
        {"open an existing key below it to read through create",
         [] { return CreateAndClose("Software\\Locked\\Inner", KEY_READ); }},
        {"query its value",
         [] {
             HKEY key = nullptr;
             LONG result = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Locked", 0, KEY_READ, &key);
             if (result == ERROR_SUCCESS) {
                 char text[16] = {};
                 // Goes in as the room available, 16 bytes, which is enough for the 5 of "kept"
                 // with its zero. Too small a size would fail the row with ERROR_MORE_DATA.
                 DWORD size = sizeof text;
                 result = RegQueryValueExA(key, "Name", nullptr, nullptr,
                                           reinterpret_cast<LPBYTE>(text), &size);
                 RegCloseKey(key);
             }
             return result;
         }},
        {"create a key beside it", [] { return CreateAndClose("Software\\Open\\New", KEY_WRITE); }},
        {"a key whose name starts with its name",
         [] { return CreateAndClose("Software\\LockedToo", KEY_WRITE); }},
        {"delete a key beside it",
         [] { return RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Open"); }},
    };
    WriteStartingTree();
    RegCloseKey(m_locked);
    ASSERT_TRUE(kov::DenyRegistryWrites("HKEY_CURRENT_USER\\Software\\Locked"));
    for (const Case& c : cases) {
        EXPECT_EQ(c.use(), ERROR_SUCCESS) << c.name;
    }
}

TEST_F(RegistryWriteDenial, AMissingReadOnlyKeyDoesNotHoldTheKeyAboveIt) {
    WriteStartingTree();
    RegCloseKey(m_locked);
    // A key that does not exist can still be denied. Deleting Open removes nothing that is denied,
    // so it goes through, unlike the deletion of Software above an existing denied Inner.
    ASSERT_TRUE(kov::DenyRegistryWrites("HKEY_CURRENT_USER\\Software\\Open\\Absent"));
    EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Open"), ERROR_SUCCESS);
}

TEST_F(RegistryWriteDenial, AResetLiftsEveryDenial) {
    ASSERT_TRUE(kov::DenyRegistryWrites("HKEY_CURRENT_USER\\Software\\Locked"));
    // Proves that the denial was in force; without this the success after the reset would show
    // nothing. Locked was never created here, so the last call also makes it.
    ASSERT_EQ(CreateAndClose("Software\\Locked", KEY_WRITE), ERROR_ACCESS_DENIED);
    kov::ResetRegistryState();
    EXPECT_EQ(CreateAndClose("Software\\Locked", KEY_WRITE), ERROR_SUCCESS);
}

TEST_F(RegistryWriteDenial, APathThatNamesNoKeyIsNotTaken) {
    for (const char* path : {"", "HKEY_NOWHERE\\Software", "HKEY_CURRENT_USER\\a\\\\b"}) {
        EXPECT_FALSE(kov::DenyRegistryWrites(path)) << path;
    }
    // A refused path must leave no denial behind, for example one that fell back to the whole of
    // HKEY_CURRENT_USER.
    EXPECT_EQ(CreateAndClose("Software\\Anything", KEY_WRITE), ERROR_SUCCESS);
}

} // namespace
