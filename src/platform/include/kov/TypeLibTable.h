// A module's type library written as a table. The module exports it as its type library
// resource 1, and LoadTypeLib (oleauto.h) serves it through ITypeLib and ITypeInfo:
//
//   const kov::TypeInfoEntry kTypes[] = {
//       {TKIND_DISPATCH, IID__DThing, "_DThing", "Dispatch interface for Thing", TYPEFLAG_FHIDDEN},
//       {TKIND_COCLASS, CLSID_Thing, "Thing", "Thing Control",
//        TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL},
//   };
//   KOV_TYPELIB_RESOURCE = {LIBID_ThingLib, 1, 0, 0x409, LIBFLAG_FCONTROL, "ThingLib",
//                           "Thing module", "thing.hlp", kTypes, std::size(kTypes)};
//
// Texts are 8-bit ASCII; the table must outlive every library made from it (a module's
// constant data does while the module is loaded, which a loaded library sees to).
#pragma once

#include "oleauto.h"

namespace kov {

struct TypeInfoEntry {
    TYPEKIND kind;
    GUID guid;
    const char* name;
    const char* helpString; // null for none
    WORD typeFlags;
};

struct TypeLibTable {
    GUID libid;
    WORD majorVersion;
    WORD minorVersion;
    LCID lcid;
    WORD libFlags;
    const char* name;
    const char* helpString; // null for none
    const char* helpFile;   // a file name without folder, or null
    const TypeInfoEntry* types;
    UINT typeCount;
};

// The library made from a table in memory, with a reference for the caller; module, when not
// null, is a module handle the library frees (FreeLibrary) with its last reference.
// E_INVALIDARG for a null out-pointer.
HRESULT CreateTypeLibFromTable(const TypeLibTable& table, HMODULE module, ITypeLib** pptlib);

} // namespace kov

// The exported name that LoadTypeLib looks up in a module for its resource 1.
#define KOV_TYPELIB_RESOURCE_NAME "KovTypeLibResource1"
// Defines the module's type library resource 1 (exported even from a module built with
// hidden visibility); follow it with "= { ... };".
#define KOV_TYPELIB_RESOURCE                                                                       \
    extern "C" __attribute__((visibility("default"))) const kov::TypeLibTable KovTypeLibResource1
