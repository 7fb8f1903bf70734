/*
 * Keeps a process-wide set of loaded server modules and holds exactly one loader reference for
 * each module in it. Load adds a module, while Forget and FreeUnused take it out of the set first
 * and give up that reference afterwards. The mutex guards the set alone, and loading and freeing
 * happen without it.
 */
#include "platform/com/ServerModuleCache.h"

#include "winbase.h"

#include <vector>

namespace kov {

ServerModuleCache& ServerModuleCache::Instance() {
    static ServerModuleCache cache;
    return cache;
}

HMODULE ServerModuleCache::Load(const std::string& dosPath, DWORD* error) {
    // Loaded outside the lock: the module's DllMain may create objects itself.
    const HMODULE module = LoadLibraryA(dosPath.c_str());
    if (module == nullptr) {
        *error = GetLastError();
        return nullptr;
    }
    bool cachedBefore = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // LoadLibrary counts every call. When the insert finds the module already present, this
        // load's extra reference has to be given back below.
        cachedBefore = !m_modules.insert(module).second;
    }
    if (cachedBefore) {
        FreeLibrary(module); // the cache's own load keeps it
    }
    *error = 0;
    return module;
}

void ServerModuleCache::Forget(HMODULE module) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Only the caller that really removes the entry goes on to free it, so a repeated Forget
        // cannot drop a reference twice.
        if (m_modules.erase(module) == 0) {
            return;
        }
    }
    FreeLibrary(module);
}

// A module that does not export DllCanUnloadNow counts as in use and stays loaded.
bool ServerModuleCache::CanUnloadNow(HMODULE module) {
    using CanUnloadNowFunction = HRESULT (*)();
    const FARPROC entry = GetProcAddress(module, "DllCanUnloadNow");
    return entry != nullptr && reinterpret_cast<CanUnloadNowFunction>(entry)() == S_OK;
}

void ServerModuleCache::FreeUnused() {
    std::vector<HMODULE> unused;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_modules.begin(); it != m_modules.end();) {
            if (CanUnloadNow(*it)) {
                unused.push_back(*it);
                it = m_modules.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Freed outside the lock: the module's DllMain runs on the way out.
    for (const HMODULE module : unused) {
        FreeLibrary(module);
    }
}

} // namespace kov
