// LoadLibraryA, FreeLibrary, GetProcAddress and GetModuleHandleA over the module table.
#include "platform/core/Module.h"
#include "platform/core/ModuleTable.h"
#include "platform/files/PathResolver.h"
#include "winbase.h"

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace {

// Windows' rule: a last component without an extension names a ".dll"; a trailing dot says
// that the name really has none.
std::string WithDefaultExtension(std::string name) {
    const std::size_t slash = name.find_last_of("\\/");
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (!name.empty() && name.back() == '.' && name.size() > start) {
        name.pop_back();
    } else if (name.find('.', start) == std::string::npos) {
        name += ".dll";
    }
    return name;
}

// The Unix file of the library, or 0 with the error: opening anything but a regular file could
// wait (a FIFO) or make no sense (a folder, a device).
DWORD FindLibraryFile(LPCSTR fileName, std::string& unixPath) {
    const auto resolved = kov::PathResolver::Resolve(WithDefaultExtension(fileName));
    if (!resolved) {
        return ERROR_MOD_NOT_FOUND;
    }
    struct stat st {};
    if (stat(resolved->unixPath.c_str(), &st) != 0) {
        return ERROR_MOD_NOT_FOUND;
    }
    if (!S_ISREG(st.st_mode)) {
        return ERROR_ACCESS_DENIED;
    }
    unixPath = resolved->unixPath;
    return 0;
}

} // namespace

HMODULE LoadLibraryA(LPCSTR fileName) {
    if (fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string unixPath;
    if (const DWORD error = FindLibraryFile(fileName, unixPath); error != 0) {
        SetLastError(error);
        return nullptr;
    }
    const kov::ModuleTable::LoadResult loaded = kov::ModuleTable::Instance().Load(unixPath);
    if (loaded.module == nullptr) {
        SetLastError(loaded.error);
    }
    return loaded.module;
}

BOOL FreeLibrary(HMODULE module) {
    if (!kov::ModuleTable::Instance().Free(module)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    // Windows passes an ordinal as a name below 0x10000; ELF exports have names only.
    if (procName == nullptr || reinterpret_cast<std::uintptr_t>(procName) <= 0xFFFF) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    const kov::ModuleTable::Export found =
        kov::ModuleTable::Instance().FindExport(module, procName);
    if (!found.moduleFound) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (found.address == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(const_cast<void*>(found.address));
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
    if (moduleName != nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return kov::Module::Program();
}
