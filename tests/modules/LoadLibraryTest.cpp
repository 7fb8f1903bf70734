// LoadLibraryA, FreeLibrary, GetProcAddress and GetModuleHandleA on real shared objects.
#include "ModuleFixture.h"
#include "ModuleProbe.h"
#include "winbase.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

// The probe's own DllMain, linked to this program.
extern "C" BOOL DllMain(HINSTANCE, DWORD, LPVOID);

namespace {

// The address of the DllMain linked into this program. It leads to the module that holds the
// probe, which LoadLibraryA never loaded, and is what GetProcAddress must return for that module.
constexpr auto ProbeDllMain = &DllMain;
// Only its address matters: it lies in the program itself and so identifies the program's module.
int anchorInTheProgram = 0;

// The probe records the calls of its DllMain in a log that outlives a single test. It is cleared
// before and after each one, so the counts below start from zero.
class LoadLibraryTest : public kovtest::ModuleFixture {
protected:
    void SetUp() override {
        // The override replaces the base class's SetUp, so that one has to be called by hand, and
        // first.
        ModuleFixture::SetUp();
        ProbeReset();
    }
    void TearDown() override { ProbeReset(); }

    // The buffer is zeroed, so a call that writes nothing gives an empty string. A null module
    // asks for the program's own name.
    static std::string FileNameOf(HMODULE module) {
        char name[MAX_PATH] = {};
        GetModuleFileNameA(module, name, MAX_PATH);
        return name;
    }
};

using Answer = int (*)();

// The name is given in mixed case and comes back as "M:\withmain.dll", with the drive letter in
// upper case. The handle must also be what ModuleFromAddress finds for a function inside the
// module.
TEST_F(LoadLibraryTest, TheHandleIsTheBaseThatGetModuleFileNameTakes) {
    HMODULE module = LoadLibraryA("m:\\WithMain.DLL");
    ASSERT_NE(module, nullptr) << GetLastError();
    EXPECT_EQ(FileNameOf(module), "M:\\withmain.dll");
    auto answer = reinterpret_cast<Answer>(GetProcAddress(module, "WithMainAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(kov::ModuleFromAddress(reinterpret_cast<const void*>(answer)), module);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(LoadLibraryTest, TheDllExtensionIsAddedUnlessATrailingDotForbidsIt) {
    const std::string folder = prefix.Scratch() + "/s";
    std::filesystem::create_directories(folder);
    // Both files exist side by side, so a wrong choice of name would still load something. Only
    // the file name reported afterwards tells them apart.
    std::filesystem::copy_file(ModuleFile("kovlanen.dll"), folder + "/noext");
    std::filesystem::copy_file(ModuleFile("kovlanen.dll"), folder + "/noext.dll");
    ASSERT_TRUE(kov::MapDrive('s', folder));
    struct Case {
        const char* name;
        const char* file;
    };
    // "S:\noext" must pick the file with the extension, although one without it exists. The
    // trailing dot in "S:\noext." asks for the bare file and is itself dropped from the name.
    for (const Case& c : {Case{"M:\\kovlanEN", "M:\\kovlanen.dll"},
                          Case{"S:\\noext", "S:\\noext.dll"}, Case{"S:\\noext.", "S:\\noext"}}) {
        HMODULE module = LoadLibraryA(c.name);
        ASSERT_NE(module, nullptr) << c.name << " " << GetLastError();
        EXPECT_EQ(FileNameOf(module), c.file) << c.name;
        FreeLibrary(module);
    }
}

// Two loads raise the count to 2. The first FreeLibrary lowers it to 1 and leaves the module
// usable without a call of DllMain; the second reaches 0, calls it with DLL_PROCESS_DETACH and
// unloads the module.
TEST_F(LoadLibraryTest, LoadsAreCountedAndOnlyTheFirstAndLastReachDllMain) {
    HMODULE first = LoadLibraryA("M:\\withmain.dll");
    ASSERT_NE(first, nullptr);
    // Another name of the same file is the same module.
    HMODULE second = LoadLibraryA("m:\\WITHMAIN");
    EXPECT_EQ(second, first);
    ASSERT_EQ(ProbeCalls().size(), 1u);
    EXPECT_EQ(ProbeCalls()[0].module, first);
    EXPECT_EQ(ProbeCalls()[0].reason, DLL_PROCESS_ATTACH);
    EXPECT_EQ(ProbeCalls()[0].reserved, nullptr);
    EXPECT_TRUE(ProbeCalls()[0].foundOwnExport);

    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(ProbeCalls().size(), 1u);
    EXPECT_TRUE(IsLoaded("withmain.dll"));
    EXPECT_NE(GetProcAddress(first, "WithMainAnswer"), nullptr);

    // The same handle is released again, which is right because both loads returned the same one.
    EXPECT_TRUE(FreeLibrary(first));
    ASSERT_EQ(ProbeCalls().size(), 2u);
    EXPECT_EQ(ProbeCalls()[1].module, first);
    EXPECT_EQ(ProbeCalls()[1].reason, DLL_PROCESS_DETACH);
    EXPECT_TRUE(ProbeCalls()[1].foundOwnExport);
    EXPECT_FALSE(IsLoaded("withmain.dll"));

    // The last error is cleared first, so that the code read afterwards must come from this call
    // and not from an earlier one.
    SetLastError(0);
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(GetProcAddress(first, "WithMainAnswer"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    // A new load is a new life: attach again.
    HMODULE again = LoadLibraryA("M:\\withmain.dll");
    ASSERT_NE(again, nullptr);
    // The log was not cleared in between, so the new attach is its third entry.
    ASSERT_EQ(ProbeCalls().size(), 3u);
    EXPECT_EQ(ProbeCalls()[2].reason, DLL_PROCESS_ATTACH);
    FreeLibrary(again);
}

// A DllMain that returns failure and one that throws are treated alike: the load returns null, and
// DllMain is still called once more with DLL_PROCESS_DETACH before the module goes.
TEST_F(LoadLibraryTest, AFailingDllMainFailsTheLoadAndUnloadsTheModule) {
    for (ProbeAttach answer : {ProbeAttach::Fail, ProbeAttach::Throw}) {
        // The reset has to come before ProbeSetAttach, because it also puts the answer back to
        // success; the load after the loop relies on that.
        ProbeReset();
        ProbeSetAttach(answer);
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA("M:\\withmain.dll"), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
        ASSERT_EQ(ProbeCalls().size(), 2u);
        EXPECT_EQ(ProbeCalls()[0].reason, DLL_PROCESS_ATTACH);
        EXPECT_EQ(ProbeCalls()[1].reason, DLL_PROCESS_DETACH);
        EXPECT_FALSE(IsLoaded("withmain.dll"));
    }
    // The failure is not remembered.
    ProbeReset();
    HMODULE module = LoadLibraryA("M:\\withmain.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(FreeLibrary(module));
}

// needsprobe.dll has no DllMain of its own but depends on a library that has one. A plain symbol
// lookup would reach into that library, so an empty log shows that the found function was not
// mistaken for the module's.
TEST_F(LoadLibraryTest, TheDllMainOfALibraryTheModuleNeedsIsNotTheModules) {
    HMODULE module = LoadLibraryA("M:\\needsprobe.dll");
    ASSERT_NE(module, nullptr) << GetLastError();
    EXPECT_TRUE(ProbeCalls().empty());
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(ProbeCalls().empty());
}

// The same module has "DllMain" within reach through its dependency, yet asking for it must fail,
// while asking the probe's own module for it succeeds. A null module is an error here and does not
// stand for the program.
TEST_F(LoadLibraryTest, GetProcAddressFindsOnlyTheModulesOwnExports) {
    HMODULE module = LoadLibraryA("M:\\needsprobe.dll");
    ASSERT_NE(module, nullptr);
    HMODULE probe = kov::ModuleFromAddress(reinterpret_cast<const void*>(ProbeDllMain));
    struct Case {
        HMODULE module;
        LPCSTR name;
        bool found;
        DWORD error;
    };
    const Case cases[] = {
        {module, "NeedsProbeAnswer", true, 0},
        {module, "Missing", false, ERROR_PROC_NOT_FOUND},
        {module, "DllMain", false, ERROR_PROC_NOT_FOUND}, // the probe's, which it needs
        {module, reinterpret_cast<LPCSTR>(std::uintptr_t{1}), false, ERROR_PROC_NOT_FOUND},
        {module, nullptr, false, ERROR_PROC_NOT_FOUND},
        // A module that LoadLibraryA never loaded: linked to the program.
        {probe, "DllMain", true, 0},
        {reinterpret_cast<HMODULE>(std::uintptr_t{0x10}), "x", false, ERROR_MOD_NOT_FOUND},
        {nullptr, "DllMain", false, ERROR_MOD_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // Values up to 0xFFFF in place of a name are ordinals, not pointers. Printing the 1 or the
        // null as a string would crash the test.
        SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(c.name) > 0xFFFF ? c.name : "(ordinal)");
        SetLastError(0);
        FARPROC proc = GetProcAddress(c.module, c.name);
        EXPECT_EQ(proc != nullptr, c.found);
        if (!c.found) {
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
    // Function pointers of different types cannot be compared directly, so both are turned into
    // void pointers first.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(probe, "DllMain")),
              reinterpret_cast<void*>(ProbeDllMain));
    FreeLibrary(module);
}

TEST_F(LoadLibraryTest, FilesThatAreNoLoadableLibraryFailWithTheirReason) {
    const std::string folder = prefix.Scratch() + "/s";
    // The file begins with the letters "MZ" but holds only text, so it exists and can be read and
    // must fail for its format, not as missing.
    kovtest::TempPrefix::WriteFile(folder + "/notalib.dll", "MZ this is text\n");
    std::filesystem::create_directories(folder + "/folder.dll");
    ASSERT_EQ(mkfifo((folder + "/pipe.dll").c_str(), 0600), 0);
    ASSERT_TRUE(kov::MapDrive('s', folder));
    struct Case {
        LPCSTR name;
        DWORD error;
    };
    // The codes tell apart a null name, a file or drive that does not exist, a file of the wrong
    // format, and something that is no regular file, such as a folder or a pipe.
    const Case cases[] = {
        {nullptr, ERROR_INVALID_PARAMETER},        {"M:\\missing.dll", ERROR_MOD_NOT_FOUND},
        {"Q:\\kovlanen.dll", ERROR_MOD_NOT_FOUND}, // no such drive
        {"S:\\notalib.dll", ERROR_BAD_EXE_FORMAT}, {"S:\\folder.dll", ERROR_ACCESS_DENIED},
        {"S:\\pipe.dll", ERROR_ACCESS_DENIED}, // never opened, so never waits for a writer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(c.name), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

// A null name gives the module that holds the program's own objects, and its file name is the same
// one that a null handle gives.
TEST_F(LoadLibraryTest, TheModuleHandleOfNullIsTheProgram) {
    EXPECT_EQ(GetModuleHandleA(nullptr), kov::ModuleFromAddress(&anchorInTheProgram));
    EXPECT_EQ(FileNameOf(GetModuleHandleA(nullptr)), FileNameOf(nullptr));
    SetLastError(0);
    // This test never loaded the library. Asking for its handle must fail and not load it.
    EXPECT_EQ(GetModuleHandleA("kovlanen.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

} // namespace
