// Conversions between 8-bit text in a code page and UTF-16 text.
#pragma once

#include "wtypes.h"

using LPBOOL = BOOL*;

// The system code page, which is Windows-1252 here; 1252 may also be named itself.
constexpr UINT CP_ACP = 0;

// 8-bit text to UTF-16: every byte becomes one unit (the five bytes the code page leaves
// undefined become the C1 control of the same value), so the flags change nothing and are not
// looked at. cbMultiByte -1: the text ends at its NUL, which is converted too. With cchWideChar
// 0 the units needed are returned and nothing is written. The units written, or 0 with
// ERROR_INVALID_PARAMETER (another code page, null text, a length of 0 or below -1, a negative
// size, a null buffer with a size) or ERROR_INSUFFICIENT_BUFFER (then nothing is written).
//
// An automation string from 8-bit text, as the framework's dispatch driver makes it:
//   int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);   // units with the NUL
//   BSTR bstr = SysAllocStringLen(nullptr, n - 1);
//   MultiByteToWideChar(CP_ACP, 0, text, -1, bstr, n);
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);

// UTF-16 text to 8-bit text: one byte per character (a surrogate pair is one character); a
// character the code page lacks, and a broken surrogate, becomes '?', and *lpUsedDefaultChar
// (if given) says whether that happened. Only the code page's own '?' is offered: a
// lpDefaultChar other than null fails. The lengths, the result and the errors as for
// MultiByteToWideChar.
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar);

// ---- Locale information ----

using LCTYPE = DWORD;

constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x800;
constexpr LCID LOCALE_USER_DEFAULT = 0x400;
constexpr LCTYPE LOCALE_SABBREVLANGNAME = 3;
constexpr LONG ERROR_INVALID_FLAGS = 1004;

// One fact of the system or user default locale, both taken from the process's locale settings
// (LC_ALL, else LC_MESSAGES, else LANG; unset, empty, "C" and "POSIX" are English (United
// States)). Only LOCALE_SABBREVLANGNAME is offered: the three-letter abbreviation of the
// language, "DEU" for de_DE.UTF-8; a language missing from the platform's list gives its two
// letters in upper case and the first letter of its territory ("X" without one). The characters
// written with the terminator, or with cchData 0 the characters needed and nothing written; 0 with
// ERROR_INVALID_PARAMETER (another locale, a null buffer with a size, a negative size),
// ERROR_INVALID_FLAGS (another type) or ERROR_INSUFFICIENT_BUFFER (then nothing is written).
int GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData);
