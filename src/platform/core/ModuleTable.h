// The libraries loaded with LoadLibraryA: for each base address the dlopen handle and the
// count of loads, the calls of their DllMain, and the lookup of a module's own exports. One
// recursive lock (the loader's lock) covers all of it, so that a DllMain may load, look up
// and free modules itself.
#pragma once

#include "windef.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace kov {

class ModuleTable {
public:
    static ModuleTable& Instance();

    struct LoadResult {
        HMODULE module; // null on failure
        DWORD error;
    };
    // Loads the library at the Unix path, or counts a load of it once more. The first load
    // calls DllMain with DLL_PROCESS_ATTACH; a FALSE answer unloads it again.
    LoadResult Load(const std::string& unixPath);
    // Counts a load off; the last one calls DllMain with DLL_PROCESS_DETACH and unloads.
    // False when the module has no load to free.
    bool Free(HMODULE module);

    enum class ExportKind { None, Function, Object, Other };
    struct Export {
        bool moduleFound;
        ExportKind kind;
        const void* address;
        std::size_t size; // of the symbol, as the dynamic symbol table gives it
    };
    // An export of the module itself, not of a library it needs; any module in the process.
    Export FindExport(HMODULE module, const char* name);

    // Held while a caller reads a module's data, so that no other thread unloads it meanwhile.
    std::recursive_mutex& LoaderLock() { return m_mutex; }

private:
    ModuleTable() = default;

    struct Loaded {
        void* handle;
        int count; // 0 while the last load is being freed
    };
    BOOL CallDllMain(HMODULE module, DWORD reason);
    void* BorrowHandle(HMODULE module);

    std::recursive_mutex m_mutex;
    std::map<HMODULE, Loaded> m_modules;
};

} // namespace kov
