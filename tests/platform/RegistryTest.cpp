/*
 * Exercises the Windows registry calls against a registry kept in a text file, and checks both
 * what the calls return and what the file then holds. A shared fixture puts the file under a
 * temporary prefix, opens keys and closes them after the test. Several tests drop the cached state
 * and open the key again, so that the file alone must supply the answer. Others change the file
 * from outside, through a second process, a rename, a link or a pipe, and look at what becomes of
 * it. A parameterized fixture built on the first one feeds in files that cannot be parsed.
 */
#include "kov/kovregistry.h"
#include "platform/registry/RegistryPath.h"
#include "support/TempPrefix.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kMainKey = "SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Main";

// A file that cannot be opened reads as an empty string, so a search in the result finds nothing
// instead of failing with an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Create and Open note each handle in `opened`, and TearDown closes what is listed there. A test
// that resets the registry state clears the list itself, since its handles date from before the
// reset.
class Registry : public testing::Test {
protected:
    std::string RegistryFile() const { return prefix.Prefix() + "/system.reg"; }

    // A key created with full access; closed at the end of the test.
    HKEY Create(HKEY parent, const char* subKey) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(parent, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // A failed call does not end the test, so a null handle may land in the list; RegCloseKey
        // answers that with ERROR_INVALID_HANDLE.
        opened.push_back(key);
        return key;
    }

    HKEY Open(HKEY parent, const char* subKey, REGSAM access = KEY_READ) {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(parent, subKey, 0, access, &key), ERROR_SUCCESS) << subKey;
        opened.push_back(key);
        return key;
    }

    static LONG SetString(HKEY key, const char* name, const std::string& text) {
        // The size counts the terminating NUL, as Windows callers pass it, and QueryString relies
        // on finding it there.
        return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>(text.size() + 1));
    }

    // The value's type and bytes, or the error of the query.
    static LONG Query(HKEY key, const char* name, DWORD& type, std::vector<BYTE>& data) {
        DWORD size = 0;
        // With no buffer the call only reports the type and the size in bytes, which then sizes
        // the buffer for the second call.
        LONG result = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
        if (result != ERROR_SUCCESS) {
            return result;
        }
        data.assign(size, 0);
        // For a value without data the vector is empty and its pointer may be null; the call is
        // then one more size query and the size stays 0.
        result = RegQueryValueExA(key, name, nullptr, &type, data.data(), &size);
        data.resize(size);
        return result;
    }

    static std::string QueryString(HKEY key, const char* name) {
        DWORD type = 0;
        std::vector<BYTE> data;
        if (Query(key, name, type, data) != ERROR_SUCCESS || data.empty()) {
            return "<none>";
        }
        return std::string(data.begin(), data.end() - 1);
    }

    // Runs before the fixture's members are destroyed, so the temporary prefix is still in place
    // while the keys are closed.
    void TearDown() override {
        for (HKEY key : opened) {
            RegCloseKey(key);
        }
    }

    kovtest::TempPrefix prefix;
    std::vector<HKEY> opened;
};

TEST_F(Registry, EveryValueTypeReadsBackAfterTheFileIsReadAgain) {
    struct Case {
        const char* name;
        DWORD type;
        std::vector<BYTE> data;
    };
    // The cases cover the unnamed default value, a byte outside ASCII, a string list with its
    // double NUL, bytes such as 0 and 0xFF, and a value with no data at all.
    const std::vector<Case> cases = {
        {"Installed Path", REG_SZ, {'C', ':', '\\', 'A', 0}},
        {"", REG_SZ, {'d', 'e', 'f', 0}},
        {"Expand", REG_EXPAND_SZ, {'%', 'X', '%', 0xE9, 0}},
        {"Multi", REG_MULTI_SZ, {'a', 0, 'b', 0, 0}},
        {"Binary", REG_BINARY, {0, 1, 0xFF, 0x80}},
        {"Dword", REG_DWORD, {0x2a, 0, 0, 0}},
        {"None", REG_NONE, {}},
    };
    HKEY key = Create(HKEY_LOCAL_MACHINE, kMainKey);
    for (const Case& c : cases) {
        ASSERT_EQ(RegSetValueExA(key, c.name, 0, c.type, c.data.data(),
                                 static_cast<DWORD>(c.data.size())),
                  ERROR_SUCCESS)
            << c.name;
    }
    kov::ResetRegistryState(); // forget everything cached: the file alone must hold the values
    opened.clear();

    HKEY again = Open(HKEY_LOCAL_MACHINE, kMainKey);
    for (const Case& c : cases) {
        // None of the cases has type 99, so a query that left the type unwritten would show, even
        // for REG_NONE, which is 0.
        DWORD type = 99;
        std::vector<BYTE> data;
        ASSERT_EQ(Query(again, c.name, type, data), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
    }
    // In the file each backslash of the data is doubled, so C:\A appears as C:\\A. "Installed
    // Path" comes right after the key's line because it was set first; the default value is not
    // moved ahead of it.
    EXPECT_NE(ReadFile(RegistryFile())
                  .find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisfen Technologies"
                        "\\Marrowdeck\\Main]\r\n\"Installed Path\"=\"C:\\\\A\""),
              std::string::npos);
}

