// Kernel services: files, drives, modules, the Windows directory and the version.
#pragma once

#include "windef.h"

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

// Thread-local error code of the last failing call, as on Windows.
DWORD GetLastError();
void SetLastError(DWORD error);

// Error codes of the drive and file calls besides those of windef.h.
constexpr LONG ERROR_INVALID_FUNCTION = 1;
constexpr LONG ERROR_BAD_LENGTH = 24;
constexpr LONG ERROR_READ_FAULT = 30;
constexpr LONG ERROR_DIR_NOT_ROOT = 144;

// Drives. GetLogicalDrives: bit 0 for A:, bit 1 for B:, ...
constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

DWORD GetLogicalDrives();
// The type of the drive of a root ("e:\", "e:") or of any path on it ("e:\sub"); the current
// drive for null. DRIVE_NO_ROOT_DIR for a drive that does not exist.
UINT GetDriveTypeA(LPCSTR rootPathName);

// File system flags of GetVolumeInformationA.
constexpr DWORD FILE_CASE_SENSITIVE_SEARCH = 0x00000001;
constexpr DWORD FILE_CASE_PRESERVED_NAMES = 0x00000002;
constexpr DWORD FILE_UNICODE_ON_DISK = 0x00000004;
constexpr DWORD FILE_READ_ONLY_VOLUME = 0x00080000;

// The label, serial number, longest name, flags and file system name of the volume in a drive
// ("e:\" or "e:"; the current drive for null). Any out-pointer may be null. FALSE when the drive
// does not exist or holds no readable medium (ERROR_PATH_NOT_FOUND, ERROR_NOT_READY), when the
// root is no drive root (ERROR_DIR_NOT_ROOT) or a text does not fit its buffer (ERROR_BAD_LENGTH).
BOOL GetVolumeInformationA(LPCSTR rootPathName, LPSTR volumeNameBuffer, DWORD volumeNameSize,
                           LPDWORD volumeSerialNumber, LPDWORD maximumComponentLength,
                           LPDWORD fileSystemFlags, LPSTR fileSystemNameBuffer,
                           DWORD fileSystemNameSize);

// Files, for reading. Relative paths count from the current directory of their drive.
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD FILE_SHARE_DELETE = 0x00000004;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

// Only reading is offered: GENERIC_READ with OPEN_EXISTING (else ERROR_INVALID_PARAMETER).
// A name without a drive or a root counts from the current drive and directory. A directory
// opens only with FILE_FLAG_BACKUP_SEMANTICS (else ERROR_ACCESS_DENIED) and then cannot be
// read; what is neither a file nor a directory (a FIFO, a device) never opens, and never waits
// (ERROR_ACCESS_DENIED). INVALID_HANDLE_VALUE on failure, with ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED or ERROR_NOT_READY.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
// Reads up to the count asked for; at the end of the file TRUE with 0 bytes read. The count
// read must be asked for; no overlapped reading (both ERROR_INVALID_PARAMETER).
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD numberOfBytesToRead, LPDWORD numberOfBytesRead,
              LPOVERLAPPED overlapped);
// FALSE with ERROR_INVALID_HANDLE for a handle that is not open.
BOOL CloseHandle(HANDLE object);

// Profile (INI) files with the Windows rules (platform/files/IniFile.h). A file name without a
// folder lies in the Windows directory; one with a folder or a drive counts from the current
// drive and directory. A file that is not a regular file, or is longer than
// IniFile::kMaxFileBytes (4 MB), reads as missing. Copies at most size - 1 characters and a NUL and
// returns the count copied; the default (null as "", trailing blanks dropped) when the file,
// section or key is missing. A null key lists the section's keys, a null section the sections:
// names each ended by a NUL, the list by another; when the list does not fit, size - 2.
DWORD GetPrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR defaultValue,
                               LPSTR returnedString, DWORD size, LPCSTR fileName);

// ---- Modules: loading libraries and finding their exports ----

// Error codes of the module calls.
constexpr LONG ERROR_MOD_NOT_FOUND = 126;
constexpr LONG ERROR_PROC_NOT_FOUND = 127;
constexpr LONG ERROR_BAD_EXE_FORMAT = 193;
constexpr LONG ERROR_DLL_INIT_FAILED = 1114;

// Reasons of a module's DllMain. A module is told of process attach and detach only: there
// are no thread notifications here.
constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

// A generic function pointer, cast to the export's own type by the caller (the compilers take
// that cast from void (*)() without a warning, unlike from Windows' INT_PTR (*)()).
using FARPROC = void (*)();

// Loads a shared library by its DOS path, found as the runtime library's fopen finds a file
// (a name without a folder counts from the current directory: there is no search path). A
// last component without an extension gets ".dll"; a trailing "." means "no extension". The
// module's base address is its handle: GetModuleFileNameA takes it, and loading the same file
// again (by any name) gives the same handle and counts it once more. On the first load an
// exported `BOOL DllMain(HINSTANCE, DWORD reason, LPVOID reserved)` of the library itself
// (not of a library it needs) is called with DLL_PROCESS_ATTACH; if it returns FALSE (or throws)
// it is called with DLL_PROCESS_DETACH, the library is unloaded and the load fails. DllMain runs
// under the loader's lock, which the module calls of the same thread take again freely.
// Null on failure: ERROR_INVALID_PARAMETER (null name), ERROR_MOD_NOT_FOUND (no such file, or
// a name on no drive), ERROR_ACCESS_DENIED (a folder, FIFO or device: never opened),
// ERROR_BAD_EXE_FORMAT (a file the dynamic loader refuses, also for a library it needs that
// is missing), ERROR_DLL_INIT_FAILED.
HMODULE LoadLibraryA(LPCSTR fileName);
// Counts a load off; the last one calls DllMain with DLL_PROCESS_DETACH and unloads the
// library. FALSE with ERROR_MOD_NOT_FOUND for a handle that LoadLibraryA did not give out or
// whose loads are all freed.
BOOL FreeLibrary(HMODULE module);
// An exported function or object of the module itself (a library the module needs is not
// searched), for any module in the process. The name is the dynamic symbol's: a module written
// in C++ exports its entry points with extern "C". Null with ERROR_PROC_NOT_FOUND when it has none
// of that name (also for an ordinal: ELF has none), ERROR_MOD_NOT_FOUND for a handle that
// names no module.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// Only the program itself (null): other modules are not looked up by name here, null with
// ERROR_MOD_NOT_FOUND.
HMODULE GetModuleHandleA(LPCSTR moduleName);
