// The registry tool, run as a user runs it against a prefix of the test's own.
#include "RunProgram.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The class key that registering the test server must create; its InprocServer32 key is read back
// through it.
constexpr char kThingClassKey[] = "HKCR\\CLSID\\{5D3E9A01-7C41-4B2E-9F10-2A6B3C4D5E01}";

// Binary mode keeps CR LF as it is, so files can be compared byte for byte. A file that cannot be
// opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Each test gets its own prefix, and successive runs of the tool share it, so what one command
// writes the next can show. The helpers build on each other: ExportMachine uses RunOk, which uses
// Run.
class Kovreg : public ::testing::Test {
protected:
    static ProgramResult Run(const std::vector<std::string>& args,
                             const ProgramLimits& limits = {}) {
        return RunProgram(KOVREG_PATH, args, limits);
    }
    // Runs a command that must succeed quietly on stderr; its standard output.
    static std::string RunOk(const std::vector<std::string>& args) {
        // The checks are EXPECTs because ASSERT cannot be used in a function that returns a value;
        // after a failure the test goes on with whatever output there was. The argument list must
        // not be empty, as args[0] names the command in messages.
        const ProgramResult result = Run(args);
        EXPECT_EQ(result.status, 0) << args[0] << ": " << result.err;
        EXPECT_EQ(result.err, "") << args[0];
        return result.out;
    }
    std::string File(const std::string& name) const { return prefix.Scratch() + "/" + name; }
    // The whole machine part of the registry (HKCR lies inside it) as a .reg file.
    std::string ExportMachine(const std::string& name) {
        // The export is written beside the prefix, not in it, and a second call with the same name
        // replaces the file.
        RunOk({"export", "HKLM", File(name)});
        return ReadFile(File(name));
    }

    kovtest::TempPrefix prefix;
};

