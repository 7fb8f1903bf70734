/*
 * Turns registry handles into key paths and access rights. Predefined handles are answered from a
 * fixed table before the map is looked at, so they need no entry and survive Clear. Other handles
 * are plain numbers that Add gives out, and one mutex guards both the map and the counter.
 */
#include "platform/registry/RegistryHandles.h"

#include <array>
#include <string_view>
#include <utility>

namespace {

struct PredefinedKey {
    HKEY handle;
    std::string_view name;
};

const std::array<PredefinedKey, 5>& PredefinedKeys() {
    static const std::array<PredefinedKey, 5> keys = {{
        {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
        {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
        {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
        {HKEY_USERS, "HKEY_USERS"},
        {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
    }};
    return keys;
}

std::optional<kov::OpenKey> FindPredefined(HKEY handle) {
    for (const PredefinedKey& key : PredefinedKeys()) {
        if (key.handle == handle) {
            // ResolveRoot knows each name in the table above, so the dereference holds; a name
            // added there needs an alias in RegistryPath too. HKEY_CLASSES_ROOT comes back as a
            // three-part path.
            return kov::OpenKey{*kov::RegistryPath::ResolveRoot(key.name), KEY_ALL_ACCESS, true};
        }
    }
    return std::nullopt;
}

std::uintptr_t HandleValue(HKEY handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

} // namespace

namespace kov {

RegistryHandles& RegistryHandles::Instance() {
    static RegistryHandles handles;
    return handles;
}

HKEY RegistryHandles::Add(OpenKey key) {
    std::lock_guard lock(m_mutex);
    const std::uintptr_t value = m_next;
    // Handles step by four: the first is 0x1000, the next 0x1004.
    m_next += 4;
    m_keys.emplace(value, std::move(key));
    return reinterpret_cast<HKEY>(value);
}

std::optional<OpenKey> RegistryHandles::Find(HKEY handle) const {
    if (std::optional<OpenKey> predefined = FindPredefined(handle)) {
        return predefined;
    }
    std::lock_guard lock(m_mutex);
    const auto it = m_keys.find(HandleValue(handle));
    if (it == m_keys.end()) {
        return std::nullopt;
    }
    // Returned by value, so the caller's key outlives a concurrent Remove or Clear.
    return it->second;
}

bool RegistryHandles::Remove(HKEY handle) {
    if (FindPredefined(handle)) {
        return true;
    }
    std::lock_guard lock(m_mutex);
    return m_keys.erase(HandleValue(handle)) > 0;
}

void RegistryHandles::Clear() {
    std::lock_guard lock(m_mutex);
    m_keys.clear();
}

} // namespace kov
