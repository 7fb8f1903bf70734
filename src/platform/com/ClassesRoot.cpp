/*
 * Reads, writes, lists and deletes string data below HKEY_CLASSES_ROOT, opening the key anew for
 * each call and keeping no state between calls. Reads and listings go through a scoped key handle
 * that asks for just the access they need, while writing creates the key and closes it by hand.
 * Registry errors are not passed on: they become an empty optional, false or a shorter list.
 */
#include "platform/com/ClassesRoot.h"

#include "winreg.h"

namespace kov {

namespace {

// Owns one key handle for a scope; a null handle means the open failed. Copying is disabled
// because two owners would close the same handle twice.
class OpenKey {
public:
    OpenKey(const std::string& subKey, REGSAM access) {
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, access, &m_key) != ERROR_SUCCESS) {
            m_key = nullptr;
        }
    }
    ~OpenKey() {
        if (m_key != nullptr) {
            RegCloseKey(m_key);
        }
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

} // namespace

std::optional<std::string> ClassesRoot::ReadString(const std::string& subKey, const char* name) {
    const OpenKey key(subKey, KEY_QUERY_VALUE);
    if (key.Get() == nullptr) {
        return std::nullopt;
    }
    DWORD type = 0;
    DWORD size = 0;
    // With no buffer, this first query yields just the type and the size in bytes, so other types
    // are turned away before anything is allocated.
    if (RegQueryValueExA(key.Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return std::nullopt;
    }
    std::string value(size, '\0');
    if (size > 0 &&
        RegQueryValueExA(key.Get(), name, nullptr, &type, reinterpret_cast<LPBYTE>(value.data()),
                         &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The second query may report fewer bytes than the first, so the text is cut to what was
    // really delivered.
    value.resize(size);
    // Registry strings may be stored with or without their terminator. "abc" stored as four bytes
    // comes back with size 4 and is trimmed to 3.
    while (!value.empty() && value.back() == '\0') {
        value.pop_back();
    }
    return value;
}

bool ClassesRoot::WriteString(const std::string& subKey, const char* name,
                              const std::string& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // REG_SZ data includes its terminating zero, hence the one extra byte.
    const LONG result =
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

bool ClassesRoot::DeleteTree(const std::string& subKey) {
    const LONG result = RegDeleteTreeA(HKEY_CLASSES_ROOT, subKey.c_str());
    // A key that is already absent leaves the state the caller wanted.
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool ClassesRoot::Exists(const std::string& subKey) {
    const OpenKey key(subKey, KEY_QUERY_VALUE);
    return key.Get() != nullptr;
}

std::vector<std::string> ClassesRoot::SubKeys(const std::string& subKey) {
    std::vector<std::string> names;
    const OpenKey key(subKey, KEY_ENUMERATE_SUB_KEYS);
    if (key.Get() == nullptr) {
        return names;
    }
    // Registry key names have at most 255 characters, so one always fits with its terminator.
    char name[256];
    for (DWORD index = 0;; ++index) {
        // The call overwrites length with the name's own length, so the full buffer size must be
        // set again each round.
        DWORD length = sizeof name;
        if (RegEnumKeyExA(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name, length);
    }
    return names;
}

} // namespace kov
