// The registry: keys and values of the prefix's registry file, with the Windows calls' meaning.
#pragma once

#include "windef.h"

using REGSAM = DWORD;
using PHKEY = HKEY*;

// The predefined keys. HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\Software\Classes, as for a
// machine-wide registration.
inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(ULONG_PTR{0x80000000u});
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(ULONG_PTR{0x80000001u});
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(ULONG_PTR{0x80000002u});
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(ULONG_PTR{0x80000003u});
inline const HKEY HKEY_CURRENT_CONFIG = reinterpret_cast<HKEY>(ULONG_PTR{0x80000005u});

// Access rights of an opened key.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
// The standard right that RegDeleteTreeA needs on a key whose own contents it deletes.
constexpr REGSAM DELETE = 0x10000;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens an existing key below `key` (subKey null or "" opens `key` again as a new handle).
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);

// Reads a value (name null or "" is the key's default value). With data null, *cbData gets the
// size. A value larger than *cbData gives ERROR_MORE_DATA and the size, the buffer untouched.
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD cbData);

LONG RegCloseKey(HKEY key);

// Opens a key, creating it and any missing parents; *disposition says which happened.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR cls, DWORD options,
                     REGSAM access, void* security, PHKEY result, LPDWORD disposition);

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD cbData);

LONG RegDeleteValueA(HKEY key, LPCSTR name);

// Deletes subKey with everything below it; with subKey null, the values and subkeys of `key`.
LONG RegDeleteTreeA(HKEY key, LPCSTR subKey);

// The index-th subkey name of `key` (in the case it was created with), ERROR_NO_MORE_ITEMS past
// the last. *cchName is the buffer's size in characters on entry and the name's length on exit.
// Classes and last-write times are not kept: cls gets "", *lastWriteTime (a FILETIME) zero.
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD cchName, LPDWORD reserved, LPSTR cls,
                   LPDWORD cchClass, void* lastWriteTime);

// The index-th value of `key`, in the order the values were set.
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD cchName, LPDWORD reserved,
                   LPDWORD type, LPBYTE data, LPDWORD cbData);
