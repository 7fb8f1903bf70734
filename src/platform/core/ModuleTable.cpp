#include "platform/core/ModuleTable.h"

#include "platform/core/Module.h"
#include "winbase.h"

#include <dlfcn.h>
#include <link.h>

namespace kov {

namespace {

using DllMainProc = BOOL (*)(HINSTANCE, DWORD, LPVOID);

// The base of a loaded library, the value GetModuleFileNameA and Module::FromAddress use: the
// module that holds its dynamic section.
HMODULE BaseOf(void* handle) {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_ld == nullptr) {
        return nullptr;
    }
    return Module::FromAddress(map->l_ld);
}

ModuleTable::ExportKind KindOf(const ElfW(Sym) * symbol) {
    if (symbol == nullptr) {
        return ModuleTable::ExportKind::Other;
    }
    switch (ELF64_ST_TYPE(symbol->st_info)) {
    case STT_FUNC:
    case STT_GNU_IFUNC:
        return ModuleTable::ExportKind::Function;
    case STT_OBJECT:
        return ModuleTable::ExportKind::Object;
    default:
        return ModuleTable::ExportKind::Other;
    }
}

} // namespace

ModuleTable& ModuleTable::Instance() {
    static ModuleTable table;
    return table;
}

ModuleTable::LoadResult ModuleTable::Load(const std::string& unixPath) {
    std::lock_guard lock(m_mutex);
    void* handle = dlopen(unixPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return {nullptr, static_cast<DWORD>(ERROR_BAD_EXE_FORMAT)};
    }
    HMODULE module = BaseOf(handle);
    if (module == nullptr) {
        dlclose(handle);
        return {nullptr, static_cast<DWORD>(ERROR_BAD_EXE_FORMAT)};
    }
    auto [it, first] = m_modules.try_emplace(module, Loaded{handle, 1});
    if (!first) {
        // The table keeps one reference of the dynamic loader per module.
        dlclose(handle);
        if (it->second.count == 0) {
            return {nullptr, static_cast<DWORD>(ERROR_DLL_INIT_FAILED)}; // being unloaded
        }
        ++it->second.count;
        return {module, 0};
    }
    if (!CallDllMain(module, DLL_PROCESS_ATTACH)) {
        CallDllMain(module, DLL_PROCESS_DETACH);
        m_modules.erase(module);
        dlclose(handle);
        return {nullptr, static_cast<DWORD>(ERROR_DLL_INIT_FAILED)};
    }
    return {module, 0};
}

bool ModuleTable::Free(HMODULE module) {
    std::lock_guard lock(m_mutex);
    auto it = m_modules.find(module);
    if (it == m_modules.end() || it->second.count == 0) {
        return false;
    }
    if (--it->second.count > 0) {
        return true;
    }
    void* handle = it->second.handle;
    CallDllMain(module, DLL_PROCESS_DETACH);
    m_modules.erase(module);
    dlclose(handle);
    return true;
}

ModuleTable::Export ModuleTable::FindExport(HMODULE module, const char* name) {
    std::lock_guard lock(m_mutex);
    Export result{false, ExportKind::None, nullptr, 0};
    auto it = m_modules.find(module);
    void* handle = it != m_modules.end() ? it->second.handle : BorrowHandle(module);
    if (handle == nullptr) {
        return result;
    }
    result.moduleFound = true;
    // dlsym searches the libraries the module needs as well: only the module's own counts.
    if (void* address = dlsym(handle, name)) {
        Dl_info info{};
        void* entry = nullptr;
        const bool found = dladdr1(address, &info, &entry, RTLD_DL_SYMENT) != 0;
        const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
        if (found && info.dli_fbase == static_cast<void*>(module)) {
            result.kind = KindOf(symbol);
            result.address = address;
            result.size = symbol != nullptr ? symbol->st_size : 0;
        }
    }
    if (it == m_modules.end()) {
        dlclose(handle);
    }
    return result;
}

BOOL ModuleTable::CallDllMain(HMODULE module, DWORD reason) {
    const Export entry = FindExport(module, "DllMain");
    if (entry.kind != ExportKind::Function) {
        return TRUE;
    }
    auto* dllMain = reinterpret_cast<DllMainProc>(const_cast<void*>(entry.address));
    try {
        return dllMain(module, reason, nullptr);
    } catch (...) {
        return FALSE; // an exception out of DllMain fails the load as FALSE does
    }
}

// A counted handle of a module loaded otherwise (linked to the program, or the program
// itself); null for an address that is no module's base.
void* ModuleTable::BorrowHandle(HMODULE module) {
    if (module == nullptr) {
        return nullptr;
    }
    if (module == Module::Program()) {
        return dlopen(nullptr, RTLD_LAZY);
    }
    const std::string file = Module::UnixFileName(module);
    if (file.empty()) {
        return nullptr;
    }
    void* handle = dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr && BaseOf(handle) != module) {
        dlclose(handle);
        return nullptr;
    }
    return handle;
}

} // namespace kov
