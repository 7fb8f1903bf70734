/*
 * Reads and writes the words that fix a drive's type in the registry. Both methods check the
 * letter first, then open and close the key within the call; nothing is cached, so the next read
 * sees a change. A value that is missing, not a REG_SZ or not a known word counts as no setting.
 */
#include "platform/drives/DriveSettings.h"

#include "platform/drives/DriveTable.h"
#include "winbase.h"
#include "winreg.h"

#include <strings.h>

#include <cstring>
#include <string>

namespace kov {

namespace {

constexpr const char* kDrivesKey = "Software\\Kov\\Drives";
constexpr const char* kCdromType = "cdrom";
// Type words are short; a longer value is no type at all.
constexpr DWORD kTypeBufferSize = 32;

struct TypeWord {
    const char* word;
    UINT type;
};

constexpr TypeWord kTypeWords[] = {
    {"cdrom", DRIVE_CDROM},      {"hd", DRIVE_FIXED},        {"network", DRIVE_REMOTE},
    {"floppy", DRIVE_REMOVABLE}, {"ramdisk", DRIVE_RAMDISK},
};

// Gives "d:" for 'd' and 'D' alike. The letter must be valid, which both callers check beforehand.
std::string ValueName(char letter) {
    return std::string(1, static_cast<char>(DriveTable::NormalizeLetter(letter) - 'A' + 'a')) + ":";
}

} // namespace

std::optional<UINT> DriveSettings::ConfiguredType(char letter) {
    if (DriveTable::NormalizeLetter(letter) == 0) {
        return std::nullopt;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDrivesKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    char word[kTypeBufferSize] = {};
    // One byte is held back, so that a value stored without its terminator still ends in a zero
    // from the initialised buffer.
    DWORD size = sizeof(word) - 1;
    DWORD type = REG_NONE;
    const LONG result = RegQueryValueExA(key, ValueName(letter).c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(word), &size);
    // Closed before the result is looked at, so that no return below leaves the key open.
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) {
        return std::nullopt;
    }
    for (const TypeWord& known : kTypeWords) {
        if (strcasecmp(word, known.word) == 0) {
            return known.type;
        }
    }
    return std::nullopt;
}

bool DriveSettings::SetCdrom(char letter, bool cdrom) {
    if (DriveTable::NormalizeLetter(letter) == 0) {
        return false;
    }
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kDrivesKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const std::string name = ValueName(letter);
    LONG result = ERROR_SUCCESS;
    if (cdrom) {
        // The size of a REG_SZ counts its terminating zero: 6 bytes for "cdrom".
        result =
            RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(kCdromType),
                           static_cast<DWORD>(std::strlen(kCdromType) + 1));
    } else {
        result = RegDeleteValueA(key, name.c_str());
        // With no value there the setting is already gone, so removing it again succeeds.
        if (result == ERROR_FILE_NOT_FOUND) {
            result = ERROR_SUCCESS;
        }
    }
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

} // namespace kov