TEST_F(Kovreg, HelpGoesToStandardOutput) {
    const ProgramResult result = Run({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("usage: kovreg COMMAND", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("unregister MODULE"), std::string::npos);
    EXPECT_EQ(result.err, "");
}

TEST_F(Kovreg, BadUsageExitsWithTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The cases sit on the edges of what is accepted: 4294967296 is one more than the largest
    // 32-bit number, "HKLM\\a\\\\b" has an empty part between two backslashes, "0a,b" ends in half
    // a byte, and 0x is allowed for a REG_DWORD but not for REG_BINARY.
    const Case cases[] = {
        {{}, "no command given"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"register"}, "wrong number of arguments for register"},
        {{"export", "HKLM"}, "wrong number of arguments for export"},
        {{"set", "HKCU\\a", "n", "REG_SZ"}, "wrong number of arguments for set"},
        {{"delete", "HKCU\\a", "n", "more"}, "wrong number of arguments for delete"},
        {{"show", "HKEY_NOWHERE\\a"}, "not a registry key: 'HKEY_NOWHERE\\a'"},
        {{"show", "Software\\a"}, "not a registry key"},
        {{"show", "HKLM\\a\\\\b"}, "not a registry key"},
        {{"set", "HKCU\\a", "n", "REG_QWORD", "1"}, "unknown value type 'REG_QWORD'"},
        {{"set", "HKCU\\a", "n", "REG_DWORD", "-1"}, "not a 32-bit number: '-1'"},
        {{"set", "HKCU\\a", "n", "REG_DWORD", "4294967296"}, "not a 32-bit number"},
        {{"set", "HKCU\\a", "n", "REG_DWORD", "12abc"}, "not a 32-bit number"},
        {{"set", "HKCU\\a", "n", "REG_DWORD", ""}, "not a 32-bit number"},
        {{"set", "HKCU\\a", "n", "REG_BINARY", "0a,b"}, "not hexadecimal bytes"},
        {{"set", "HKCU\\a", "n", "REG_BINARY", "0x01"}, "not hexadecimal bytes"},
    };
    for (const Case& c : cases) {
        const ProgramResult result = Run(c.args);
        // The first case has no arguments at all, so there is no args[0] to name it by.
        const std::string name = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(result.status, 2) << name << ": " << result.err;
        // The message has to follow "kovreg: " at the very start, but the table may give just its
        // beginning, as "not a registry key" does.
        EXPECT_EQ(result.err.rfind(std::string("kovreg: ") + c.message, 0), 0u)
            << name << ": " << result.err;
        EXPECT_NE(result.err.find("kovreg --help"), std::string::npos) << name;
        EXPECT_EQ(result.out, "") << name;
    }
    // Nothing was written on the way.
    EXPECT_EQ(Run({"show", "HKCU\\a"}).status, 1);
}

TEST_F(Kovreg, SetValuesShowAsATree) {
    RunOk({"set", "HKCU\\Software\\Tool", "@", "REG_SZ", "default text"});
    // The variable must come back as %WINDIR%, since the tool shows the stored text without
    // expanding it.
    RunOk({"set", "HKCU\\Software\\Tool", "Path", "REG_EXPAND_SZ", "%WINDIR%\\x"});
    RunOk({"set", "HKCU\\Software\\Tool", "Count", "REG_DWORD", "42"});
    RunOk({"set", "HKCU\\Software\\Tool", "Mask", "REG_DWORD", "0xFFFFFFFF"});
    // Bytes may be separated by commas or spaces, even mixed: "00,7f ff" is stored as three bytes
    // and shown as "00 7f ff".
    RunOk({"set", "HKCU\\Software\\Tool\\Data", "Blob", "REG_BINARY", "00,7f ff"});
    // An empty text is a valid value of no bytes, unlike the empty REG_DWORD, which is refused.
    RunOk({"set", "HKCU\\Software\\Tool\\Data", "Empty", "REG_BINARY", ""});
    // The long root name in small letters reaches the same key as HKCU. Count changes from 42 to 7
    // but keeps its place before Mask.
    RunOk({"set", "hkey_current_user\\Software\\Tool", "Count", "REG_DWORD", "7"}); // replaced
    // Values are expected in the order in which they were first set, not sorted, and before the
    // subkeys; each level is indented by two more spaces.
    EXPECT_EQ(RunOk({"show", "HKCU\\Software\\Tool"}), "HKEY_CURRENT_USER\\Software\\Tool\n"
                                                       "  @ = REG_SZ: default text\n"
                                                       "  Path = REG_EXPAND_SZ: %WINDIR%\\x\n"
                                                       "  Count = REG_DWORD: 0x00000007 (7)\n"
                                                       "  Mask = REG_DWORD: 0xffffffff "
                                                       "(4294967295)\n"
                                                       "  Data\n"
                                                       "    Blob = REG_BINARY: 00 7f ff\n"
                                                       "    Empty = REG_BINARY: \n");
    // The empty name is the default value too.
    RunOk({"set", "HKCU\\Software\\Tool", "", "REG_SZ", "other"});
    // The backslash at the end of the key is accepted and changes nothing.
    EXPECT_NE(RunOk({"show", "HKCU\\Software\\Tool\\"}).find("  @ = REG_SZ: other\n"),
              std::string::npos);
}

TEST_F(Kovreg, DeleteValuesAndKeys) {
    // Two values are set so that deleting one can be seen to leave the other.
    RunOk({"set", "HKCU\\Software\\Tool\\Sub", "Keep", "REG_SZ", "k"});
    RunOk({"set", "HKCU\\Software\\Tool\\Sub", "Drop", "REG_SZ", "d"});
    RunOk({"delete", "HKCU\\Software\\Tool\\Sub", "Drop"});
    EXPECT_EQ(RunOk({"show", "HKCU\\Software\\Tool\\Sub"}),
              "HKEY_CURRENT_USER\\Software\\Tool\\Sub\n  Keep = REG_SZ: k\n");

    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // These commands are well formed but cannot be carried out, so they end with status 1, not the
    // 2 of a wrong command line. The root key is refused even though it exists.
    const Case failures[] = {
        {{"delete", "HKCU\\Software\\Tool\\Sub", "Drop"}, "cannot delete Drop in"},
        {{"delete", "HKCU\\Software\\Nothing", "Drop"}, "cannot delete Drop in"},
        {{"delete", "HKCU\\Software\\Nothing"},
         "cannot delete HKEY_CURRENT_USER\\Software\\Nothing"},
        {{"delete", "HKCU"}, "will not delete the root key HKEY_CURRENT_USER"},
        {{"show", "HKCU\\Software\\Nothing"}, "cannot open HKEY_CURRENT_USER\\Software\\Nothing"},
    };
    for (const Case& c : failures) {
        const ProgramResult result = Run(c.args);
        EXPECT_EQ(result.status, 1) << c.args[1];
        EXPECT_EQ(result.err.rfind(std::string("kovreg: ") + c.message, 0), 0u) << result.err;
    }

    // Deleting a key takes its subkeys along: Sub still holds Keep at this point. The parent key
    // stays, now empty, and shows as its name alone.
    RunOk({"delete", "HKCU\\Software\\Tool"});
    EXPECT_EQ(Run({"show", "HKCU\\Software\\Tool\\Sub"}).status, 1);
    EXPECT_EQ(RunOk({"show", "HKCU\\Software"}), "HKEY_CURRENT_USER\\Software\n");
}

TEST_F(Kovreg, ExportOfAnImportGivesTheSameFileBack) {
    // The values cover a default value, a number and bytes, spread over a key and its subkey.
    // dword:00000102 is hexadecimal, hence the 258 (256 + 2) expected below.
    const std::string source = kovtest::TempPrefix::WriteFile(
        File("in.reg"), "Windows Registry Editor Version 5.00\r\n\r\n"
                        "[HKEY_CLASSES_ROOT\\Kov.Sample.1]\r\n"
                        "@=\"Sample\"\r\n\r\n"
                        "[HKEY_CLASSES_ROOT\\Kov.Sample.1\\CLSID]\r\n"
                        "@=\"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}\"\r\n"
                        "\"Flags\"=dword:00000102\r\n"
                        "\"Bytes\"=hex:01,02,03\r\n");
    RunOk({"import", source});
    EXPECT_EQ(RunOk({"show", "HKCR\\Kov.Sample.1"}),
              "HKEY_CLASSES_ROOT\\Kov.Sample.1\n"
              "  @ = REG_SZ: Sample\n"
              "  CLSID\n"
              "    @ = REG_SZ: {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}\n"
              "    Flags = REG_DWORD: 0x00000102 (258)\n"
              "    Bytes = REG_BINARY: 01 02 03\n");

    // The first export, not in.reg, is the yardstick for the second, so the tool's own layout need
    // not match the handwritten file.
    RunOk({"export", "HKCR\\Kov.Sample.1", File("first.reg")});
    const std::string first = ReadFile(File("first.reg"));
    EXPECT_NE(first.find("[HKEY_CLASSES_ROOT\\Kov.Sample.1\\CLSID]"), std::string::npos) << first;
    // Without this deletion the import below would find every value already there and prove
    // nothing.
    RunOk({"delete", "HKCR\\Kov.Sample.1"});
    EXPECT_EQ(Run({"show", "HKCR\\Kov.Sample.1"}).status, 1);
    RunOk({"import", File("first.reg")});
    // The long root name is used this time, and the file must still be the same as the one
    // exported through HKCR.
    RunOk({"export", "HKEY_CLASSES_ROOT\\Kov.Sample.1", File("second.reg")});
    EXPECT_EQ(ReadFile(File("second.reg")), first);
}

TEST_F(Kovreg, ImportAndExportFailures) {
    kovtest::TempPrefix::WriteFile(File("bad.reg"), "Windows Registry Editor Version 5.00\r\n\r\n"
                                                    "[HKEY_CURRENT_USER\\Software\\Half]\r\n"
                                                    "\"ok\"=\"1\"\r\n"
                                                    "\"broken\"=dword:zz\r\n");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The last case expects export to fail when the folder of its target does not exist, rather
    // than to create it.
    const Case cases[] = {
        {{"import", File("missing.reg")}, "cannot read "},
        {{"import", File("bad.reg")}, "line 5"},
        {{"export", "HKCU\\Software\\Nothing", File("out.reg")}, "no key "},
        {{"export", "HKCU", File("no/such/folder/out.reg")}, "cannot write "},
    };
    for (const Case& c : cases) {
        const ProgramResult result = Run(c.args);
        EXPECT_EQ(result.status, 1) << c.args[1];
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.err.rfind("kovreg: ", 0), 0u) << result.err;
    }
    // Had the tool written values while still reading, Half would now exist with its value "ok"
    // and show would succeed.
    EXPECT_EQ(Run({"show", "HKCU\\Software\\Half"}).status, 1) << "a faulty file applies nothing";
}

