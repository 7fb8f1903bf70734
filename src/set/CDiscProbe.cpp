// The platform code and the name comparisons of the disc probe.
#include "set/CDiscProbe.h"

#include "winbase.h"

namespace {

constexpr std::size_t kShortLabelLength = 11;

int PlatformCode(const OSVERSIONINFOA& version) {
    const DWORD major = version.dwMajorVersion;
    const DWORD minor = version.dwMinorVersion;
    if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        // Version 4.10 gives 2 and 4.90 gives 3; the minor number counts only when the major is 4.
        return major < 4 || (major == 4 && minor <= 10) ? 2 : 3;
    }
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        if (major < 4) {
            return 4;
        }
        // NT 4.0 gives 5, and 5.1 gives 6.
        return major == 4 && minor < 10 ? 5 : 6;
    }
    // Neither family: no code, so labels compare whole.
    return 0;
}

} // namespace

CDiscProbe::CDiscProbe() : m_nPlatform(0) {
    OSVERSIONINFOA version = {};
    // GetVersionExA needs the structure's size set beforehand and fails without it; a failure
    // leaves the platform at 0, so labels compare whole.
    version.dwOSVersionInfoSize = sizeof(version);
    if (GetVersionExA(&version)) {
        m_nPlatform = PlatformCode(version);
    }
}

CDiscProbe::~CDiscProbe() = default;

int CDiscProbe::IsSameName(const std::string& a, const std::string& b) {
    return a == b ? 1 : 0;
}

int CDiscProbe::IsSameVolumeName(const std::string& a, const std::string& b) {
    if (m_nPlatform == 2 || m_nPlatform == 4 || m_nPlatform == 5) {
        // Both sides are cut, so "ABCDEFGHIJKLM" matches "ABCDEFGHIJK"; shorter and empty labels
        // pass through substr unchanged.
        return a.substr(0, kShortLabelLength) == b.substr(0, kShortLabelLength) ? 1 : 0;
    }
    return a == b ? 1 : 0;
}
