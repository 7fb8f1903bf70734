// The COM face that framework objects made by a class object share: a reference count and an
// interface lookup that support aggregation. Alone, the object is its own controlling unknown;
// aggregated, every interface but the inner IUnknown delegates to the outer object, and only the
// outer object's owner holds the inner IUnknown. Each live object counts in the module that made
// it, which keeps that module loaded (AfxDllCanUnloadNow).
#pragma once

#include "framework/CModuleState.h"
#include "unknwn.h"

#include <atomic>

class CComUnknown {
public:
    CComUnknown(const CComUnknown&) = delete;
    CComUnknown& operator=(const CComUnknown&) = delete;

    // Makes outer the controlling unknown; only before the first reference is taken. False when
    // the class cannot be aggregated.
    bool SetOuterUnknown(IUnknown* outer);

    // The non-delegating IUnknown: its QueryInterface answers IID_IUnknown with itself.
    IUnknown* GetInnerUnknown() { return &m_inner; }
    // The outer object when aggregated, else the inner IUnknown: what every interface delegates
    // its IUnknown calls to.
    IUnknown* GetControllingUnknown() { return m_outer != nullptr ? m_outer : &m_inner; }

    // The calls of the object's interfaces (delegating to the controlling unknown).
    HRESULT ExternalQueryInterface(REFIID riid, void** ppvObject);
    ULONG ExternalAddRef();
    ULONG ExternalRelease();

    // The object's own count and lookup, whatever the controlling unknown.
    HRESULT InternalQueryInterface(REFIID riid, void** ppvObject);
    ULONG InternalAddRef();
    ULONG InternalRelease();

    // The module the object counts in; its state is the one to make current on every call.
    CModuleState* GetObjectModuleState() const { return m_module; }

protected:
    // Counts the object in the module whose state is current (the class object's, while it
    // creates).
    CComUnknown();
    virtual ~CComUnknown();

    // The interface of this object that answers riid, without a reference, or null. Its IUnknown
    // slots must call the External* functions. IUnknown itself is answered here.
    virtual void* FindInterface(REFIID riid);
    virtual bool CanBeAggregated() const { return true; }

private:
    struct InnerUnknown : IUnknown {
        explicit InnerUnknown(CComUnknown* self) : owner(self) {}
        HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
        ULONG AddRef() override;
        ULONG Release() override;
        CComUnknown* owner;
    };

    InnerUnknown m_inner{this};
    IUnknown* m_outer = nullptr;
    std::atomic<ULONG> m_refs{0};
    CModuleState* m_module;
};