TEST_F(Kovreg, FailedExportLeavesTheOldFile) {
    // A value whose export is far larger than the file size the tool may write.
    RunOk({"set", "HKCU\\Software\\Big", "Blob", "REG_BINARY", std::string(8000, 'a')});
    // The blob is 8000 hex digits, thus 4000 bytes. A .reg file spells each byte as two digits and
    // a comma, about 12000 characters, well over the 4096 allowed below. The set command ran
    // without that limit.
    const std::string old = kovtest::TempPrefix::WriteFile(File("old.reg"), "the old export\n");
    ProgramLimits limits;
    limits.fileSize = 4096;
    const ProgramResult result = Run({"export", "HKCU\\Software\\Big", old}, limits);
    EXPECT_EQ(result.status, 1) << result.err;
    // The old text must survive whole, so the export may not touch its target before the new
    // content is completely written.
    EXPECT_EQ(ReadFile(old), "the old export\n");
    // Scratch is the folder that holds old.reg, so a temporary file made beside the target would
    // be found here.
    for (const auto& entry : fs::directory_iterator(prefix.Scratch())) {
        EXPECT_EQ(entry.path().filename().string().find("old.reg.tmp"), std::string::npos)
            << "no temporary file is left behind";
    }
}

TEST_F(Kovreg, RegisterAndUnregisterLeaveTheRegistryAsBefore) {
    // The second round below names the module through drive M:, so the test cannot go on without
    // the mapping.
    ASSERT_TRUE(kov::MapDrive('m', fs::path(TEST_SERVER).parent_path().string()));
    // Other registrations, as a used machine has them, which must survive untouched.
    RunOk(
        {"import", kovtest::TempPrefix::WriteFile(
                       File("others.reg"),
                       "REGEDIT4\n\n"
                       "[HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-0000000000AA}]\n"
                       "@=\"Other\"\n\n"
                       "[HKEY_CLASSES_ROOT\\TypeLib\\{00000000-0000-0000-0000-0000000000BB}\\1.0]\n"
                       "@=\"Other library\"\n\n"
                       "[HKEY_CLASSES_ROOT\\Interface\\{00000000-0000-0000-0000-0000000000CC}]\n"
                       "@=\"IOther\"\n")});
    // The snapshot is taken after the import, so it contains the other registrations. The
    // comparison is between whole files: a lost, added or reordered key would show.
    const std::string before = ExportMachine("before.reg");
    // By its Unix path and by its DOS path.
    for (const std::string& module :
         {std::string(TEST_SERVER), std::string("M:\\testserver.dll")}) {
        // The second round starts from the registry as the first one left it, so it also shows
        // that registering works again after unregistering.
        const std::string out = RunOk({"register", module});
        EXPECT_NE(out.find("DllRegisterServer in "), std::string::npos) << out;
        const std::string server =
            RunOk({"show", std::string(kThingClassKey) + "\\InprocServer32"});
        EXPECT_NE(server.find("testserver.dll"), std::string::npos) << server;
        EXPECT_NE(server.find("ThreadingModel = REG_SZ: Apartment"), std::string::npos) << server;
        EXPECT_NE(
            RunOk({"show", "HKCR\\TypeLib\\{5D3E9A05-7C41-4B2E-9F10-2A6B3C4D5E01}"}).find("1.0"),
            std::string::npos);
        RunOk({"unregister", module});
        EXPECT_EQ(ExportMachine("after.reg"), before) << module;
    }
}

