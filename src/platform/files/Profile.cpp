// GetPrivateProfileStringA over platform/files/IniFile.h.
#include "platform/files/CurrentDrive.h"
#include "platform/files/DosPath.h"
#include "platform/files/IniFile.h"
#include "winbase.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

namespace {

// A bare file name lies in the Windows directory, as does win.ini for a null name.
std::string ProfileDosPath(LPCSTR fileName) {
    const std::string name = fileName != nullptr ? fileName : "win.ini";
    if (name.find_first_of("\\/:") != std::string::npos) {
        return name;
    }
    char windows[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return {};
    }
    std::string path(windows, length);
    if (path.back() != '\\') {
        path += '\\';
    }
    return path + name;
}

// The file's text; empty for a file that is missing or cannot be read, as Windows treats it.
std::string ReadProfileText(LPCSTR fileName) {
    const std::optional<std::string> dosPath =
        kov::CurrentDrive::Absolute(ProfileDosPath(fileName));
    const std::optional<std::string> unixPath =
        dosPath ? kov::DosPath::ToUnix(*dosPath) : std::nullopt;
    if (!unixPath) {
        return {};
    }
    std::ifstream in(*unixPath, std::ios::binary);
    std::ostringstream text;
    if (in) {
        text << in.rdbuf();
    }
    return text.str();
}

std::string DefaultText(LPCSTR defaultValue) {
    std::string text = defaultValue != nullptr ? defaultValue : "";
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.pop_back();
    }
    return text;
}

DWORD CopyValue(const std::string& value, LPSTR buffer, DWORD size) {
    const std::size_t count = std::min<std::size_t>(value.size(), size - 1);
    std::memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return static_cast<DWORD>(count);
}

// Names each ended by a NUL and the list by one more; a list that does not fit is cut and
// still ends with two NULs.
DWORD CopyNameList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
    std::string list;
    for (const std::string& name : names) {
        list.append(name.c_str()).push_back('\0');
    }
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return static_cast<DWORD>(list.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

} // namespace

DWORD GetPrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR defaultValue,
                               LPSTR returnedString, DWORD size, LPCSTR fileName) {
    if (returnedString == nullptr || size == 0) {
        return 0;
    }
    try {
        const kov::IniFile ini(ReadProfileText(fileName));
        if (appName == nullptr) {
            return CopyNameList(ini.SectionNames(), returnedString, size);
        }
        if (keyName == nullptr) {
            const std::vector<std::string> keys = ini.KeyNames(appName);
            if (!keys.empty()) {
                return CopyNameList(keys, returnedString, size);
            }
            return CopyValue(DefaultText(defaultValue), returnedString, size);
        }
        const std::optional<std::string> value = ini.Value(appName, keyName);
        return CopyValue(value ? *value : DefaultText(defaultValue), returnedString, size);
    } catch (const std::exception&) {
        // A file too large to hold in memory reads as missing.
        return CopyValue(DefaultText(defaultValue), returnedString, size);
    }
}
