// Key paths as the registry file and the registry calls spell them, and the names' limits.
#pragma once

#include "windef.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

// Limits of the Windows registry; names past them are refused, never cut.
constexpr std::size_t kMaxKeyNameLength = 255;
constexpr std::size_t kMaxKeyDepth = 512;
constexpr std::size_t kMaxValueNameLength = 16383;
// A value larger than this is refused by RegSetValueExA and makes a file that holds it unreadable.
constexpr std::size_t kMaxValueSize = 4 * 1024 * 1024;

using KeyPath = std::vector<std::string>;

class RegistryPath {
public:
    // The top-level keys the registry file holds, in the order they are written.
    static const std::vector<std::string>& StoredRoots();

    // Where a root named in a file or a call lives in the tree: HKEY_CLASSES_ROOT is
    // HKEY_LOCAL_MACHINE\Software\Classes. Names compare case-insensitively.
    static std::optional<KeyPath> ResolveRoot(std::string_view rootName);

    // A subkey path below some key, split at backslashes. "" is the key itself; one trailing
    // backslash is allowed. An empty or overlong component, or CR/LF in a name, gives nullopt.
    static std::optional<KeyPath> SplitSubKey(std::string_view subKey);

    // A full path "HKEY_...\a\b" as a file's section names it.
    static std::optional<KeyPath> Parse(std::string_view fullPath);

    static std::string Join(const KeyPath& path);

    static bool IsValidKeyName(std::string_view name);
    static bool IsValidValueName(std::string_view name);
};

} // namespace kov