TEST_F(Kovreg, RegistrationFailures) {
    // This file exists but is no library, which tests a different failure from the missing file,
    // although the same message is expected.
    kovtest::TempPrefix::WriteFile(File("text.dll"), "no library\n");
    struct Case {
        std::vector<std::string> args;
        // When set, the environment variable below makes the test server's registration fail; the
        // other cases must fail by themselves.
        bool registerFails;
        const char* message;
    };
    // The rows run in this order on one prefix. The row that unregisters the test server needs it
    // not to be registered, so no row before it may register it successfully.
    const Case cases[] = {
        {{"register", File("missing.dll")}, false, "cannot load "},
        {{"register", File("text.dll")}, false, "cannot load "},
        {{"register", NOENTRY_SERVER}, false, "has no DllRegisterServer"},
        {{"unregister", NOENTRY_SERVER}, false, "has no DllUnregisterServer"},
        {{"register", TEST_SERVER}, true, "failed: 0x80040201"},
        // Nothing registered: the type library cannot be removed.
        {{"unregister", TEST_SERVER}, false, "failed: 0x8002801c"},
        {{"register", "Q:\\nowhere\\server.dll"}, false, "cannot load Q:\\nowhere\\server.dll"},
    };
    for (const Case& c : cases) {
        if (c.registerFails) {
            setenv("KOVTEST_REGISTER_FAILS", "1", 1);
        }
        const ProgramResult result = Run(c.args);
        // This is cleared after every run, set or not, so that the variable cannot reach the next
        // case.
        unsetenv("KOVTEST_REGISTER_FAILS");
        EXPECT_EQ(result.status, 1) << c.args[1] << ": " << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "") << c.args[1];
    }
}