TEST_F(Registry, ValueThatDoesNotFitLeavesTheBufferUntouched) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, kMainKey);
    const std::string path(300, 'p');
    ASSERT_EQ(SetString(key, "Installed Path", path), ERROR_SUCCESS);

    BYTE buffer[255];
    std::memset(buffer, 0, sizeof(buffer));
    DWORD size = sizeof(buffer);
    DWORD type = 0;
    // 300 characters and the NUL need 301 bytes, and the buffer has 255. The call still reports
    // the type and the size needed, but copies no part of the data, so the zeros set above remain.
    EXPECT_EQ(RegQueryValueExA(key, "Installed Path", nullptr, &type, buffer, &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 301u);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_TRUE(std::all_of(std::begin(buffer), std::end(buffer), [](BYTE b) { return b == 0; }));

    // Exactly the size, NUL included, fits.
    std::vector<BYTE> exact(301, 0xAA);
    // The size is both input and output, so it is set anew before the call. The 0xAA fill means
    // that the final 0 must have been written by the call.
    size = 301;
    EXPECT_EQ(RegQueryValueExA(key, "Installed Path", nullptr, nullptr, exact.data(), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(exact[299], 'p');
    EXPECT_EQ(exact[300], 0);
}

TEST_F(Registry, QueryArgumentsFollowTheWindowsRules) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, kMainKey);
    // A null name and an empty name both mean the key's default value: it is set with one here and
    // read with the other below.
    ASSERT_EQ(SetString(key, nullptr, "dflt"), ERROR_SUCCESS);

    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 5u); // the NUL counts
    EXPECT_EQ(QueryString(key, nullptr), "dflt");
    // With neither buffer nor size this only asks whether the value exists.
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);

    BYTE buffer[8];
    // A buffer whose size is not given is refused, since the call could not know how much it may
    // write.
    EXPECT_EQ(RegQueryValueExA(key, "", nullptr, nullptr, buffer, nullptr),
              ERROR_INVALID_PARAMETER);
    DWORD reserved = 0;
    EXPECT_EQ(RegQueryValueExA(key, "", &reserved, nullptr, nullptr, &size),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, NamesAreCaseInsensitiveAndKeepTheirFirstSpelling) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\MixedCase\\Sub");
    ASSERT_EQ(SetString(key, "Installed Path", "x"), ERROR_SUCCESS);
    // The second spelling finds the same value and replaces its data, but the stored name stays
    // "Installed Path", as the enumeration below shows.
    ASSERT_EQ(SetString(key, "INSTALLED PATH", "y"), ERROR_SUCCESS);

    HKEY upper = Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\MIXEDCASE\\SUB");
    EXPECT_EQ(QueryString(upper, "installed path"), "y");

    DWORD disposition = 0;
    HKEY again = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\mixedcase", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &again, &disposition),
              ERROR_SUCCESS);
    opened.push_back(again);
    // The parent made on the way to Sub counts as an existing key, whatever the case of the
    // letters it is asked for with.
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    char name[64];
    DWORD length = sizeof(name);
    ASSERT_EQ(RegEnumKeyExA(again, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "Sub");
    // The enumeration calls overwrite the length with that of the name returned, so it must be set
    // back to the buffer's size before each call.
    length = sizeof(name);
    DWORD cb = 0;
    ASSERT_EQ(RegEnumValueA(upper, 0, name, &length, nullptr, nullptr, nullptr, &cb),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "Installed Path");
    EXPECT_EQ(cb, 2u);
    // The file too keeps the spelling of the first creation, although the key was opened in
    // capitals since.
    EXPECT_NE(ReadFile(RegistryFile()).find("[HKEY_LOCAL_MACHINE\\Software\\MixedCase\\Sub]"),
              std::string::npos);
}

