// Locating the set file, the installation and CD paths and kovoem.ini.
#include "set/CSet.h"

#include "kov/kovplatform.h"
#include "set/SetFileKey.h"
#include "winbase.h"
#include "winreg.h"

#include <cstdio>
#include <string>

namespace {

// The full path of the module that holds the set's code (the control module), cut after its
// last backslash.
std::string ThisModuleFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(kov::ModuleFromAddress(reinterpret_cast<const void*>(&ThisModuleFolder)),
                       path, MAX_PATH);
    std::string folder = path;
    const std::size_t slash = folder.rfind('\\');
    folder.erase(slash == std::string::npos ? 0 : slash + 1);
    return folder;
}

constexpr char kMainKey[] = "SOFTWARE\\Brisfen Technologies\\Marrowdeck\\Main";
constexpr DWORD kRegistryBuffer = 255;

// The text of a value of the Main key, or empty. The buffer is zeroed first, so a value that
// does not fit (left untouched) reads as empty; one more zero byte than the size given keeps a
// value that fills all 255 bytes terminated.
std::string ReadMainValue(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMainKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return std::string();
    }
    BYTE buffer[kRegistryBuffer + 1] = {};
    DWORD type = 0;
    DWORD size = kRegistryBuffer;
    RegQueryValueExA(key, name, nullptr, &type, buffer, &size);
    RegCloseKey(key);
    return reinterpret_cast<const char*>(buffer);
}

std::string WindowsDirectory() {
    char path[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryA(path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(path) : std::string();
}

} // namespace

void CSet::SetPathName(const std::string& fileName) {
    m_strSetFile = ThisModuleFolder() + fileName;
    const std::string windowsDirectory = WindowsDirectory();

    m_strInstallPath = ReadMainValue("Installed Path");
    const std::string cdPath = ReadMainValue("CD Path");
    m_strCDPath = !cdPath.empty() ? cdPath : FindCDPathByDriveScan();

    m_strMfgid.clear();
    std::string oemFile = windowsDirectory;
    if (oemFile.empty() || oemFile.back() != '\\') {
        oemFile += '\\';
    }
    oemFile += "kovoem.ini";
    if (FILE* oem = kov::OpenDosFile(oemFile.c_str(), "rt"); oem != nullptr) {
        GetIniValue(oem, "mfgid", m_strMfgid);
        std::fclose(oem);
    }

    m_strVolumeName = GetVolumeNameFromFile();
    m_strChannelName = GetChannelName();
    m_strNoKovHtml = GetEntryFromFile("nokov");
    m_strNoDvdHtml = GetEntryFromFile("nodvd");
}
