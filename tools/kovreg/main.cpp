// kovreg: registers in-process servers and reads and edits the registry of a prefix, as
// regsvr32 and regedit do on Windows.
#include "CKeyName.h"
#include "CKeyTree.h"
#include "CServerRegistration.h"
#include "CValueText.h"
#include "kov/kovregistry.h"
#include "winreg.h"

#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

// These values are the exit statuses promised in kUsage, so the two must change together.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "usage: kovreg COMMAND ARGS...\n"
    "\n"
    "  register MODULE         load MODULE and call its DllRegisterServer\n"
    "  unregister MODULE       load MODULE and call its DllUnregisterServer\n"
    "  import FILE.reg         apply a .reg file (REGEDIT4 or version 5), deletions included\n"
    "  export KEY FILE.reg     write KEY with everything below it as a .reg file\n"
    "  show KEY                print KEY as a tree: values as name = TYPE: data, @ for the\n"
    "                          default value, subkeys indented\n"
    "  set KEY NAME TYPE DATA  set a value (NAME @ or \"\" for the default value), creating KEY;\n"
    "                          TYPE is REG_SZ, REG_EXPAND_SZ, REG_DWORD (decimal or 0x...) or\n"
    "                          REG_BINARY (hexadecimal bytes such as 01,02,ff)\n"
    "  delete KEY [NAME]       delete KEY with everything below it, or only its value NAME\n"
    "  --help                  show this text\n"
    "\n"
    "KEY starts with a root: HKLM (HKEY_LOCAL_MACHINE), HKCU (HKEY_CURRENT_USER),\n"
    "HKCR (HKEY_CLASSES_ROOT, which is HKLM\\Software\\Classes) or HKU (HKEY_USERS),\n"
    "followed by subkeys separated by backslashes.\n"
    "MODULE is a DOS path (C:\\dir\\file.ocx) or a Unix path. The registry is that of the\n"
    "prefix $KOV_PREFIX (default ~/.kov). Exit status: 0 done, 1 failed, 2 bad usage.\n";

// Returns the exit status as well as printing, so that a caller can end with a single return
// statement. Failure works the same way for requests that were well formed but could not be
// carried out.
int UsageError(const std::string& message) {
    std::cerr << "kovreg: " << message << "\nTry 'kovreg --help'.\n";
    return kExitUsage;
}

int Failure(const std::string& message) {
    std::cerr << "kovreg: " << message << "\n";
    return kExitFailure;
}

// The words complete a message such as "cannot open KEY: not found". An error without words of its
// own is shown as its decimal number.
std::string ErrorText(LONG error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return "not found";
    case ERROR_ACCESS_DENIED:
        return "access denied";
    case ERROR_INVALID_PARAMETER:
        return "invalid name";
    case ERROR_REGISTRY_IO_FAILED:
        return "the registry file cannot be written";
    default:
        return "error " + std::to_string(error);
    }
}

int RegisterServer(const std::string& module, bool registering) {
    std::string error;
    const std::string dosPath = CServerRegistration::ModuleDosPath(module, &error);
    const char* exportName = registering ? "DllRegisterServer" : "DllUnregisterServer";
    // An empty path means that ModuleDosPath failed and has put the reason in error. The export is
    // then not called, so error still holds that first reason.
    if (dosPath.empty() || !CServerRegistration::Call(dosPath, exportName, &error)) {
        return Failure(error);
    }
    std::cout << exportName << " in " << dosPath << " succeeded.\n";
    return kExitOk;
}

// Two results get messages of their own before the general one: an unreadable file, and a
// malformed one, where the importer's own text in error says what is wrong.
int Import(const std::string& file) {
    std::string error;
    const LONG result = kov::ImportRegFile(file, &error);
    if (result == ERROR_FILE_NOT_FOUND) {
        return Failure("cannot read " + file);
    }
    if (result == ERROR_INVALID_DATA) {
        return Failure(file + ": " + error + " (nothing imported)");
    }
    if (result != ERROR_SUCCESS) {
        return Failure("cannot import " + file + ": " + ErrorText(result));
    }
    return kExitOk;
}

// ERROR_FILE_NOT_FOUND is taken to mean the key, not the output file; every other error is
// reported as a failure to write the file.
int Export(const CKeyName& key, const std::string& file) {
    const LONG result = kov::ExportRegFile(file, key.FullName());
    if (result == ERROR_FILE_NOT_FOUND) {
        return Failure("no key " + key.FullName());
    }
    if (result != ERROR_SUCCESS) {
        return Failure("cannot write " + file);
    }
    return kExitOk;
}

int Show(const CKeyName& key) {
    const LONG result = CKeyTree::Print(key.Root(), key.SubKey(), key.FullName(), std::cout);
    if (result != ERROR_SUCCESS) {
        return Failure("cannot open " + key.FullName() + ": " + ErrorText(result));
    }
    return kExitOk;
}