TEST_F(Registry, MissingKeysAndAMissingFileGiveFileNotFound) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMainKey, 0, KEY_QUERY_VALUE, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    // A failed open must not create the registry file.
    EXPECT_FALSE(std::filesystem::exists(RegistryFile()));

    Create(HKEY_LOCAL_MACHINE, "Software\\Present");
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Present\\Absent", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    // The doubled backslash makes an empty name between Software and Present. Opening such a path
    // finds nothing, whereas creating one is an ERROR_INVALID_PARAMETER.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\\\Present", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, CreateMakesTheMissingParentsAndSaysSo) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "A\\B\\C", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, &disposition),
              ERROR_SUCCESS);
    opened.push_back(key);
    // The disposition tells of the last key in the path; that A and B were made as well is shown
    // by opening "a\b" next.
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    Open(HKEY_CURRENT_USER, "a\\b");
    HKEY bad = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "A\\\\C", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &bad, nullptr),
              ERROR_INVALID_PARAMETER);
    // Windows allows 255 characters in a key name, so 256 is the first length to be refused.
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, std::string(256, 'n').c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &bad, nullptr),
              ERROR_INVALID_PARAMETER);
}

TEST_F(Registry, ValuesPastTheLimitsAreRefused) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, kMainKey);
    // One buffer serves both calls: passing its full size goes one byte past the limit, and
    // passing kMaxValueSize lands exactly on it. The limit itself is thus allowed.
    const std::vector<BYTE> big(kov::kMaxValueSize + 1, 'x');
    EXPECT_EQ(RegSetValueExA(key, "Big", 0, REG_BINARY, big.data(), static_cast<DWORD>(big.size())),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExA(key, "Big", 0, REG_BINARY, big.data(), kov::kMaxValueSize),
              ERROR_SUCCESS);
    // The file has no way to write a line break in a name.
    EXPECT_EQ(SetString(key, "two\nlines", "x"), ERROR_INVALID_PARAMETER);
    // Four bytes are announced but no data is given, so there is nothing to copy from.
    EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
    // After the reset the largest value must come back out of the file, so reading has to accept
    // as much as writing does.
    kov::ResetRegistryState();
    opened.clear();
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(Open(HKEY_LOCAL_MACHINE, kMainKey), "big", nullptr, nullptr, nullptr,
                               &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, kov::kMaxValueSize);
}

TEST_F(Registry, ARegeditExportServesAsTheRegistryFileAsItIs) {
    // hex(2) is an expandable string stored as UTF-16LE: 25,00,41,00,25,00,00,00 is "%A%" and its
    // NUL. Through the 8-bit calls it reads as four bytes, of which QueryString drops the last.
    const std::string text =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Main]"
        "\r\n\"Installed Path\"=\"C:\\\\Marrowdeck\"\r\n"
        "\"Home\"=hex(2):25,00,41,00,25,00,00,00\r\n\r\n";
    // The bytes FF FE mark UTF-16LE. The text is plain ASCII, so adding a zero byte after each
    // character is a full conversion.
    std::string utf16 = "\xFF\xFE";
    for (char c : text) {
        utf16 += c;
        utf16 += '\0';
    }
    kovtest::TempPrefix::WriteFile(RegistryFile(), utf16);
    HKEY main = Open(HKEY_LOCAL_MACHINE, kMainKey);
    EXPECT_EQ(QueryString(main, "Installed Path"), "C:\\Marrowdeck");
    EXPECT_EQ(QueryString(main, "Home"), "%A%");

    // The first change writes the usual 8-bit file, everything kept.
    HKEY writable = Open(HKEY_LOCAL_MACHINE, kMainKey, KEY_WRITE);
    ASSERT_EQ(SetString(writable, "CD Path", "e:"), ERROR_SUCCESS);
    const std::string file = ReadFile(RegistryFile());
    const std::string section = text.substr(
        text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Main]"));
    // rfind with position 0 matches only at the very start, so this also shows that the byte order
    // mark is gone.
    EXPECT_EQ(file.rfind("Windows Registry Editor Version 5.00\r\n\r\n", 0), 0u) << file;
    // The section ends in a line end and a blank line. Cutting off the last two characters removes
    // the blank line, so the new value must follow directly after "Home", with that value still
    // written in its hex form.
    EXPECT_NE(file.find(section.substr(0, section.size() - 2) + "\"CD Path\"=\"e:\"\r\n\r\n"),
              std::string::npos)
        << file;
}

