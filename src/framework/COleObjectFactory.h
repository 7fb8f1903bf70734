// A class object: makes the objects of one class for the module it lives in. It is a static
// object of the module, living from load to unload, so its reference count never deletes it.
// Construction adds it to its module's list, which AfxDllGetClassObject searches and
// UpdateRegistryAll walks.
#pragma once

#include "framework/CCmdTarget.h"
#include "framework/CComUnknown.h"
#include "framework/CModuleState.h"
#include "framework/CRuntimeClass.h"
#include "unknwn.h"

#include <atomic>
#include <string>

class COleObjectFactory : public CCmdTarget, public IClassFactory {
    DECLARE_DYNAMIC(COleObjectFactory)

public:
    // A new object of the class with no reference taken, or null when none can be made.
    using Creator = CComUnknown* (*)();

    // runtimeClass must create an object derived from CComUnknown. Added to the list of the
    // module the constructing code is built into.
    COleObjectFactory(REFCLSID clsid, const CRuntimeClass* runtimeClass, BOOL multiInstance,
                      LPCSTR progId)
        : COleObjectFactory(AfxGetStaticModuleState(), clsid, runtimeClass, nullptr, multiInstance,
                            progId) {}
    COleObjectFactory(REFCLSID clsid, Creator creator, BOOL multiInstance, LPCSTR progId)
        : COleObjectFactory(AfxGetStaticModuleState(), clsid, nullptr, creator, multiInstance,
                            progId) {}
    COleObjectFactory(CModuleState* module, REFCLSID clsid, const CRuntimeClass* runtimeClass,
                      Creator creator, BOOL multiInstance, LPCSTR progId);
    // Leaves the module's list.
    ~COleObjectFactory() override;

    REFCLSID GetClassID() const { return m_clsid; }
    // Null when the class has no ProgID.
    LPCSTR GetProgID() const { return m_progId.empty() ? nullptr : m_progId.c_str(); }
    BOOL IsMultiInstance() const { return m_bMultiInstance; }

    // The string resource of the class's user type name; the base: 0, none.
    virtual UINT GetUserTypeNameID() const { return 0; }
    // That string from the current resource module of the class object's module (empty when
    // it has none), or the ProgID for a class without one.
    std::string GetUserTypeName() const;

    // Writes (TRUE) or removes (FALSE) the class's registration. The base registers an
    // in-process server under its user type name; controls and pages override it.
    virtual BOOL UpdateRegistry(BOOL bRegister);
    // UpdateRegistry on each class object of the current module, in order; stops at the first
    // one that fails and returns FALSE then.
    static BOOL UpdateRegistryAll(BOOL bRegister);

    // IClassFactory. The object is made with this factory's module state current.
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
    // Locks count in the module as live objects do.
    HRESULT LockServer(BOOL fLock) override;

protected:
    // The module the class object belongs to, whose file the registration names.
    HINSTANCE GetModuleInstance() const { return m_module->m_hCurrentInstanceHandle; }
    // A new object of the class, without a reference; null when none can be made.
    virtual CComUnknown* OnCreateObject();

private:
    CModuleState* m_module;
    CLSID m_clsid;
    const CRuntimeClass* m_runtimeClass;
    Creator m_creator;
    BOOL m_bMultiInstance;
    std::string m_progId;
    std::atomic<ULONG> m_refs{0};
};

// The class object of clsid among the current module's, queried for riid:
// CLASS_E_CLASSNOTAVAILABLE when the module has none.
HRESULT AfxDllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
// S_OK when no object of the current module lives and no lock is held, else S_FALSE.
HRESULT AfxDllCanUnloadNow();
