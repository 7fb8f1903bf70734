// One key of the in-memory registry tree: its values in the order they were set and its subkeys.
#pragma once

#include "windef.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kov {

struct RegistryValue {
    std::string name; // "" is the default value
    DWORD type = 0;
    std::vector<BYTE> data;
};

// Names compare case-insensitively (ASCII) and keep the case they were created with.
class RegistryKey {
public:
    explicit RegistryKey(std::string name) : m_name(std::move(name)) {}

    const std::string& Name() const { return m_name; }

    RegistryKey* FindSubKey(std::string_view name);
    const RegistryKey* FindSubKey(std::string_view name) const;
    // The existing subkey of that name, or a new one; *created says which.
    RegistryKey& CreateSubKey(std::string_view name, bool* created = nullptr);
    bool DeleteSubKey(std::string_view name);

    const RegistryValue* FindValue(std::string_view name) const;
    // Replaces a value of the same name in place (keeping the name's first spelling and its
    // position), or appends it.
    void SetValue(std::string_view name, DWORD type, std::vector<BYTE> data);
    bool DeleteValue(std::string_view name);

    // Removes every value and subkey.
    void Clear();

    // In the order they were first set.
    const std::list<RegistryValue>& Values() const { return m_values; }
    // Subkeys in case-folded name order, the order exports list them in.
    std::vector<const RegistryKey*> SubKeys() const;
    std::size_t SubKeyCount() const { return m_subKeys.size(); }

private:
    using ValueList = std::list<RegistryValue>;

    std::string m_name;
    // A list, so that deleting one of many values costs no more than deleting one of few.
    ValueList m_values;
    std::unordered_map<std::string, ValueList::iterator> m_valueIndex; // folded name -> value
    std::map<std::string, std::unique_ptr<RegistryKey>> m_subKeys;     // folded name -> key
};

} // namespace kov
