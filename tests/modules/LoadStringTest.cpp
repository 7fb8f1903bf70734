// LoadStringA on the string tables of real modules.
#include "ModuleFixture.h"
#include "winbase.h"
#include "winuser.h"

#include <cstring>
#include <string>

namespace {

// Keeps one load of the language library for the length of a test. The base SetUp has to run
// first, because it maps M: and the library is named by a path on that drive.
class LoadStringTest : public kovtest::ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        // The odd capitals are deliberate input: the last test loads the same file as
        // "kovlanen.dll" and expects the same handle, so drive paths must be matched without
        // regard to case.
        language = LoadLibraryA("M:\\kovlanEN.dll");
        ASSERT_NE(language, nullptr) << GetLastError();
    }
    void TearDown() override { FreeLibrary(language); }

    HMODULE language = nullptr;
};

// The size counts the terminator while the result does not. The text of 1189 has 11 characters: a
// size of 12 holds it whole and returns 11, a size of 11 cuts it to 10 characters, and a size of 1
// leaves room for the terminator alone and returns 0.
TEST_F(LoadStringTest, CopiesAtMostSizeMinusOneCharactersAndTheTerminator) {
    struct Case {
        UINT id;
        int size;
        const char* text;
    };
    const Case cases[] = {
        {1189, 256, "KOVDVD2.SET"},
        {1189, 12, "KOVDVD2.SET"}, // just fits
        {1189, 11, "KOVDVD2.SE"},
        {1189, 5, "KOVD"},
        {1189, 1, ""},
        {263, 256, "No DVD"},
        {2001, 256,
         "\x93"
         "Caf\xE9"
         "\x94 \x80"}, // the code page's bytes, as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " in " + std::to_string(c.size));
        char buffer[300];
        // The filler makes an overrun visible in the byte just past the size. The largest size
        // here is 256, so that index stays inside the 300 bytes.
        std::memset(buffer, 'x', sizeof(buffer));
        EXPECT_EQ(LoadStringA(language, c.id, buffer, c.size),
                  static_cast<int>(std::strlen(c.text)));
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(buffer[c.size], 'x'); // nothing written past the size
    }
}

// A null module stands for the program itself. The other modules fail at different stages: finding
// the module, finding its table, accepting the table's contents, and finding the id.
TEST_F(LoadStringTest, FailuresReturnZeroWithAnEmptyBufferAndTheReason) {
    HMODULE withoutTable = LoadLibraryA("M:\\withmain.dll");
    HMODULE broken = LoadLibraryA("M:\\brokentable.dll");
    HMODULE functionTable = LoadLibraryA("M:\\functiontable.dll");
    ASSERT_NE(withoutTable, nullptr);
    ASSERT_NE(broken, nullptr);
    ASSERT_NE(functionTable, nullptr);
    struct Case {
        const char* what;
        HINSTANCE module;
        UINT id;
        DWORD error;
    };
    const Case cases[] = {
        {"missing string", language, 9999, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"no table", withoutTable, 1189, ERROR_RESOURCE_DATA_NOT_FOUND},
        {"the program has no table", nullptr, 1189, ERROR_RESOURCE_DATA_NOT_FOUND},
        {"count past the end", broken, 1, ERROR_INVALID_DATA},
        {"table that is a function", functionTable, 1189, ERROR_INVALID_DATA},
        {"no module", reinterpret_cast<HINSTANCE>(std::uintptr_t{0x10}), 1189, ERROR_MOD_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer starts with text, so an empty string afterwards proves that the failing call
        // wrote a terminator.
        char buffer[16] = "untouched";
        // Two neighbouring rows expect the same error, so a code left over from the row before
        // could pass for a fresh one.
        SetLastError(0);
        EXPECT_EQ(LoadStringA(c.module, c.id, buffer, sizeof(buffer)), 0);
        EXPECT_STREQ(buffer, "");
        EXPECT_EQ(GetLastError(), c.error);
    }
    FreeLibrary(withoutTable);
    FreeLibrary(broken);
    FreeLibrary(functionTable);
}

// With no room for even a terminator the buffer stays as it was, unlike in the failures above,
// where it is emptied. A null buffer is refused with the same error although its size is positive.
TEST_F(LoadStringTest, ABufferOfNoSizeIsRefused) {
    char buffer[4] = "abc";
    for (int size : {0, -1}) {
        SetLastError(0);
        EXPECT_EQ(LoadStringA(language, 1189, buffer, size), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_STREQ(buffer, "abc");
    }
    EXPECT_EQ(LoadStringA(language, 1189, nullptr, 10), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Loads are counted. SetUp holds one and this test adds a second, so the first FreeLibrary leaves
// the strings readable and the next one makes the handle unknown.
TEST_F(LoadStringTest, AFreedLibraryIsNoLongerRead) {
    HMODULE second = LoadLibraryA("M:\\kovlanen.dll");
    ASSERT_EQ(second, language);
    FreeLibrary(second);
    char buffer[32];
    EXPECT_EQ(LoadStringA(language, 263, buffer, sizeof(buffer)), 6); // one load is left
    FreeLibrary(language);
    SetLastError(0);
    EXPECT_EQ(LoadStringA(language, 263, buffer, sizeof(buffer)), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    language = LoadLibraryA("M:\\kovlanen.dll"); // for TearDown
}

} // namespace
