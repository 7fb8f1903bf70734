// Kernel services: files, drives, modules, the Windows directory and the version.
#pragma once

#include "platform/windef.h"

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148);

// The NT family, version 10.0, unless a test overrode it (kovplatform.h).
// Fails (FALSE) when the caller's size field is not that of the record.
BOOL GetVersionExA(OSVERSIONINFOA* info);

// The DOS path of a module's file (the main program for null): at most size - 1 characters
// and a NUL; the length copied, or size when the name was cut; 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

// C:\windows, the prefix's drive_c/windows. The length without the NUL, or the size needed
// (with the NUL) when the buffer is too small.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
