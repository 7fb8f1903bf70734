/*
 * Loads a module, calls one of its registration exports and puts a failure into words.
 * ModuleDosPath supplies the DOS path that Call expects, and Call asks FailureMeaning to explain a
 * failing result. Both write to the error string only on failure, so callers must look at the
 * return value first: an empty path or false.
 */
#include "CServerRegistration.h"

#include "kov/kovplatform.h"
#include "oleauto.h"
#include "winbase.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

bool IsDosPath(const std::string& path) {
    return path.find('\\') != std::string::npos || (path.size() >= 2 && path[1] == ':');
}

std::string Hex(unsigned long value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", value);
    return text;
}

bool IsRegistering(const char* exportName) {
    return std::string(exportName) == "DllRegisterServer";
}

} // namespace

// The same code means different things when registering and unregistering, so the export name
// selects the text; any name but DllRegisterServer counts as unregistering. An empty result means
// the code is unknown here, and Call then shows only its number.
std::string CServerRegistration::FailureMeaning(const char* exportName, HRESULT result) {
    const bool registering = IsRegistering(exportName);
    switch (result) {
    case SELFREG_E_TYPELIB:
        return registering ? "its type library could not be registered, so none of its classes "
                             "was registered"
                           : "its type library could not be unregistered (is the module "
                             "registered?), so its classes were left registered";
    case SELFREG_E_CLASS:
        return registering ? "one of its classes could not be registered; its type library "
                             "stays registered"
                           : "one of its classes could not be removed; its type library is no "
                             "longer registered";
    case TYPE_E_REGISTRYACCESS:
        return "the registration of its type library could not be read or written";
    case E_OUTOFMEMORY:
        return "out of memory";
    default:
        return {};
    }
}

std::string CServerRegistration::ModuleDosPath(const std::string& module, std::string* error) {
    if (IsDosPath(module)) {
        return module;
    }
    std::error_code ec;
    // A failure to make the path absolute is treated like a path outside the drives, with the same
    // message.
    const std::filesystem::path absolute = std::filesystem::absolute(module, ec);
    const std::optional<std::string> dos =
        ec ? std::nullopt : kov::UnixToDosPath(absolute.lexically_normal().string());
    if (!dos) {
        *error = module + " is on no drive of the prefix";
        return {};
    }
    return *dos;
}

bool CServerRegistration::Call(const std::string& dosPath, const char* exportName,
                               std::string* error) {
    const HMODULE module = LoadLibraryA(dosPath.c_str());
    if (module == nullptr) {
        *error = "cannot load " + dosPath + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    using Entry = HRESULT (*)();
    const FARPROC entry = GetProcAddress(module, exportName);
    if (entry == nullptr) {
        FreeLibrary(module);
        *error = dosPath + " has no " + exportName;
        return false;
    }
    // The result is copied before the module is released, and each way out after a successful load
    // frees it once.
    const HRESULT result = reinterpret_cast<Entry>(entry)();
    FreeLibrary(module);
    // Going through ULONG first keeps the sign of a failing HRESULT from spreading into a wider
    // long: 0x80004005 prints with eight digits, not sixteen.
    if (FAILED(result)) {
        *error = std::string(exportName) + " of " + dosPath +
                 " failed: " + Hex(static_cast<unsigned long>(static_cast<ULONG>(result)));
        const std::string meaning = FailureMeaning(exportName, result);
        if (!meaning.empty()) {
            *error += ": " + meaning;
        }
        return false;
    }
    return true;
}
