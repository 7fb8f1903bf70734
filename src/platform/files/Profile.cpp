// GetPrivateProfileStringA over platform/files/IniFile.h.
#include "platform/files/IniFile.h"
#include "platform/files/PathResolver.h"
#include "winbase.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace {

// A bare file name lies in the Windows directory, as does win.ini for a null name; a name with
// a folder or a drive is found as every other file name is (PathResolver).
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

// The file's lines; a file that is missing or cannot be read has none, as Windows treats it.
kov::IniFile ReadProfile(LPCSTR fileName) {
    const std::optional<kov::PathResolver::Resolved> path =
        kov::PathResolver::Resolve(ProfileDosPath(fileName));
    std::optional<kov::IniFile> ini = path ? kov::IniFile::Load(path->unixPath) : std::nullopt;
    return ini ? std::move(*ini) : kov::IniFile("");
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
        const kov::IniFile ini = ReadProfile(fileName);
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
        // Without the memory to hold the file's lines, it reads as missing.
        return CopyValue(DefaultText(defaultValue), returnedString, size);
    }
}
