// KOVDVD2.OCX: the module object, the two class objects, the module's own strings and type
// library, and the COM entry points. Each entry point runs with the module's state current.
#include "control/CKovdvd2App.h"
#include "control/CKovdvd2CtrlFactory.h"
#include "control/CKovdvd2PropPageFactory.h"
#include "control/Kovdvd2Ids.h"
#include "framework/AfxOleRegistration.h"
#include "framework/CModuleStateScope.h"
#include "kov/TypeLibTable.h"
#include "kov/kovstringtable.h"
#include "oleauto.h"
#include "olectl.h"

#include <iterator>

// C linkage keeps the entry points' names unmangled, so that they can be looked up by name, and
// default visibility exports them even from a module built with hidden symbols.
#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

IMPLEMENT_MODULE_STATE()

namespace {

// Registration looks the type names up by these ids and refuses a class whose name comes back
// empty, so both entries must stay.
constexpr kov::StringTableEntry kStrings[] = {
    {IDS_KOVDVD2, "Kovdvd2 Control"},
    {IDS_KOVDVD2_PPG, "Kovdvd2 Property Page"},
};

// Objects in one source file are constructed in the order written and destroyed in reverse, so the
// application object exists before either factory and outlives both.
CKovdvd2App theApp;
CKovdvd2CtrlFactory ctrlFactory;
CKovdvd2PropPageFactory pageFactory;

// As kovdvd2.idl beside this file describes them, in its order.
const kov::TypeInfoEntry kTypes[] = {
    {TKIND_DISPATCH, IID__DKovdvd2, "_DKovdvd2", "Dispatch interface for Kovdvd2 Control",
     TYPEFLAG_FHIDDEN},
    {TKIND_DISPATCH, IID__DKovdvd2Events, "_DKovdvd2Events", "Event interface for Kovdvd2 Control",
     0},
    {TKIND_COCLASS, CLSID_Kovdvd2, "Kovdvd2", "Kovdvd2 Control",
     TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL},
    {TKIND_DISPATCH, IID_IChannel, "IChannel", nullptr,
     TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION},
};

} // namespace

KOV_DEFINE_STRING_TABLE(kStrings)

KOV_TYPELIB_RESOURCE = {LIBID_KOVDVD2Lib,
                        1,
                        0,
                        0x409,
                        LIBFLAG_FCONTROL,
                        "KOVDVD2Lib",
                        "kovdvd2 ActiveX Control module",
                        "kovdvd2.hlp",
                        kTypes,
                        static_cast<UINT>(std::size(kTypes))};

MODULE_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    return AfxDllMain(instance, reason);
}

MODULE_EXPORT HRESULT DllRegisterServer() {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The type library goes first: when it fails, no class is written, and the two error codes
    // tell the caller which step failed.
    if (!AfxOleRegisterTypeLib(AfxGetInstanceHandle(), LIBID_KOVDVD2Lib)) {
        return SELFREG_E_TYPELIB;
    }
    return COleObjectFactory::UpdateRegistryAll(TRUE) ? S_OK : SELFREG_E_CLASS;
}

MODULE_EXPORT HRESULT DllUnregisterServer() {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // Version 1.0 must agree with the numbers in the type library resource above.
    if (!AfxOleUnregisterTypeLib(LIBID_KOVDVD2Lib, 1, 0, 0)) {
        return SELFREG_E_TYPELIB;
    }
    return COleObjectFactory::UpdateRegistryAll(FALSE) ? S_OK : SELFREG_E_CLASS;
}

MODULE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxDllGetClassObject(clsid, riid, ppv);
}

MODULE_EXPORT HRESULT DllCanUnloadNow() {
    // COM may unload the module on S_OK, so the answer has to come from this module's state and
    // not from that of whichever module called.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxDllCanUnloadNow();
}
