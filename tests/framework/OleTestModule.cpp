// A small control module written with the framework: its module object, one control with its
// class object, a property page class object, and the four COM entry points and DllMain.
#include "OleTestModuleIds.h"
#include "framework/AfxOleRegistration.h"
#include "framework/CModuleStateScope.h"
#include "framework/COleControl.h"
#include "framework/COleControlModule.h"
#include "framework/COleObjectFactory.h"
#include "framework/COlePropertyPage.h"
#include "kov/TypeLibTable.h"
#include "kov/kovstringtable.h"
#include "oleauto.h"
#include "olectl.h"

#include <cstdlib>
#include <iterator>

// C linkage keeps the plain names by which a loader looks up the entry points; default visibility
// exports them even when the build hides symbols.
#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

IMPLEMENT_MODULE_STATE()

namespace {

constexpr UINT kCtrlTypeNameId = 100;
constexpr UINT kPageTypeNameId = 101;
// Has no entry in kStrings, so a type name asked for by this number cannot be loaded.
constexpr UINT kMissingStringId = 999;

constexpr kov::StringTableEntry kStrings[] = {
    {kCtrlTypeNameId, kOleTestCtrlTypeName},
    {kPageTypeNameId, kOleTestPageTypeName},
};

class OleTestApp : public COleControlModule {
public:
    BOOL InitInstance() override {
        // Being set is what counts, even with an empty value. The check comes before the base's
        // work, so a refusal leaves nothing begun.
        if (std::getenv(kOleTestInitFails) != nullptr) {
            return FALSE;
        }
        const BOOL result = COleControlModule::InitInstance();
        if (result) {
            // Done only after the base succeeded; OleTestControlContainerEnabled reports the
            // outcome to the tests.
            AfxEnableControlContainer();
        }
        return result;
    }
};

OleTestApp theApp;

class OleTestCtrl : public COleControl {
    DECLARE_DYNCREATE(OleTestCtrl)

public:
    OleTestCtrl() { InitializeIIDs(&IID__DOleTest, &IID__DOleTestEvents); }
};

IMPLEMENT_DYNCREATE(OleTestCtrl, COleControl)

class OleTestCtrlFactory : public COleObjectFactory {
public:
    // The class object makes the control through its runtime class, which is why OleTestCtrl is
    // declared with DECLARE_DYNCREATE.
    OleTestCtrlFactory()
        : COleObjectFactory(CLSID_OleTestCtrl, RUNTIME_CLASS(OleTestCtrl), FALSE, kOleTestProgId) {}

    BOOL UpdateRegistry(BOOL bRegister) override {
        if (!bRegister) {
            return AfxOleUnregisterClass(GetClassID(), GetProgID());
        }
        // The type name goes in as a string number, resolved through kStrings. The library version
        // 1, 0 has to match the type library resource below.
        return AfxOleRegisterControlClass(
            AfxGetInstanceHandle(), GetClassID(), GetProgID(), kCtrlTypeNameId, kOleTestBitmapId,
            afxRegApartmentThreading, kOleTestMiscStatus, LIBID_OleTestLib, 1, 0);
    }
};

// Constructing it puts it on the module's list, which is how UpdateRegistryAll reaches it. It
// stands before pageFactory, so the control registers first and stays registered if the page then
// fails.
OleTestCtrlFactory ctrlFactory;

class OleTestPage : public COlePropertyPage {
public:
    OleTestPage() : COlePropertyPage(1199, 1201) {}

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDP_PostProcessing(pDX); }
};

// The page has no runtime class to create it by, so its class object gets this function instead;
// the new object passes to the caller.
CComUnknown* CreatePage() {
    return new OleTestPage;
}

class OleTestPageFactory : public COleObjectFactory {
public:
    OleTestPageFactory() : COleObjectFactory(CLSID_OleTestPage, &CreatePage, FALSE, nullptr) {}

    // The page has no program identifier, so null stands in its place when unregistering.
    BOOL UpdateRegistry(BOOL bRegister) override {
        if (!bRegister) {
            return AfxOleUnregisterClass(GetClassID(), nullptr);
        }
        // The environment is read on each registration, so a test can switch the failure on and
        // off while the module stays loaded.
        const UINT typeName =
            std::getenv(kOleTestPageNameMissing) != nullptr ? kMissingStringId : kPageTypeNameId;
        return AfxOleRegisterPropertyPageClass(AfxGetInstanceHandle(), GetClassID(), typeName);
    }
};

OleTestPageFactory pageFactory;

const kov::TypeInfoEntry kTypes[] = {
    {TKIND_DISPATCH, IID__DOleTest, "_DOleTest", "Dispatch interface for Ole Test Control",
     TYPEFLAG_FHIDDEN},
    {TKIND_DISPATCH, IID__DOleTestEvents, "_DOleTestEvents", "Event interface", 0},
    {TKIND_COCLASS, CLSID_OleTestCtrl, "OleTest", "Ole Test Control",
     TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL},
};

} // namespace

KOV_DEFINE_STRING_TABLE(kStrings)

KOV_TYPELIB_RESOURCE = {LIBID_OleTestLib,
                        1,
                        0,
                        0x409,
                        LIBFLAG_FCONTROL,
                        "OleTestLib",
                        "Ole test module",
                        "oletest.hlp",
                        kTypes,
                        static_cast<UINT>(std::size(kTypes))};

MODULE_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    return AfxDllMain(instance, reason);
}

MODULE_EXPORT HRESULT DllRegisterServer() {
    // Makes this module's state current for the call; otherwise the instance handle and the class
    // object list would be those of the caller's state.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The type library comes first: if it fails, no class is registered, and the two error codes
    // tell which step went wrong.
    if (!AfxOleRegisterTypeLib(AfxGetInstanceHandle(), LIBID_OleTestLib)) {
        return SELFREG_E_TYPELIB;
    }
    return COleObjectFactory::UpdateRegistryAll(TRUE) ? S_OK : SELFREG_E_CLASS;
}

MODULE_EXPORT HRESULT DllUnregisterServer() {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // Failing here returns before the classes are touched, so they stay registered.
    if (!AfxOleUnregisterTypeLib(LIBID_OleTestLib, 1, 0, 0)) {
        return SELFREG_E_TYPELIB;
    }
    return COleObjectFactory::UpdateRegistryAll(FALSE) ? S_OK : SELFREG_E_CLASS;
}

MODULE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxDllGetClassObject(clsid, riid, ppv);
}

MODULE_EXPORT HRESULT DllCanUnloadNow() {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxDllCanUnloadNow();
}

// For the tests: whether InitInstance enabled control hosting in this module's state.
MODULE_EXPORT BOOL OleTestControlContainerEnabled() {
    // The setting is kept per module state, so without the switch the answer would be about the
    // caller's state.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxIsControlContainerEnabled() ? TRUE : FALSE;
}
