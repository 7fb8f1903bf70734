// The in-process server modules that CoGetClassObject loaded: each is loaded once and stays
// loaded, whatever number of objects it made, until CoFreeUnusedLibraries finds that its
// DllCanUnloadNow allows the unload.
#pragma once

#include "windef.h"

#include <mutex>
#include <set>
#include <string>

namespace kov {

class ServerModuleCache {
public:
    static ServerModuleCache& Instance();

    // The module at the DOS path, loaded by the first call; null with the loader's error
    // (GetLastError's code) in *error.
    HMODULE Load(const std::string& dosPath, DWORD* error);
    // Frees a module that turned out to be no server (it has no DllGetClassObject).
    void Forget(HMODULE module);
    // Frees each module whose DllCanUnloadNow answers S_OK.
    void FreeUnused();

private:
    ServerModuleCache() = default;
    static bool CanUnloadNow(HMODULE module);

    std::mutex m_mutex;
    std::set<HMODULE> m_modules;
};

} // namespace kov