TEST_F(Kovreg, FailedRegistrationsSayWhatTheRegistryIsLeftWith) {
    const std::string ocx = fs::path(KOV_OCX_PATH).filename().string();
    ASSERT_TRUE(kov::MapDrive('m', fs::path(KOV_OCX_PATH).parent_path().string()));
    const std::string registryFile = prefix.Prefix() + "/system.reg";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string registryBefore; // "" keeps the prefix's own
        bool classFails;
        std::string message;
    };
    // In these messages 0x80040200 goes with the type library and 0x80040201 with a class. The
    // last message starts at " failed", so the module's name is not checked there.
    const Case cases[] = {
        {"nothing to unregister",
         {"unregister", KOV_OCX_PATH},
         "",
         false,
         "DllUnregisterServer of M:\\" + ocx +
             " failed: 0x80040200: its type library could not be unregistered (is the module "
             "registered?), so its classes were left registered\n"},
        {"a registry file that is no registry",
         {"register", "M:\\" + ocx},
         "not a registry file\n",
         false,
         "DllRegisterServer of M:\\" + ocx +
             " failed: 0x80040200: its type library could not be registered, so none of its "
             "classes was registered\n"},
        {"a class that cannot be registered",
         {"register", TEST_SERVER},
         "",
         true,
         " failed: 0x80040201: one of its classes could not be registered; its type library "
         "stays registered\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.registryBefore.empty()) {
            kovtest::TempPrefix::WriteFile(registryFile, c.registryBefore);
        }
        // This is read after the faulty content has been put in place, so it is what the run
        // really starts from. A file that does not exist yet reads as empty.
        const std::string before = ReadFile(registryFile);
        if (c.classFails) {
            setenv("KOVTEST_REGISTER_FAILS", "1", 1);
        }
        const ProgramResult result = Run(c.args);
        unsetenv("KOVTEST_REGISTER_FAILS");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        const std::string line = "kovreg: ";
        // The ASSERT ends the whole test, not just this case, so the cases after it would not run.
        ASSERT_EQ(result.err.rfind(line, 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // A failed command must leave the file as it was, even one that is not a registry; it may
        // not be replaced by a fresh one.
        EXPECT_EQ(ReadFile(registryFile), before);
        // The next case must not start with this one's content, above all not with the text that
        // is no registry. Removing a file that does not exist is no error.
        std::filesystem::remove(registryFile);
    }
}

} // namespace
