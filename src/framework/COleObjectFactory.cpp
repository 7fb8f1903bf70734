/*
 * Lists a module's class objects, finds them by CLSID and makes objects through them. Constructors
 * add to m_factories in the module state; AfxDllGetClassObject searches that list, and the caller
 * then uses CreateInstance, which gets the object from OnCreateObject and looks up the requested
 * interface. GetUserTypeName and CreateInstance switch to the factory's own module state, while
 * the Afx functions work on whichever state is current. m_nObjectCount in that state decides the
 * answer of AfxDllCanUnloadNow.
 */
#include "framework/COleObjectFactory.h"

#include "combaseapi.h"
#include "framework/AfxLoadString.h"
#include "framework/AfxOleRegistration.h"
#include "framework/CModuleStateScope.h"

#include <algorithm>
#include <new>

IMPLEMENT_DYNAMIC(COleObjectFactory, CCmdTarget)

COleObjectFactory::COleObjectFactory(CModuleState* module, REFCLSID clsid,
                                     const CRuntimeClass* runtimeClass, Creator creator,
                                     BOOL multiInstance, LPCSTR progId)
    : m_module(module), m_clsid(clsid), m_runtimeClass(runtimeClass), m_creator(creator),
      m_bMultiInstance(multiInstance), m_progId(progId != nullptr ? progId : "") {
    // The list holds plain pointers and the destructor goes back to it, so the module state must
    // outlive the factory.
    m_module->m_factories.push_back(this);
}

COleObjectFactory::~COleObjectFactory() {
    auto& list = m_module->m_factories;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

std::string COleObjectFactory::GetUserTypeName() const {
    if (GetUserTypeNameID() == 0) {
        return m_progId;
    }
    // The resources of the class object's own module, whoever asks.
    AFX_MANAGE_STATE(m_module);
    return AfxLoadString(GetUserTypeNameID());
}

BOOL COleObjectFactory::UpdateRegistry(BOOL bRegister) {
    if (!bRegister) {
        return AfxOleUnregisterClass(m_clsid, GetProgID());
    }
    // Kept in a local so that the pointer from c_str() stays valid during the registration call.
    const std::string typeName = GetUserTypeName();
    return AfxOleRegisterServerClass(GetModuleInstance(), m_clsid, GetProgID(), typeName.c_str(),
                                     afxRegApartmentThreading);
}

BOOL COleObjectFactory::UpdateRegistryAll(BOOL bRegister) {
    // A copy: a class object's registration may not change the list it is walked from.
    const std::vector<COleObjectFactory*> factories = AfxGetModuleState()->m_factories;
    for (COleObjectFactory* factory : factories) {
        // Classes handled before a failure keep their new registration state; nothing is rolled
        // back.
        if (!factory->UpdateRegistry(bRegister)) {
            return FALSE;
        }
    }
    return TRUE;
}

HRESULT COleObjectFactory::QueryInterface(REFIID riid, void** ppvObject) {
    if (ppvObject == nullptr) {
        return E_POINTER;
    }
    *ppvObject = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) {
        return E_NOINTERFACE;
    }
    // The reference belongs to the caller. One pointer serves both interfaces, as IClassFactory
    // derives from IUnknown.
    AddRef();
    *ppvObject = static_cast<IClassFactory*>(this);
    return S_OK;
}

ULONG COleObjectFactory::AddRef() {
    // fetch_add returns the count before the addition: the first call reads 0 and returns 1.
    return m_refs.fetch_add(1) + 1;
}

ULONG COleObjectFactory::Release() {
    // Never deletes: the module owns its class objects.
    return m_refs.fetch_sub(1) - 1;
}

CComUnknown* COleObjectFactory::OnCreateObject() {
    // A creator function takes precedence over the run-time class; each public constructor
    // supplies just one of the two.
    if (m_creator != nullptr) {
        return m_creator();
    }
    if (m_runtimeClass == nullptr) {
        return nullptr;
    }
    CObject* object = m_runtimeClass->CreateObject();
    // A cast from the CObject base across to the CComUnknown base, which is why it needs
    // dynamic_cast. A null object gives null here and makes the delete below do nothing.
    auto* unknown = dynamic_cast<CComUnknown*>(object);
    if (unknown == nullptr) {
        delete object; // a class without a COM identity cannot be handed out
    }
    return unknown;
}

HRESULT COleObjectFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) {
    if (ppvObject == nullptr) {
        return E_POINTER;
    }
    *ppvObject = nullptr;
    // Aggregation hands the outer object the inner IUnknown only.
    if (pUnkOuter != nullptr && !IsEqualIID(riid, IID_IUnknown)) {
        return CLASS_E_NOAGGREGATION;
    }
    // Made current before the object is constructed, so its constructor already sees this module's
    // state.
    AFX_MANAGE_STATE(m_module);
    CComUnknown* object = nullptr;
    try {
        object = OnCreateObject();
    } catch (const std::bad_alloc&) {
        // Turned into a result because a C++ exception must not cross a COM call.
        return E_OUTOFMEMORY;
    }
    // Also reached when the class cannot be created dynamically, so this result does not always
    // mean that memory ran out.
    if (object == nullptr) {
        return E_OUTOFMEMORY;
    }
    if (!object->SetOuterUnknown(pUnkOuter)) {
        // The new object has no reference yet; taking one and dropping it brings the count from 1
        // back to 0, which frees the object.
        object->InternalAddRef();
        object->InternalRelease();
        return CLASS_E_NOAGGREGATION;
    }
    // Held by the inner IUnknown while the interface asked for is looked up, so a failed lookup
    // frees the object.
    object->InternalAddRef();
    const HRESULT result = object->InternalQueryInterface(riid, ppvObject);
    object->InternalRelease();
    return result;
}

HRESULT COleObjectFactory::LockServer(BOOL fLock) {
    if (fLock) {
        // Each TRUE needs a matching FALSE: a lock left over keeps the count above zero and the
        // module loaded.
        ++m_module->m_nObjectCount;
    } else {
        --m_module->m_nObjectCount;
    }
    return S_OK;
}

HRESULT AfxDllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    // With duplicate CLSIDs the factory listed first answers.
    for (COleObjectFactory* factory : AfxGetModuleState()->m_factories) {
        if (IsEqualCLSID(factory->GetClassID(), clsid)) {
            return factory->QueryInterface(riid, ppv);
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT AfxDllCanUnloadNow() {
    // References to a class object are not counted here, so a client that keeps only a factory
    // must hold the module with LockServer.
    return AfxGetModuleState()->m_nObjectCount == 0 ? S_OK : S_FALSE;
}
