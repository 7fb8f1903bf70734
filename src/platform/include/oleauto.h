// Automation strings and variants.
#pragma once

#include "oaidl.h"

// A new automation string with the text up to its first zero unit; null for null or when
// memory runs out.
BSTR SysAllocString(const OLECHAR* psz);
// A new automation string of len units copied from pch, zeros included; with a null pch the
// units are zero. Null when memory runs out or the length cannot be stored.
BSTR SysAllocStringLen(const OLECHAR* pch, UINT len);
// Frees a string made by the calls above; null is allowed.
void SysFreeString(BSTR bstr);
// The length in units as stored before the text (zeros included); 0 for null.
UINT SysStringLen(BSTR bstr);

// Makes the variant VT_EMPTY without freeing anything; null is ignored.
void VariantInit(VARIANTARG* pvarg);
// Frees what the variant owns and makes it VT_EMPTY. E_INVALIDARG for null; DISP_E_BADVARTYPE,
// leaving it as it is, for a kind that is not one of the VT_ kinds of wtypes.h.
HRESULT VariantClear(VARIANTARG* pvarg);

// Type libraries. There is no type library file format here: a module describes its library
// as a table (kov/TypeLibTable.h) that the calls below serve through ITypeLib and ITypeInfo.
// Those two interfaces carry only the members that registration and the framework use, so their
// slots are not laid out as a full type library implementation's would be.

constexpr HRESULT TYPE_E_REGISTRYACCESS = static_cast<HRESULT>(0x8002801Cu);
constexpr HRESULT TYPE_E_LIBNOTREGISTERED = static_cast<HRESULT>(0x8002801Du);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = static_cast<HRESULT>(0x8002802Bu);
constexpr HRESULT TYPE_E_CANTLOADLIBRARY = static_cast<HRESULT>(0x80029C4Au);

enum TYPEKIND {
    TKIND_ENUM = 0,
    TKIND_RECORD = 1,
    TKIND_MODULE = 2,
    TKIND_INTERFACE = 3,
    TKIND_DISPATCH = 4,
    TKIND_COCLASS = 5,
    TKIND_ALIAS = 6,
    TKIND_UNION = 7,
};

enum SYSKIND {
    SYS_WIN16 = 0,
    SYS_WIN32 = 1,
    SYS_MAC = 2,
    SYS_WIN64 = 3,
};

// Flags of a library (wLibFlags) and of a type description (wTypeFlags).
constexpr WORD LIBFLAG_FRESTRICTED = 0x1;
constexpr WORD LIBFLAG_FCONTROL = 0x2;
constexpr WORD LIBFLAG_FHIDDEN = 0x4;
constexpr WORD TYPEFLAG_FCANCREATE = 0x2;
constexpr WORD TYPEFLAG_FHIDDEN = 0x10;
constexpr WORD TYPEFLAG_FCONTROL = 0x20;
constexpr WORD TYPEFLAG_FDUAL = 0x40;
constexpr WORD TYPEFLAG_FNONEXTENSIBLE = 0x80;
constexpr WORD TYPEFLAG_FOLEAUTOMATION = 0x100;

using MEMBERID = DISPID;
// The member identifier that stands for the library or type description itself.
constexpr MEMBERID MEMBERID_NIL = -1;

struct TLIBATTR {
    GUID guid;
    LCID lcid;
    SYSKIND syskind;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    WORD wLibFlags;
};

// What a type description tells of itself; members are not described here, so the counts of
// functions, variables and implemented interfaces are 0.
struct TYPEATTR {
    GUID guid;
    LCID lcid;
    TYPEKIND typekind;
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    WORD wTypeFlags;
};

struct ITypeLib;

struct ITypeInfo : IUnknown {
    // An attribute record that the caller hands back with ReleaseTypeAttr.
    virtual HRESULT GetTypeAttr(TYPEATTR** ppTypeAttr) = 0;
    // Name and help of the description (memid MEMBERID_NIL); each out-pointer may be null, the
    // strings belong to the caller. TYPE_E_ELEMENTNOTFOUND for any other memid.
    virtual HRESULT GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString,
                                     DWORD* pdwHelpContext, BSTR* pBstrHelpFile) = 0;
    virtual HRESULT GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) = 0;
    virtual void ReleaseTypeAttr(TYPEATTR* pTypeAttr) = 0;
};

struct ITypeLib : IUnknown {
    virtual UINT GetTypeInfoCount() = 0;
    // TYPE_E_ELEMENTNOTFOUND past the last description.
    virtual HRESULT GetTypeInfo(UINT index, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT GetTypeInfoType(UINT index, TYPEKIND* pTKind) = 0;
    virtual HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTInfo) = 0;
    // An attribute record that the caller hands back with ReleaseTLibAttr.
    virtual HRESULT GetLibAttr(TLIBATTR** ppTLibAttr) = 0;
    // index -1 is the library itself, else the index-th description; out-pointers as for
    // ITypeInfo::GetDocumentation.
    virtual HRESULT GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString,
                                     DWORD* pdwHelpContext, BSTR* pBstrHelpFile) = 0;
    virtual void ReleaseTLibAttr(TLIBATTR* pTLibAttr) = 0;
};

// {00020401-0000-0000-C000-000000000046}
inline constexpr IID IID_ITypeInfo = {
    0x00020401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00020402-0000-0000-C000-000000000046}
inline constexpr IID IID_ITypeLib = {
    0x00020402, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The type library that the module at a DOS path serves as its resource 1; the module stays
// loaded while the library lives. TYPE_E_CANTLOADLIBRARY for a file that is no loadable module
// or serves no library.
HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib);
// The library registered under HKEY_CLASSES_ROOT\TypeLib\{libid}\<major>.<minor>\<lcid>
// (falling back to locale 0), loaded as LoadTypeLib does. TYPE_E_LIBNOTREGISTERED when that
// version is not registered.
HRESULT LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid, ITypeLib** pptlib);
// Writes the library under HKEY_CLASSES_ROOT\TypeLib\{libid}\<major>.<minor> (its help string or
// name, FLAGS, HELPDIR, <lcid>\linux = szFullPath) and each dispatch, dual or automation
// interface under HKEY_CLASSES_ROOT\Interface\{iid} with its name and library. helpDir null means
// the folder of szFullPath. TYPE_E_REGISTRYACCESS when a key cannot be written.
HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir);
// Removes what RegisterTypeLib wrote for that version: the version's key (the library's key too
// when no other version remains) and the interfaces registered as belonging to it. lcid and
// syskind are accepted as given: a version is registered for one locale here.
// TYPE_E_REGISTRYACCESS when that version is not registered.
HRESULT UnRegTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND syskind);
