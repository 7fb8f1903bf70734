/*
 * Turns typed key text into a root handle and a path below it, and back into a full name. Parse
 * cuts trailing backslashes, then looks up the part before the first remaining backslash in a
 * fixed table of roots. FullName uses the long root name from that table, so "hklm\Software" comes
 * back as "HKEY_LOCAL_MACHINE\Software".
 */
#include "CKeyName.h"

#include "winreg.h"

#include <strings.h>

namespace {

struct RootName {
    const char* shortName;
    const char* longName;
    HKEY key;
};

// The result points into a static table, so it stays valid after the call; null means an unknown
// root.
const RootName* FindRoot(const std::string& name) {
    static const RootName roots[] = {
        {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {"HKU", "HKEY_USERS", HKEY_USERS},
    };
    for (const RootName& root : roots) {
        if (strcasecmp(name.c_str(), root.shortName) == 0 ||
            strcasecmp(name.c_str(), root.longName) == 0) {
            return &root;
        }
    }
    return nullptr;
}

} // namespace

std::optional<CKeyName> CKeyName::Parse(const std::string& text) {
    std::string rest = text;
    while (!rest.empty() && rest.back() == '\\') {
        rest.pop_back(); // "HKLM\Software\" names the same key
    }
    const std::size_t split = rest.find('\\');
    const RootName* root = FindRoot(rest.substr(0, split));
    if (root == nullptr) {
        return std::nullopt;
    }
    const std::string subKey = split == std::string::npos ? std::string() : rest.substr(split + 1);
    if (subKey.find("\\\\") != std::string::npos ||
        (split != std::string::npos && subKey.empty())) {
        return std::nullopt;
    }
    return CKeyName(root->key, root->longName, subKey);
}

std::string CKeyName::FullName() const {
    return m_subKey.empty() ? m_rootName : m_rootName + "\\" + m_subKey;
}