// The data is parsed before the key is touched, so a bad type or number does not leave a newly
// created key behind. Such a mistake counts as bad usage (status 2), while a registry error counts
// as a failure (status 1).
int Set(const CKeyName& key, const std::string& name, const std::string& type,
        const std::string& text) {
    std::string error;
    const std::optional<CValueText::Parsed> value = CValueText::Parse(type, text, &error);
    if (!value) {
        return UsageError(error);
    }
    HKEY opened = nullptr;
    // Opens the key if it exists and creates it otherwise, asking only for the right to set
    // values.
    LONG result =
        RegCreateKeyExA(key.Root(), key.SubKey().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &opened, nullptr);
    if (result != ERROR_SUCCESS) {
        return Failure("cannot create " + key.FullName() + ": " + ErrorText(result));
    }
    // Both "@" and an empty name select the default value, so a value literally named "@" cannot
    // be reached from here. DeleteValue follows the same rule.
    const char* valueName = name == "@" ? "" : name.c_str();
    result = RegSetValueExA(opened, valueName, 0, value->type,
                            reinterpret_cast<const BYTE*>(value->data.data()),
                            static_cast<DWORD>(value->data.size()));
    // Closed before the result is looked at, so that the handle is released on failure too. A key
    // created above stays even if setting the value failed.
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS) {
        return Failure("cannot set " + name + " in " + key.FullName() + ": " + ErrorText(result));
    }
    return kExitOk;
}

// Removes the key with its whole subtree. A name without a subkey part stands for a root itself
// and is refused before the registry is touched.
int DeleteKey(const CKeyName& key) {
    if (key.SubKey().empty()) {
        return Failure("will not delete the root key " + key.FullName());
    }
    const LONG result = RegDeleteTreeA(key.Root(), key.SubKey().c_str());
    if (result != ERROR_SUCCESS) {
        return Failure("cannot delete " + key.FullName() + ": " + ErrorText(result));
    }
    return kExitOk;
}

// Opens the key without creating it, so deleting from a missing key has no side effect. Failing to
// open the key and failing to delete the value end in the same message, told apart only by the
// error text.
int DeleteValue(const CKeyName& key, const std::string& name) {
    HKEY opened = nullptr;
    LONG result = RegOpenKeyExA(key.Root(), key.SubKey().c_str(), 0, KEY_SET_VALUE, &opened);
    if (result == ERROR_SUCCESS) {
        result = RegDeleteValueA(opened, name == "@" ? "" : name.c_str());
        RegCloseKey(opened);
    }
    if (result != ERROR_SUCCESS) {
        return Failure("cannot delete " + name + " in " + key.FullName() + ": " +
                       ErrorText(result));
    }
    return kExitOk;
}

// The limits count the arguments after the command name, both ends included: delete takes 1 or 2,
// a key and perhaps a value name.
struct Command {
    const char* name;
    std::size_t minArgs;
    std::size_t maxArgs;
};

// The table is static, so the returned pointer stays valid after the call. Null means an unknown
// command.
const Command* FindCommand(const std::string& name) {
    static const Command commands[] = {
        {"register", 1, 1}, {"unregister", 1, 1}, {"import", 1, 1}, {"export", 2, 2},
        {"show", 1, 1},     {"set", 4, 4},        {"delete", 1, 2},
    };
    for (const Command& command : commands) {
        if (name == command.name) {
            return &command;
        }
    }
    return nullptr;
}

// Indexes args without checking, so the count must already have been held against the command's
// table entry, as main does. register, unregister and import come first because their argument is
// a file; for the others args[0] is a key, parsed once for all of them.
int Run(const std::string& command, const std::vector<std::string>& args) {
    if (command == "register" || command == "unregister") {
        return RegisterServer(args[0], command == "register");
    }
    if (command == "import") {
        return Import(args[0]);
    }
    const std::optional<CKeyName> key = CKeyName::Parse(args[0]);
    if (!key) {
        return UsageError("not a registry key: '" + args[0] +
                          "' (start with HKLM, HKCU, HKCR or HKU)");
    }
    if (command == "export") {
        return Export(*key, args[1]);
    }
    if (command == "show") {
        return Show(*key);
    }
    if (command == "set") {
        return Set(*key, args[1], args[2], args[3]);
    }
    // Whatever matched no branch above is treated as delete, so a command added to the table in
    // FindCommand needs its own branch before this line.
    return args.size() == 1 ? DeleteKey(*key) : DeleteValue(*key, args[1]);
}

} // namespace

int main(int argc, char** argv) {
    // Also guarantees that argv + 2 below does not pass the end of the array.
    if (argc < 2) {
        return UsageError("no command given");
    }
    const std::string command = argv[1];
    // Handled ahead of the table, so any further arguments are ignored. The help goes to standard
    // output, unlike the error messages.
    if (command == "--help" || command == "-h") {
        std::cout << kUsage;
        return kExitOk;
    }
    const Command* known = FindCommand(command);
    if (known == nullptr) {
        return UsageError("unknown command '" + command + "'");
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    // "set KEY NAME TYPE DATA" gives argc 6 and so four arguments, the exact number its entry asks
    // for.
    if (args.size() < known->minArgs || args.size() > known->maxArgs) {
        return UsageError("wrong number of arguments for " + command);
    }
    return Run(command, args);
}
