// Registration of a module's classes and type library in HKEY_CLASSES_ROOT, as the module's
// DllRegisterServer and DllUnregisterServer do it. Type names are string resources of the
// current resource module; paths are the module's DOS path (GetModuleFileNameA).
#pragma once

#include "unknwn.h"
#include "windef.h"

#include <string>

// Flags of a class registration.
constexpr int afxRegDefault = 0;
constexpr int afxRegInsertable = 0x1;         // also writes Insertable
constexpr int afxRegApartmentThreading = 0x2; // ThreadingModel Apartment
constexpr int afxRegFreeThreading = 0x4;      // ThreadingModel Free (Both with apartment)

// A verb of a control, as its class answers it and its registration writes it: the value
// Verb\<number> = "<name>,<menu flags>,<attributes>".
struct AfxControlVerb {
    LONG number;
    std::string name; // menu text, & before the access key
    DWORD menuFlags;
    DWORD attributes;
};
// The one verb of the framework's controls: show the property pages, named by the framework's
// string AFX_IDS_PROPERTIES_VERB, offered on the container's menu.
AfxControlVerb AfxPropertiesVerb();

// Writes CLSID\{clsid} (default: the type name; ProgID; InprocServer32 with the module's path
// and its ThreadingModel; ToolboxBitmap32 "<path>, <bitmap id>"; MiscStatus "0" with
// MiscStatus\1 the status bits in decimal; TypeLib; Version "major.minor"; Control; Insertable
// if asked; Verb\0, AfxPropertiesVerb()) and <ProgID> (default: the type name; CLSID). FALSE
// when the type name string is missing, the module has no path or a key cannot be written; what
// was written is removed again then.
BOOL AfxOleRegisterControlClass(HINSTANCE instance, REFCLSID clsid, LPCSTR progId, UINT idTypeName,
                                UINT idBitmap, int nRegFlags, DWORD dwMiscStatus, REFGUID tlid,
                                WORD wVerMajor, WORD wVerMinor);
// Writes CLSID\{clsid} with the type name and InprocServer32 (ThreadingModel as the flags
// say); no ProgID. FALSE as above.
BOOL AfxOleRegisterPropertyPageClass(HINSTANCE instance, REFCLSID clsid, UINT idTypeName,
                                     int nRegFlags = afxRegDefault);
// Writes CLSID\{clsid} (type name, InprocServer32, ProgID when given) and <ProgID>: a plain
// in-process server class.
BOOL AfxOleRegisterServerClass(HINSTANCE instance, REFCLSID clsid, LPCSTR progId, LPCSTR typeName,
                               int nRegFlags = afxRegDefault);
// Removes CLSID\{clsid} and, when progId is given, <ProgID>, each with everything below it. A
// key that is not there is no failure; FALSE when one cannot be removed.
BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCSTR progId);

// Loads the type library that the module serves (fileName: another file in the module's folder
// instead) and registers it (helpDir null: the library's folder). FALSE when it cannot be
// loaded, is not the library tlid or cannot be registered.
BOOL AfxOleRegisterTypeLib(HINSTANCE instance, REFGUID tlid, LPCSTR fileName = nullptr,
                           LPCSTR helpDir = nullptr);
// Removes the registration of that version of the library; FALSE when it is not registered.
BOOL AfxOleUnregisterTypeLib(REFGUID tlid, WORD wVerMajor = 1, WORD wVerMinor = 0, LCID lcid = 0);