TEST_F(Registry, AccessMasksAreEnforced) {
    Create(HKEY_LOCAL_MACHINE, kMainKey);
    HKEY readOnly = Open(HKEY_LOCAL_MACHINE, kMainKey, KEY_QUERY_VALUE);
    EXPECT_EQ(SetString(readOnly, "Installed Path", "x"), ERROR_ACCESS_DENIED);
    // The value does not exist yet, so ERROR_ACCESS_DENIED instead of ERROR_FILE_NOT_FOUND shows
    // that the handle's rights are checked before the name is looked up.
    EXPECT_EQ(RegDeleteValueA(readOnly, "Installed Path"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeA(readOnly, nullptr), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(
        RegCreateKeyExA(readOnly, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
        ERROR_ACCESS_DENIED);

    // KEY_SET_VALUE does not include reading, so this handle can store the value but not query it.
    HKEY writeOnly = Open(HKEY_LOCAL_MACHINE, kMainKey, KEY_SET_VALUE);
    EXPECT_EQ(SetString(writeOnly, "Installed Path", "x"), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(writeOnly, "Installed Path", nullptr, nullptr, nullptr, &size),
              ERROR_ACCESS_DENIED);
    // The rights belong to the handle and not to the key: the read-only handle sees what the other
    // one wrote.
    EXPECT_EQ(QueryString(readOnly, "Installed Path"), "x");
}

TEST_F(Registry, ClosedAndUnknownHandlesAreRefusedWithoutACrash) {
    HKEY key = nullptr;
    // Opened without the fixture's Create, because the test closes this handle itself and TearDown
    // should not close it again.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kMainKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetString(key, "x", "y"), ERROR_INVALID_HANDLE);

    // A new key never gets the number of a closed one.
    HKEY next = Open(HKEY_LOCAL_MACHINE, kMainKey);
    // Were numbers reused, a stale handle kept by a caller would silently reach some other key.
    EXPECT_NE(next, key);

    const HKEY bogus[] = {nullptr, reinterpret_cast<HKEY>(ULONG_PTR{0x12345}),
                          reinterpret_cast<HKEY>(ULONG_PTR{0x80000004})};
    for (HKEY handle : bogus) {
        HKEY result = nullptr;
        EXPECT_EQ(RegOpenKeyExA(handle, "x", 0, KEY_READ, &result), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCloseKey(handle), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteTreeA(handle, nullptr), ERROR_INVALID_HANDLE);
    }
    // Unlike the made-up handles above, a root key closes with success although no call opened it.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(Registry, DeletingValuesAndTrees) {
    HKEY main = Create(HKEY_LOCAL_MACHINE, kMainKey);
    ASSERT_EQ(SetString(main, "a", "1"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(main, "b", "2"), ERROR_SUCCESS);
    Create(main, "Child\\Grandchild");
    // Names match without regard to case here too, so "A" removes "a" and the second attempt finds
    // nothing.
    EXPECT_EQ(RegDeleteValueA(main, "A"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(main, "a"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(QueryString(main, "b"), "2");

    // The child goes together with the Grandchild below it; no separate deletion from the bottom
    // up is needed.
    EXPECT_EQ(RegDeleteTreeA(main, "child"), ERROR_SUCCESS);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExA(main, "Child", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTreeA(main, "Child"), ERROR_FILE_NOT_FOUND);

    Create(main, "Other");
    EXPECT_EQ(RegDeleteTreeA(main, nullptr), ERROR_SUCCESS); // empties the key, keeps it
    EXPECT_EQ(QueryString(main, "b"), "<none>");
    Open(HKEY_LOCAL_MACHINE, kMainKey);

    // This handle and `main` stay open while a key above them is deleted. Later calls through them
    // give ERROR_KEY_DELETED and not ERROR_INVALID_HANDLE, because the handles are still known and
    // only their keys are gone.
    HKEY marrowdeck = Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brisfen Technologies\\Marrowdeck");
    EXPECT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Brisfen Technologies"), ERROR_SUCCESS);
    EXPECT_EQ(SetString(main, "c", "3"), ERROR_KEY_DELETED);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(marrowdeck, "x", nullptr, nullptr, nullptr, &size),
              ERROR_KEY_DELETED);
    EXPECT_EQ(ReadFile(RegistryFile()).find("Brisfen"), std::string::npos);
}

TEST_F(Registry, ClassesRootIsStoredUnderTheMachinesSoftwareClasses) {
    HKEY clsid = Create(HKEY_CLASSES_ROOT, "CLSID\\{0001}\\InprocServer32");
    ASSERT_EQ(SetString(clsid, nullptr, "C:\\App\\KOVDVD2.OCX"), ERROR_SUCCESS);
    // Both paths lead to one key: what is written under HKEY_CLASSES_ROOT is read back under
    // Software\Classes of HKEY_LOCAL_MACHINE, so nothing has to be kept in step between two
    // copies.
    HKEY viaMachine = Open(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{0001}\\InprocServer32");
    EXPECT_EQ(QueryString(viaMachine, ""), "C:\\App\\KOVDVD2.OCX");
    // A null subkey opens the given key itself, here the root of the classes.
    HKEY root = Open(HKEY_CLASSES_ROOT, nullptr);
    EXPECT_EQ(QueryString(root, "nothing"), "<none>");
}

TEST_F(Registry, EnumerationStopsWithNoMoreItems) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Enum");
    // The keys are made as b, A and expected as A, b: subkeys are listed by name. Values keep the
    // order in which they were set, so "second" has index 0 below.
    Create(key, "b");
    Create(key, "A");
    ASSERT_EQ(SetString(key, "second", "2"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, "first", "1"), ERROR_SUCCESS);

    std::vector<std::string> keys;
    char name[32];
    for (DWORD i = 0;; ++i) {
        DWORD length = sizeof(name);
        const LONG result =
            RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) {
            break;
        }
        ASSERT_EQ(result, ERROR_SUCCESS);
        // The returned length leaves out the NUL, so it is the exact length of the name.
        keys.emplace_back(name, length);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"A", "b"}));

    // The name has six characters and needs room for a NUL as well.
    DWORD length = 3; // "second" does not fit
    EXPECT_EQ(RegEnumValueA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    length = sizeof(name);
    BYTE data[8];
    DWORD cb = sizeof(data);
    DWORD type = 0;
    ASSERT_EQ(RegEnumValueA(key, 1, name, &length, nullptr, &type, data, &cb), ERROR_SUCCESS);
    EXPECT_STREQ(name, "first");
    EXPECT_EQ(type, REG_SZ);
    // The data size does count the NUL: "1" takes two bytes.
    EXPECT_EQ(cb, 2u);
    length = sizeof(name);
    EXPECT_EQ(RegEnumValueA(key, 2, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
}

TEST_F(Registry, ReadersSeeChangesMadeByAnotherWriter) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, kMainKey);
    ASSERT_EQ(SetString(key, "CD Path", "d:"), ERROR_SUCCESS);
    EXPECT_EQ(QueryString(key, "CD Path"), "d:");

    // Another program replaces the file, as a writer does.
    const std::string replacement = RegistryFile() + ".new";
    kovtest::TempPrefix::WriteFile(replacement,
                                   "Windows Registry Editor Version 5.00\r\n\r\n"
                                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisfen Technologies\\"
                                   "Marrowdeck\\Main]\r\n\"CD Path\"=\"e:\"\r\n");
    // A rename within one folder swaps the file in a single step, so a reader sees the old content
    // or the new one and never a half-written file.
    std::filesystem::rename(replacement, RegistryFile());
    // The handle was opened before the swap and must go on working, which means that the query
    // notices the changed file and finds the key in its new content.
    EXPECT_EQ(QueryString(key, "CD Path"), "e:");
}

std::string WriterValueName(int writer, int i) {
    std::string name = "w";
    name += std::to_string(writer);
    name += '_';
    name += std::to_string(i);
    return name;
}

// Each change rewrites a file that both processes share. If one process read the file, the other
// wrote it and the first then saved its older view, a value would be lost. All 120 values (2 * 60)
// must therefore be there at the end.
TEST_F(Registry, TwoWriterProcessesLoseNoChange) {
    Create(HKEY_LOCAL_MACHINE, kMainKey);
    constexpr int kValuesPerWriter = 60;
    std::vector<pid_t> children;
    for (int writer = 0; writer < 2; ++writer) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            HKEY key = nullptr;
            // The open's result is an error code, 0 on success, so any failure to open makes the
            // sum nonzero.
            int failures = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMainKey, 0, KEY_SET_VALUE, &key);
            for (int i = 0; i < kValuesPerWriter; ++i) {
                const std::string name = WriterValueName(writer, i);
                // Each value holds its own name, so data that ended up under another name would
                // show as well.
                failures += SetString(key, name.c_str(), name) != ERROR_SUCCESS;
            }
            // The child leaves through _exit so that it runs neither TearDown nor the remaining
            // tests in a second process.
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The parent has made none of these writes, so its view from before the fork is out of date
    // and the values must be read from the file.
    HKEY key = Open(HKEY_LOCAL_MACHINE, kMainKey);
    for (int writer = 0; writer < 2; ++writer) {
        for (int i = 0; i < kValuesPerWriter; ++i) {
            const std::string name = WriterValueName(writer, i);
            EXPECT_EQ(QueryString(key, name.c_str()), name);
        }
    }
    // Only the file and its lock file remain: no temporary file is left behind.
    std::vector<std::string> leftovers;
    for (const auto& entry : std::filesystem::directory_iterator(prefix.Prefix())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("system.reg") && name != "system.reg" && name != "system.reg.lock") {
            leftovers.push_back(name);
        }
    }
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(leftovers.empty()) << leftovers.front();
}

namespace fs = std::filesystem;

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The registry's temporary files in a folder.
std::vector<std::string> TemporaryFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& name : NamesIn(folder)) {
        if (name.find(".tmp-") != std::string::npos) {
            names.push_back(name);
        }
    }
    return names;
}

