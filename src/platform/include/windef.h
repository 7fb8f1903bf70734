// Base types of the Windows interfaces the system is written against, with their Windows sizes.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using BOOL = int;
using CHAR = char;
using WCHAR = char16_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using HRESULT = std::int32_t;
using ULONG_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;
using PLONG = LONG*;

#ifndef TRUE
// BOOL is a plain int, and a call such as PtInRect promises only a nonzero value, so test a result
// against FALSE or directly, not with == TRUE.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Counts characters including the terminating NUL, so a buffer of this size holds a path of at
// most 259.
constexpr DWORD MAX_PATH = 260;

// Distinct opaque handle types, as on Windows, so that a window can't be passed as a key.
#define KOV_DECLARE_HANDLE(name)                                                                   \
    struct name##__ {                                                                              \
        int unused;                                                                                \
    };                                                                                             \
    using name = name##__*

using HANDLE = void*;
// Each use makes its own struct, so the compiler rejects one handle type for another. The pointers
// are opaque and must not be dereferenced: the predefined HKEY values, for example, are plain
// integers cast to the type.
KOV_DECLARE_HANDLE(HWND);
KOV_DECLARE_HANDLE(HDC);
KOV_DECLARE_HANDLE(HKEY);
KOV_DECLARE_HANDLE(HINSTANCE);
KOV_DECLARE_HANDLE(HFONT);
KOV_DECLARE_HANDLE(HBRUSH);
KOV_DECLARE_HANDLE(HMENU);
using HMODULE = HINSTANCE;
using HGDIOBJ = void*;

// All bits set, not null, so a null test does not catch a failed CreateFileA.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

// Right and bottom lie just outside the area: left 10 and right 30 cover columns 10 to 29, a width
// of right - left = 20.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct POINT {
    LONG x;
    LONG y;
};
using LPPOINT = POINT*;

struct SIZE {
    LONG cx;
    LONG cy;
};

// System error codes used across the platform layer.
constexpr LONG ERROR_SUCCESS = 0;
// The registry calls return these codes directly as LONG, while GetLastError gives a DWORD. They
// are positive, so SUCCEEDED would take ERROR_ACCESS_DENIED (5) for a success.
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_PATH_NOT_FOUND = 3;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_DATA = 13;
constexpr LONG ERROR_NOT_READY = 21;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_BADDB = 1009;
constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;
constexpr LONG ERROR_KEY_DELETED = 1018;

constexpr HRESULT S_OK = 0;
// Also a success: SUCCEEDED accepts it, but a comparison with S_OK does not.
constexpr HRESULT S_FALSE = 1;
// The literal does not fit a signed 32-bit integer; the cast makes it -2147467263, and that sign
// is what FAILED tests.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
// Wraps a system error code in its low word: 0x57 is 87, ERROR_INVALID_PARAMETER.
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

inline bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
inline bool FAILED(HRESULT hr) {
    return hr < 0;
}

// The result is unsigned: a packed coordinate of -1 comes out as 65535 unless cast to SHORT.
inline WORD LOWORD(DWORD_PTR v) {
    return static_cast<WORD>(v & 0xFFFF);
}
// Takes bits 16 to 31 even where the argument has 64 bits: 0x00500078 gives 0x50 (80) here and
// 0x78 (120) from LOWORD.
inline WORD HIWORD(DWORD_PTR v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}

// Automation: the locale identifier of dispatch calls, and the results of the text conversions
// and of dispatch calls.
using LCID = DWORD;
using SCODE = LONG;

constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;

constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);

// Results of a module's self-registration exports.
constexpr HRESULT SELFREG_E_TYPELIB = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);
