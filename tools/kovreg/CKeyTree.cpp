/*
 * Writes a registry key and everything below it as indented text. Print opens the starting key and
 * passes it to PrintValues and then PrintSubKeys, which does the same for each subkey and calls
 * itself for the next level. Values therefore come before subkeys, and the growing indent string
 * is the only record of depth.
 */
#include "CKeyTree.h"

#include "CValueText.h"
#include "winreg.h"

#include <vector>

namespace {

// Longer than any name the registry accepts.
constexpr DWORD kNameBufferSize = 16384;

} // namespace

LONG CKeyTree::Print(HKEY root, const std::string& subKey, const std::string& title,
                     std::ostream& out) {
    HKEY key = nullptr;
    // Nothing is written before the key is open, so a failure leaves the stream untouched.
    const LONG opened = RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ, &key);
    if (opened != ERROR_SUCCESS) {
        return opened;
    }
    out << title << "\n";
    PrintValues(key, "  ", out);
    PrintSubKeys(key, "  ", out);
    RegCloseKey(key);
    return ERROR_SUCCESS;
}

void CKeyTree::PrintValues(HKEY key, const std::string& indent, std::ostream& out) {
    std::vector<char> name(kNameBufferSize);
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = kNameBufferSize;
        DWORD type = 0;
        DWORD size = 0;
        // First of two calls per value: without a data buffer it only reports the data size, which
        // the second call then needs.
        if (RegEnumValueA(key, index, name.data(), &nameLength, nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS) {
            break;
        }
        std::string data(size, '\0');
        // The first call replaced this with the actual name length, so the full capacity must be
        // given again.
        nameLength = kNameBufferSize;
        if (RegEnumValueA(key, index, name.data(), &nameLength, nullptr, &type,
                          reinterpret_cast<LPBYTE>(data.data()), &size) != ERROR_SUCCESS) {
            break;
        }
        data.resize(size);
        const std::string valueName(name.data(), nameLength);
        out << indent << (valueName.empty() ? "@" : valueName) << " = "
            << CValueText::Format(type, data) << "\n";
    }
}

void CKeyTree::PrintSubKeys(HKEY key, const std::string& indent, std::ostream& out) {
    std::vector<char> name(kNameBufferSize);
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = kNameBufferSize;
        if (RegEnumKeyExA(key, index, name.data(), &nameLength, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS) {
            break;
        }
        const std::string subKeyName(name.data(), nameLength);
        HKEY subKey = nullptr;
        // A subkey that cannot be opened is left out with everything below it, and the walk goes
        // on with the next.
        if (RegOpenKeyExA(key, subKeyName.c_str(), 0, KEY_READ, &subKey) != ERROR_SUCCESS) {
            continue;
        }
        out << indent << subKeyName << "\n";
        PrintValues(subKey, indent + "  ", out);
        PrintSubKeys(subKey, indent + "  ", out);
        RegCloseKey(subKey);
    }
}