TEST_F(Registry, AWriteRemovesTheTemporaryFilesOfKilledWriters) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, kMainKey);
    ASSERT_EQ(SetString(key, "CD Path", "d:"), ERROR_SUCCESS);
    const std::string folder = prefix.Prefix();
    const std::string copy = ReadFile(RegistryFile());
    // What writers killed before their rename leave: full copies under a temporary name.
    for (const char* stale : {"system.reg.tmp-a1B2c3", "system.reg.tmp-ZZZZZZ"}) {
        kovtest::TempPrefix::WriteFile(folder + "/" + stale, copy);
    }
    // Whatever only looks like one stays.
    const std::vector<std::string> alike = {"system.reg.backup", "system.reg.tmp-abc",
                                            "system.reg.tmp-abcdefg", "system.reg.tmp-ab.def",
                                            "other.reg.tmp-a1B2c3"};
    for (const std::string& name : alike) {
        kovtest::TempPrefix::WriteFile(folder + "/" + name, copy);
    }
    // The directory and the link below have names that fit the pattern, but they are not regular
    // files and must stay.
    fs::create_directory(folder + "/system.reg.tmp-Dir123");
    const std::string linked = kovtest::TempPrefix::WriteFile(prefix.Scratch() + "/kept", copy);
    fs::create_symlink(linked, folder + "/system.reg.tmp-Lnk123");
    // Taken after the first write, so the lock file is already in the list and the comparison
    // below also catches any file newly left behind.
    const std::vector<std::string> before = NamesIn(folder);

    ASSERT_EQ(SetString(key, "CD Path", "e:"), ERROR_SUCCESS);
    std::vector<std::string> expected;
    for (const std::string& name : before) {
        if (name != "system.reg.tmp-a1B2c3" && name != "system.reg.tmp-ZZZZZZ") {
            expected.push_back(name);
        }
    }
    EXPECT_EQ(NamesIn(folder), expected);
    // The link's target must be untouched as well: the cleanup may not reach through the link.
    EXPECT_EQ(ReadFile(linked), copy);
    EXPECT_EQ(QueryString(key, "CD Path"), "e:");
}

