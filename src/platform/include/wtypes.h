// Automation base types: wide characters, automation strings and variant type codes.
#pragma once

#include "windef.h"

// Automation text is UTF-16, one char16_t per unit, whatever the size of wchar_t here.
using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;

// An automation string: it points at the first unit; the 32-bit byte count of the text lies
// just before it and a zero unit just after it, so the text may hold zeros of its own. A null
// BSTR is the empty string. Made and freed only by the Sys*String calls (oleauto.h).
using BSTR = OLECHAR*;

using VARIANT_BOOL = SHORT;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// The kinds of value a VARIANT can hold here.
using VARTYPE = USHORT;
enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_BOOL = 11,
    VT_UNKNOWN = 13,
};
