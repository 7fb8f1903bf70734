// The COM library: task memory, class identifiers as text and ProgIDs, creating objects of
// in-process servers registered under HKEY_CLASSES_ROOT\CLSID.
#pragma once

#include "unknwn.h"
#include "wtypes.h"

#include <cstddef>

using LPCLSID = CLSID*;

// Results of the COM library and of the class registry.
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9u);

// A Win32 error code as an HRESULT of the Win32 facility; 0 stays S_OK.
inline HRESULT HRESULT_FROM_WIN32(unsigned long error) {
    return error == 0 ? S_OK : static_cast<HRESULT>((error & 0x0000FFFFu) | 0x80070000u);
}

// Where an object may be created; only in-process servers exist here.
using CLSCTX = DWORD;
constexpr CLSCTX CLSCTX_INPROC_SERVER = 0x1;
constexpr CLSCTX CLSCTX_INPROC_HANDLER = 0x2;
constexpr CLSCTX CLSCTX_LOCAL_SERVER = 0x4;
constexpr CLSCTX CLSCTX_ALL = 0x17;

// Memory that one module allocates and another frees (strings handed out by the calls below).
// Null for a size of 0 as for no memory; freeing null does nothing.
void* CoTaskMemAlloc(std::size_t cb);
void CoTaskMemFree(void* pv);

// Thin here: the calls count per thread and nothing needs them first. S_OK for the first
// CoInitialize of a thread, S_FALSE after that.
HRESULT CoInitialize(void* pvReserved);
void CoUninitialize();

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case with its terminating zero: 39 units.
// The count written, zero included, or 0 when cchMax is below 39 (nothing written then).
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
// The text above exactly (either case, braces required); CO_E_CLASSSTRING for anything else,
// the result then zero. E_INVALIDARG for a null out-pointer.
HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
// HKEY_CLASSES_ROOT\<ProgID>\CLSID, or through the ProgID's CurVer (one step) for a ProgID
// without a version. CO_E_CLASSSTRING when the ProgID names no class.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
// The default value of HKEY_CLASSES_ROOT\CLSID\{...}\ProgID, allocated with CoTaskMemAlloc
// (the caller frees it with CoTaskMemFree). REGDB_E_CLASSNOTREG when the class has none, the
// result then null.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);

// The class object of an in-process server: the default value of
// HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32 is the DOS path of the module, which is loaded
// (once: it stays in the library's cache) and asked through its DllGetClassObject. Results:
// REGDB_E_CLASSNOTREG (no such class, or none in-process in dwClsContext), the loader's error
// as HRESULT_FROM_WIN32 (ERROR_MOD_NOT_FOUND, ERROR_BAD_EXE_FORMAT, ...), CO_E_ERRORINDLL for a
// module without DllGetClassObject, else the module's own answer.
HRESULT CoGetClassObject(REFCLSID rclsid, CLSCTX dwClsContext, void* pvReserved, REFIID riid,
                         void** ppv);
// CoGetClassObject for IClassFactory, then its CreateInstance, whose result passes through
// (CLASS_E_NOAGGREGATION, E_NOINTERFACE, ...). *ppv is null on every failure.
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, CLSCTX dwClsContext, REFIID riid,
                         void** ppv);
// Unloads every cached server module whose DllCanUnloadNow answers S_OK; a module without that
// export stays loaded.
void CoFreeUnusedLibraries();