TEST_F(Registry, ARegistryFileThatIsAPipeIsRefusedWithoutWaiting) {
    // No write has been made in this test, and mkfifo creates no missing folders.
    fs::create_directories(prefix.Prefix());
    ASSERT_EQ(mkfifo(RegistryFile().c_str(), 0644), 0);
    HKEY key = nullptr;
    // A plain open of a pipe for reading waits until a writer appears, so an implementation that
    // did this would hang here. A read reports the key as absent, while the create below reports
    // the I/O failure.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kMainKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_REGISTRY_IO_FAILED);
    // The refused create must not have put a regular file in the pipe's place.
    EXPECT_TRUE(fs::is_fifo(RegistryFile()));
}

TEST_F(Registry, AWriteKeepsTheFilesModeAndOwnerAndWritesThroughALink) {
    const std::string elsewhere = prefix.Scratch() + "/elsewhere";
    struct Case {
        const char* what;
        std::string link;       // what system.reg links to; "" for a plain file
        std::string secondLink; // what elsewhere/link.reg links to, when the first link is it
        std::string target;     // the file that holds the registry
        bool targetExists;
        mode_t mode; // of the existing file, and so after the write
    };
    const Case cases[] = {
        {"a private file", "", "", RegistryFile(), true, 0600},
        {"a group-readable file", "", "", RegistryFile(), true, 0640},
        {"an absolute link", elsewhere + "/real.reg", "", elsewhere + "/real.reg", true, 0600},
        {"a relative link", "../elsewhere/real.reg", "", elsewhere + "/real.reg", true, 0644},
        {"a link to a link", elsewhere + "/link.reg", "real.reg", elsewhere + "/real.reg", true,
         0600},
        {"a dangling link", elsewhere + "/new.reg", "", elsewhere + "/new.reg", false, 0644},
    };
    // Root can give the file to someone else; anyone else can only keep it.
    const bool root = geteuid() == 0;
    const uid_t owner = root ? 4321 : geteuid();
    const gid_t group = root ? 4321 : getegid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cached state is dropped before the files are swapped, so no case can be answered
        // from the tree of the one before it.
        kov::ResetRegistryState();
        opened.clear();
        // Removes a link itself and not its target; on the first pass there is nothing to remove.
        fs::remove(RegistryFile());
        fs::remove_all(elsewhere);
        fs::create_directories(elsewhere);
        if (c.targetExists) {
            kovtest::TempPrefix::WriteFile(c.target, "Windows Registry Editor Version 5.00\r\n");
            // Set explicitly because the mode of a newly created file depends on the umask.
            ASSERT_EQ(chmod(c.target.c_str(), c.mode), 0);
            ASSERT_EQ(chown(c.target.c_str(), owner, group), 0);
        }
        if (!c.secondLink.empty()) {
            fs::create_symlink(c.secondLink, elsewhere + "/link.reg");
        }
        if (!c.link.empty()) {
            fs::create_symlink(c.link, RegistryFile());
        }
        // A dead writer's copy lies where writers make theirs: beside the final target.
        kovtest::TempPrefix::WriteFile(c.target + ".tmp-Dead00", "stale");

        ASSERT_EQ(SetString(Create(HKEY_LOCAL_MACHINE, kMainKey), "CD Path", "e:"), ERROR_SUCCESS);
        EXPECT_NE(ReadFile(c.target).find("\"CD Path\"=\"e:\""), std::string::npos);
        // A temporary file renamed onto system.reg would replace the link with a plain file. The
        // link must survive with its text unchanged, and the new content must be in the target.
        EXPECT_EQ(fs::is_symlink(RegistryFile()), !c.link.empty());
        if (!c.link.empty()) {
            EXPECT_EQ(fs::read_symlink(RegistryFile()), c.link);
        }
        if (!c.secondLink.empty()) {
            EXPECT_EQ(fs::read_symlink(elsewhere + "/link.reg"), c.secondLink);
        }
        struct stat st {};
        // lstat does not follow links, so this proves that the target itself is a regular file and
        // was not turned into a link.
        ASSERT_EQ(lstat(c.target.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << (st.st_mode & 07777);
        if (c.targetExists) {
            // With a dangling link there was no earlier owner to keep, so the ids are checked only
            // for a file that existed.
            EXPECT_EQ(st.st_uid, owner);
            EXPECT_EQ(st.st_gid, group);
        }
        // Both folders are searched: the temporary file belongs beside the target, and one made
        // beside the link would be just as wrong.
        EXPECT_EQ(TemporaryFilesIn(prefix.Prefix()), std::vector<std::string>{});
        EXPECT_EQ(TemporaryFilesIn(elsewhere), std::vector<std::string>{});
        kov::ResetRegistryState();
        opened.clear();
        EXPECT_EQ(QueryString(Open(HKEY_LOCAL_MACHINE, kMainKey), "CD Path"), "e:");
    }
}

std::string RandomBytes(std::size_t n) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string bytes(n, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    return bytes;
}

struct BrokenCase {
    // Used as the test's name, so it may hold only letters, digits and underscores and must differ
    // from the other cases.
    const char* what;
    std::string content;
};

// Takes over the Registry fixture with its helpers and adds the parameter, so the broken file lies
// where the registry calls look for theirs.
class BrokenRegistryFile : public Registry, public testing::WithParamInterface<BrokenCase> {};

// Reads treat a file they cannot parse as one without keys. Writes must stop with ERROR_BADDB:
// saving the empty view would wipe out content that someone might still repair.
TEST_P(BrokenRegistryFile, ReadsFindNoKeyAndWritesLeaveTheFileAlone) {
    const std::string content = GetParam().content;
    kovtest::TempPrefix::WriteFile(RegistryFile(), content);

    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kMainKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_BADDB);
    EXPECT_EQ(SetString(HKEY_LOCAL_MACHINE, "x", "y"), ERROR_BADDB);
    EXPECT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software"), ERROR_BADDB);
    const std::string reg = prefix.Scratch() + "/good.reg";
    // The file to import is well formed, so the error can only come from the registry file it
    // would be applied to.
    kovtest::TempPrefix::WriteFile(reg, "REGEDIT4\r\n\r\n[HKEY_USERS\\X]\r\n");
    EXPECT_EQ(kov::ImportRegFile(reg), ERROR_BADDB);
    EXPECT_EQ(ReadFile(RegistryFile()), content);
}

