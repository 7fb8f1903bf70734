/*
 * Keeps one reference count behind two faces. The External functions go to the controlling
 * unknown; with no outer object that is m_inner, which leads back to the Internal functions and
 * m_refs.
 */
#include "framework/CComUnknown.h"

CComUnknown::CComUnknown() : m_module(AfxGetModuleState()) {
    ++m_module->m_nObjectCount;
}

CComUnknown::~CComUnknown() {
    --m_module->m_nObjectCount;
}

bool CComUnknown::SetOuterUnknown(IUnknown* outer) {
    if (outer != nullptr && !CanBeAggregated()) {
        return false;
    }
    m_outer = outer;
    return true;
}

void* CComUnknown::FindInterface(REFIID /*riid*/) {
    return nullptr;
}

HRESULT CComUnknown::ExternalQueryInterface(REFIID riid, void** ppvObject) {
    return GetControllingUnknown()->QueryInterface(riid, ppvObject);
}

ULONG CComUnknown::ExternalAddRef() {
    return GetControllingUnknown()->AddRef();
}

ULONG CComUnknown::ExternalRelease() {
    return GetControllingUnknown()->Release();
}

HRESULT CComUnknown::InternalQueryInterface(REFIID riid, void** ppvObject) {
    if (ppvObject == nullptr) {
        return E_POINTER;
    }
    *ppvObject = nullptr;
    // The void pointer from FindInterface is used as an IUnknown, so an override must return the
    // address of an interface, not of the whole object.
    auto* found =
        static_cast<IUnknown*>(IsEqualIID(riid, IID_IUnknown) ? &m_inner : FindInterface(riid));
    if (found == nullptr) {
        return E_NOINTERFACE;
    }
    // Through the interface found: the inner IUnknown counts itself, the others count on the
    // controlling unknown, as aggregation asks.
    found->AddRef();
    *ppvObject = found;
    return S_OK;
}

ULONG CComUnknown::InternalAddRef() {
    return m_refs.fetch_add(1) + 1;
}

ULONG CComUnknown::InternalRelease() {
    // fetch_sub returns the count before the call, so 1 gives 0 and deletes. The result is kept in
    // a local because m_refs is gone by the return.
    const ULONG left = m_refs.fetch_sub(1) - 1;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT CComUnknown::InnerUnknown::QueryInterface(REFIID riid, void** ppvObject) {
    return owner->InternalQueryInterface(riid, ppvObject);
}

ULONG CComUnknown::InnerUnknown::AddRef() {
    return owner->InternalAddRef();
}

ULONG CComUnknown::InnerUnknown::Release() {
    return owner->InternalRelease();
}
