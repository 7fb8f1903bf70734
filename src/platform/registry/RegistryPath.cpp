/*
 * Translates between backslash-separated key paths and vectors of names, and checks names against
 * the limits. Parse resolves the root through the alias table, splits the remainder with
 * SplitSubKey and joins the two, so paths that reach the tree start at a stored root. Bad input
 * gives nullopt, never a shortened path.
 */
#include "platform/registry/RegistryPath.h"

#include "platform/core/Cp1252.h"

namespace {

struct RootAlias {
    std::string_view name;
    std::vector<std::string> path;
};

const std::vector<RootAlias>& RootAliases() {
    static const std::vector<RootAlias> aliases = {
        {"HKEY_LOCAL_MACHINE", {"HKEY_LOCAL_MACHINE"}},
        {"HKEY_CURRENT_USER", {"HKEY_CURRENT_USER"}},
        {"HKEY_USERS", {"HKEY_USERS"}},
        {"HKEY_CURRENT_CONFIG", {"HKEY_CURRENT_CONFIG"}},
        {"HKEY_CLASSES_ROOT", {"HKEY_LOCAL_MACHINE", "Software", "Classes"}},
    };
    return aliases;
}

bool HasLineBreak(std::string_view name) {
    return name.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

namespace kov {

// HKEY_CLASSES_ROOT is absent because its keys are stored below HKEY_LOCAL_MACHINE.
const std::vector<std::string>& RegistryPath::StoredRoots() {
    static const std::vector<std::string> roots = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER",
                                                   "HKEY_USERS", "HKEY_CURRENT_CONFIG"};
    return roots;
}

std::optional<KeyPath> RegistryPath::ResolveRoot(std::string_view rootName) {
    for (const RootAlias& alias : RootAliases()) {
        if (Cp1252::EqualIgnoringCase(alias.name, rootName)) {
            return alias.path;
        }
    }
    return std::nullopt;
}

std::optional<KeyPath> RegistryPath::SplitSubKey(std::string_view subKey) {
    if (!subKey.empty() && subKey.back() == '\\') {
        // Only one backslash is dropped: "a\" gives {a}, while "a\\" still ends in an empty
        // component and is refused.
        subKey.remove_suffix(1);
    }
    KeyPath path;
    if (subKey.empty()) {
        return path;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t end = subKey.find('\\', start);
        // For the last component end is npos, and substr cuts the oversized count to what is left.
        const std::string_view name = subKey.substr(start, end - start);
        // The depth is tested before the append, so a path of exactly kMaxKeyDepth names passes
        // and one more name fails.
        if (!IsValidKeyName(name) || path.size() == kMaxKeyDepth) {
            return std::nullopt;
        }
        path.emplace_back(name);
        if (end == std::string_view::npos) {
            return path;
        }
        start = end + 1;
    }
}

std::optional<KeyPath> RegistryPath::Parse(std::string_view fullPath) {
    const std::size_t split = fullPath.find('\\');
    // With no backslash, split is npos and the whole text is taken as the root name.
    std::optional<KeyPath> path = ResolveRoot(fullPath.substr(0, split));
    if (!path || split == std::string_view::npos) {
        return path;
    }
    std::optional<KeyPath> rest = SplitSubKey(fullPath.substr(split + 1));
    // SplitSubKey limits only its own part, so the sum is checked again: HKEY_CLASSES_ROOT counts
    // as three names, leaving 509 below it.
    if (!rest || path->size() + rest->size() > kMaxKeyDepth) {
        return std::nullopt;
    }
    path->insert(path->end(), rest->begin(), rest->end());
    return path;
}

std::string RegistryPath::Join(const KeyPath& path) {
    std::string joined;
    for (const std::string& name : path) {
        if (!joined.empty()) {
            joined += '\\';
        }
        joined += name;
    }
    return joined;
}

// Backslash would split the name into two when the path is parsed again, so it is refused here,
// though a value name may contain one.
bool RegistryPath::IsValidKeyName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxKeyNameLength &&
           name.find('\\') == std::string_view::npos && !HasLineBreak(name) &&
           name.find('\0') == std::string_view::npos;
}

bool RegistryPath::IsValidValueName(std::string_view name) {
    return name.size() <= kMaxValueNameLength && !HasLineBreak(name) &&
           name.find('\0') == std::string_view::npos;
}

} // namespace kov