// The last case has a valid header and key but ends inside a quoted string, as a file cut short
// would. One bad line is enough to refuse the whole file.
INSTANTIATE_TEST_SUITE_P(
    NotARegistryFile, BrokenRegistryFile,
    testing::Values(BrokenCase{"RandomBytes", RandomBytes(8192)},
                    BrokenCase{"NulBytes", std::string(4096, '\0')},
                    BrokenCase{"OneLineOf1MB", std::string(1024 * 1024, 'r')},
                    BrokenCase{"TruncatedValue", "Windows Registry Editor Version 5.00\r\n\r\n"
                                                 "[HKEY_LOCAL_MACHINE\\Software]\r\n\"a\"=\"x"}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return info.param.what; });

TEST_F(Registry, ImportAppliesARegeditExportAndExportWritesItBack) {
    std::string utf16 = "\xFF\xFE";
    const std::string text =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Main]"
        "\r\n\"Installed Path\"=\"C:\\\\Marrowdeck\"\r\n"
        "\"Count\"=dword:00000003\r\n\r\n";
    for (char c : text) {
        utf16 += c;
        utf16 += '\0';
    }
    const std::string in = kovtest::TempPrefix::WriteFile(prefix.Scratch() + "/in.reg", utf16);
    ASSERT_EQ(kov::ImportRegFile(in), ERROR_SUCCESS);
    HKEY main = Open(HKEY_LOCAL_MACHINE, kMainKey);
    EXPECT_EQ(QueryString(main, "Installed Path"), "C:\\Marrowdeck");

    const std::string out = prefix.Scratch() + "/out.reg";
    // The path is given in lower case, yet the export must show the spelling under which the keys
    // were first stored.
    ASSERT_EQ(kov::ExportRegFile(out, "hkey_local_machine\\software\\brisfen technologies"),
              ERROR_SUCCESS);
    // The export starts at the key asked for, so SOFTWARE gets no section of its own. The two keys
    // above Main hold no values and appear as bare headers, each followed by a blank line.
    EXPECT_EQ(ReadFile(out), "Windows Registry Editor Version 5.00\r\n\r\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisfen Technologies]\r\n\r\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisfen Technologies\\Marrowdeck]"
                             "\r\n\r\n" +
                                 text.substr(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisfen "
                                                       "Technologies\\Marrowdeck\\Main]")));
    EXPECT_EQ(kov::ExportRegFile(out, "HKEY_LOCAL_MACHINE\\Nowhere"), ERROR_FILE_NOT_FOUND);

    // A deletion file removes what the export holds.
    const std::string removal = kovtest::TempPrefix::WriteFile(
        prefix.Scratch() + "/rm.reg", "Windows Registry Editor Version 5.00\r\n\r\n"
                                      "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisfen Technologies]\r\n");
    // The minus sign before the key name deletes the key with everything below it, so Main goes
    // too although the file does not name it.
    ASSERT_EQ(kov::ImportRegFile(removal), ERROR_SUCCESS);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMainKey, 0, KEY_READ, &gone),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, AFaultyImportChangesNothing) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, kMainKey);
    ASSERT_EQ(SetString(key, "CD Path", "d:"), ERROR_SUCCESS);
    const std::string before = ReadFile(RegistryFile());
    const std::string in = kovtest::TempPrefix::WriteFile(
        prefix.Scratch() + "/bad.reg", "Windows Registry Editor Version 5.00\r\n\r\n"
                                       "[-HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n"
                                       "[HKEY_LOCAL_MACHINE\\X]\r\n\"a\"=dword:nothex\r\n");
    std::string error;
    EXPECT_EQ(kov::ImportRegFile(in, &error), ERROR_INVALID_DATA);
    EXPECT_EQ(error.rfind("line 5", 0), 0u) << error;
    EXPECT_EQ(ReadFile(RegistryFile()), before);
    EXPECT_EQ(kov::ImportRegFile(prefix.Scratch() + "/none.reg"), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, ResetForgetsOpenedKeysAndThePrefix) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, kMainKey);
    ASSERT_EQ(SetString(key, "CD Path", "d:"), ERROR_SUCCESS);
    {
        // A second prefix takes the place of the first while it exists: handles from before are
        // refused, and the key is not found in the new, empty registry.
        kovtest::TempPrefix other;
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueExA(key, "CD Path", nullptr, nullptr, nullptr, &size),
                  ERROR_INVALID_HANDLE);
        HKEY none = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMainKey, 0, KEY_READ, &none),
                  ERROR_FILE_NOT_FOUND);
    }
    // With the inner prefix gone the first is in force again. Its file was not touched, so the
    // value is still there, but the key has to be opened anew.
    opened.clear();
    EXPECT_EQ(QueryString(Open(HKEY_LOCAL_MACHINE, kMainKey), "CD Path"), "d:");
}

} // namespace
