// FindResourceA and its companions: the resources a module exports as data objects named after
// their type and name (kov/kovresources.h).
#include "kov/kovresources.h"
#include "platform/core/Module.h"
#include "platform/core/ModuleTable.h"
#include "winbase.h"
#include "winuser.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace {

struct FoundResource {
    const void* address;
    DWORD size;
};

// One record per resource found, kept for the life of the process so that a handle stays
// valid however often it is looked up; the same resource gives the same handle.
class FoundResources {
public:
    HRSRC Remember(const void* address, DWORD size) {
        std::lock_guard lock(m_mutex);
        std::unique_ptr<FoundResource>& record = m_records[address];
        if (!record) {
            record = std::make_unique<FoundResource>();
        }
        // A module loaded later at the same place may hold another resource there.
        *record = FoundResource{address, size};
        return reinterpret_cast<HRSRC>(record.get());
    }

private:
    std::mutex m_mutex;
    std::map<const void*, std::unique_ptr<FoundResource>> m_records;
};

FoundResources& Found() {
    static FoundResources found;
    return found;
}

std::optional<std::string> Part(LPCSTR nameOrNumber) {
    if (nameOrNumber == nullptr) {
        return std::nullopt;
    }
    if (IS_INTRESOURCE(nameOrNumber)) {
        return kov::ResourceSymbolPart(reinterpret_cast<std::uintptr_t>(nameOrNumber), {}, true);
    }
    return kov::ResourceSymbolPart(0, nameOrNumber, false);
}

const FoundResource* Record(HRSRC resource) {
    return reinterpret_cast<const FoundResource*>(resource);
}

} // namespace

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    const std::optional<std::string> namePart = Part(name);
    const std::optional<std::string> typePart = Part(type);
    kov::ModuleTable& modules = kov::ModuleTable::Instance();
    std::lock_guard lock(modules.LoaderLock());
    const HMODULE owner = module != nullptr ? module : kov::Module::Program();
    if (!namePart || !typePart) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const std::string symbol = kov::kResourceSymbolPrefix + *typePart + "_" + *namePart;
    const kov::ModuleTable::Export data = modules.FindExport(owner, symbol.c_str());
    if (!data.moduleFound) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (data.kind != kov::ModuleTable::ExportKind::Object || data.size == 0) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return Found().Remember(data.address, static_cast<DWORD>(data.size));
}

HGLOBAL LoadResource(HMODULE /*module*/, HRSRC resource) {
    return resource != nullptr ? const_cast<void*>(Record(resource)->address) : nullptr;
}

LPVOID LockResource(HGLOBAL loaded) {
    return loaded;
}

DWORD SizeofResource(HMODULE /*module*/, HRSRC resource) {
    return resource != nullptr ? Record(resource)->size : 0;
}

BOOL FreeResource(HGLOBAL /*loaded*/) {
    return FALSE;
}
