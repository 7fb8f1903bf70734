// Base of a control made by a class object: a window object with an aggregatable COM identity
// and an automation interface without members, answered under the control's primary dispatch
// IID and IID_IDispatch. A derived control adds its own interfaces by overriding FindInterface
// (answering its embedded interface parts, then asking this class).
#pragma once

#include "framework/CComUnknown.h"
#include "framework/CDC.h"
#include "framework/CPropExchange.h"
#include "framework/CRect.h"
#include "framework/CWnd.h"
#include "oaidl.h"

class COleControl : public CWnd, public CComUnknown {
    DECLARE_DYNAMIC(COleControl)

public:
    COleControl();
    ~COleControl() override = default;

    // The control's primary dispatch interface and its event interface (either may be null).
    void InitializeIIDs(const IID* primary, const IID* events);
    const IID& GetPrimaryIID() const { return m_primaryIID; }
    const IID& GetEventsIID() const { return m_eventsIID; }

    // The automation interface, without a reference: for a derived dual interface's dispatch
    // slots to delegate to.
    IDispatch* GetIDispatch() { return &m_xDispatch; }

    // Draws the control into bounds; the base draws nothing.
    virtual void OnDraw(CDC* dc, const CRect& bounds, const CRect& invalid);
    // Version 1.0: major in the high word.
    static constexpr DWORD kDefaultVersion = 0x00010000;

    // Exchanges the persistent properties; the base exchanges version 1.0 only.
    virtual void DoPropExchange(CPropExchange* px);
    // Exchanges the control's version: saving writes versionDefault, loading keeps the stored
    // version (GetVersionLoaded). False when the stored major version differs and !convert.
    BOOL ExchangeVersion(CPropExchange* px, DWORD versionDefault, BOOL convert = TRUE);
    DWORD GetVersionLoaded() const { return m_dwVersionLoaded; }

protected:
    void* FindInterface(REFIID riid) override;

private:
    // Answers as an automation interface without members.
    struct MemberlessDispatch : IDispatch {
        explicit MemberlessDispatch(COleControl* control) : owner(control) {}
        HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT GetTypeInfoCount(UINT* pctinfo) override;
        HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
        HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                              DISPID* rgDispId) override;
        HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                       DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                       UINT* puArgErr) override;
        COleControl* owner;
    };

    MemberlessDispatch m_xDispatch{this};
    IID m_primaryIID = IID_NULL;
    IID m_eventsIID = IID_NULL;
    DWORD m_dwVersionLoaded = 0;
};
