/*
 * Checks the Win32 module and directory calls against a temporary prefix that is declared first in
 * each test. Host paths come back as DOS paths: the program and its library lie on Z:, which the
 * prefix links to the host root.
 */
#include "kov/kovplatform.h"
#include "support/TempPrefix.h"
#include "winbase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {
// Supplies an address inside the test program for the module lookup.
int anchorInThisProgram = 0;
}

TEST(Module, FileNameOfTheMainProgramAndOfALibrary) {
    kovtest::TempPrefix tmp;
    char buf[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(n, std::strlen(buf));
    EXPECT_EQ(std::string(buf, 3), "Z:\\");
    EXPECT_TRUE(std::string(buf).ends_with("\\platform_core_tests")) << buf;

    // The program's own module is found from an address inside it.
    char same[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(kov::ModuleFromAddress(&anchorInThisProgram), same, MAX_PATH), 0u);
    EXPECT_STREQ(same, buf);

    char lib[MAX_PATH];
    // The function's address lies in the library that defines it, so this yields that library's
    // module and not the program's.
    HMODULE platform = kov::ModuleFromAddress(reinterpret_cast<const void*>(&GetVersionExA));
    ASSERT_NE(platform, nullptr);
    ASSERT_GT(GetModuleFileNameA(platform, lib, MAX_PATH), 0u);
    EXPECT_TRUE(std::string(lib).ends_with("\\libkovplatform.so")) << lib;
    EXPECT_TRUE(std::filesystem::exists(kov::DosToUnixPath(lib).value_or("")));
}

TEST(Module, CutNameReturnsTheBufferSize) {
    kovtest::TempPrefix tmp;
    char buf[8];
    // The fill shows that the cut name is still terminated: a length of 7 needs a NUL in the last
    // of the 8 bytes.
    std::memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(GetModuleFileNameA(nullptr, buf, sizeof(buf)), sizeof(buf));
    EXPECT_EQ(std::strlen(buf), sizeof(buf) - 1);
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(0x10), buf, sizeof(buf)), 0u);
}

TEST(Module, WindowsDirectoryIsInThePrefix) {
    kovtest::TempPrefix tmp;
    char buf[MAX_PATH];
    EXPECT_EQ(GetWindowsDirectoryA(buf, MAX_PATH), 10u);
    EXPECT_STREQ(buf, "C:\\windows");
    // The name has 10 characters, so a 10-byte buffer has no room for the NUL and the result is
    // the size needed, 11.
    EXPECT_EQ(GetWindowsDirectoryA(buf, 10), 11u);
    kovtest::TempPrefix::WriteFile(tmp.Prefix() + "/drive_c/windows/kovoem.ini", "mfgid=7\n");
    // The file was written in lower case, so opening it depends on a lookup that ignores case.
    FILE* f = kov::OpenDosFile("C:\\windows\\KOVOEM.INI", "rt");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}
