/*
 * Answers GetVersionExA with version 10.0 on the NT platform unless an override is set. One mutex
 * guards the override, and readers take a copy of it, so platform, major and minor always belong
 * together.
 */
#include "kov/kovplatform.h"
#include "winbase.h"

#include <cstring>
#include <mutex>
#include <optional>

namespace {

struct ReportedVersion {
    DWORD platformId;
    DWORD major;
    DWORD minor;
};

std::mutex versionMutex;
std::optional<ReportedVersion> versionOverride;

ReportedVersion CurrentVersion() {
    std::lock_guard lock(versionMutex);
    return versionOverride.value_or(ReportedVersion{VER_PLATFORM_WIN32_NT, 10, 0});
}

} // namespace

namespace kov {

void OverrideReportedVersion(DWORD platformId, DWORD major, DWORD minor) {
    std::lock_guard lock(versionMutex);
    versionOverride = ReportedVersion{platformId, major, minor};
}

void ClearReportedVersionOverride() {
    std::lock_guard lock(versionMutex);
    versionOverride.reset();
}

} // namespace kov

BOOL GetVersionExA(OSVERSIONINFOA* info) {
    // The size must match exactly; otherwise the structure is left untouched.
    if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        return FALSE;
    }
    const ReportedVersion v = CurrentVersion();
    info->dwMajorVersion = v.major;
    info->dwMinorVersion = v.minor;
    // An override carries no build number, so it follows from the platform alone: 19045 for NT,
    // whatever the major version, else 0.
    info->dwBuildNumber = v.platformId == VER_PLATFORM_WIN32_NT ? 19045 : 0;
    info->dwPlatformId = v.platformId;
    std::memset(info->szCSDVersion, 0, sizeof(info->szCSDVersion));
    return TRUE;
}
