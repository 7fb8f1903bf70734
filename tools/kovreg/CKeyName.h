// A registry key as a user types it: a root (HKLM or HKEY_LOCAL_MACHINE, HKCU, HKCR, HKU, in
// any case) and the path below it, separated by backslashes.
#pragma once

#include "windef.h"

#include <optional>
#include <string>
#include <utility>

class CKeyName {
public:
    // Nothing for an unknown root or an empty name between backslashes.
    static std::optional<CKeyName> Parse(const std::string& text);

    HKEY Root() const { return m_root; }
    // The path below the root, "" for the root itself.
    const std::string& SubKey() const { return m_subKey; }
    // "HKEY_LOCAL_MACHINE\Software\...", the root in its long name.
    std::string FullName() const;

private:
    CKeyName(HKEY root, std::string rootName, std::string subKey)
        : m_root(root), m_rootName(std::move(rootName)), m_subKey(std::move(subKey)) {}

    HKEY m_root;
    std::string m_rootName;
    std::string m_subKey;
};
