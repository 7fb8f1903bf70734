// The few reads and writes of HKEY_CLASSES_ROOT that class and type library registration make,
// with the key paths as 8-bit text below that root.
#pragma once

#include "windef.h"

#include <optional>
#include <string>
#include <vector>

namespace kov {

class ClassesRoot {
public:
    // A string value (REG_SZ or REG_EXPAND_SZ, unexpanded) of the key; name null is the
    // default value. Nothing when the key or value is missing or of another type.
    static std::optional<std::string> ReadString(const std::string& subKey,
                                                 const char* name = nullptr);
    // Creates the key as needed and sets a REG_SZ value; false when the registry refuses.
    static bool WriteString(const std::string& subKey, const char* name, const std::string& value);
    // The key with everything below it; a missing key counts as deleted.
    static bool DeleteTree(const std::string& subKey);
    static bool Exists(const std::string& subKey);
    // The names of the key's subkeys; none for a missing key.
    static std::vector<std::string> SubKeys(const std::string& subKey);
};

} // namespace kov
