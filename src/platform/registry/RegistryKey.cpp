/*
 * Holds one key's values and subkeys and finds them by case-folded name. Values live in a list
 * that gives their order, while a hash index maps each folded name to its list position; SetValue,
 * DeleteValue and Clear must change both together. Subkeys are owned through the map, so erasing
 * one destroys everything below it.
 */
#include "platform/registry/RegistryKey.h"

#include "platform/registry/RegistryText.h"

namespace kov {

RegistryKey* RegistryKey::FindSubKey(std::string_view name) {
    const auto it = m_subKeys.find(RegistryText::FoldCase(name));
    return it == m_subKeys.end() ? nullptr : it->second.get();
}

const RegistryKey* RegistryKey::FindSubKey(std::string_view name) const {
    const auto it = m_subKeys.find(RegistryText::FoldCase(name));
    return it == m_subKeys.end() ? nullptr : it->second.get();
}

RegistryKey& RegistryKey::CreateSubKey(std::string_view name, bool* created) {
    // try_emplace leaves an existing entry alone, so "SOFTWARE" finds a key created as "Software"
    // and keeps that spelling. A new entry starts as a null pointer and is filled at once.
    auto [it, inserted] = m_subKeys.try_emplace(RegistryText::FoldCase(name));
    if (inserted) {
        it->second = std::make_unique<RegistryKey>(std::string(name));
    }
    if (created != nullptr) {
        *created = inserted;
    }
    return *it->second;
}

bool RegistryKey::DeleteSubKey(std::string_view name) {
    return m_subKeys.erase(RegistryText::FoldCase(name)) > 0;
}

const RegistryValue* RegistryKey::FindValue(std::string_view name) const {
    const auto it = m_valueIndex.find(RegistryText::FoldCase(name));
    return it == m_valueIndex.end() ? nullptr : &*it->second;
}

void RegistryKey::SetValue(std::string_view name, DWORD type, std::vector<BYTE> data) {
    auto [it, inserted] = m_valueIndex.try_emplace(RegistryText::FoldCase(name));
    if (inserted) {
        // List iterators stay valid while other values are added or erased, which is what lets the
        // index store them.
        it->second = m_values.insert(m_values.end(),
                                     RegistryValue{std::string(name), type, std::move(data)});
    } else {
        it->second->type = type;
        it->second->data = std::move(data);
    }
}

bool RegistryKey::DeleteValue(std::string_view name) {
    const auto it = m_valueIndex.find(RegistryText::FoldCase(name));
    if (it == m_valueIndex.end()) {
        return false;
    }
    // The list node goes first, because its iterator is read from the index entry erased next.
    m_values.erase(it->second);
    m_valueIndex.erase(it);
    return true;
}

void RegistryKey::Clear() {
    m_values.clear();
    m_valueIndex.clear();
    m_subKeys.clear();
}

std::vector<const RegistryKey*> RegistryKey::SubKeys() const {
    std::vector<const RegistryKey*> keys;
    keys.reserve(m_subKeys.size());
    for (const auto& [folded, key] : m_subKeys) {
        keys.push_back(key.get());
    }
    return keys;
}

} // namespace kov
