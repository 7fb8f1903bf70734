/*
 * Supplies a control's default drawing, version exchange and automation interface. Queries that
 * reach FindInterface get the embedded dispatch part or pass on to CComUnknown. The dispatch part
 * forwards identity and reference counting to its owning control, under that control's module
 * state, and answers member lookups itself with errors.
 */
#include "framework/COleControl.h"

#include "framework/CModuleStateScope.h"

IMPLEMENT_DYNAMIC(COleControl, CWnd)

COleControl::COleControl() = default;

// The identifiers are copied, so the caller's pointers need not outlive the call. IID_NULL marks
// one that was not given.
void COleControl::InitializeIIDs(const IID* primary, const IID* events) {
    m_primaryIID = primary != nullptr ? *primary : IID_NULL;
    m_eventsIID = events != nullptr ? *events : IID_NULL;
}

void COleControl::OnDraw(CDC* /*dc*/, const CRect& /*bounds*/, const CRect& /*invalid*/) {}

void COleControl::DoPropExchange(CPropExchange* px) {
    ExchangeVersion(px, kDefaultVersion);
}

BOOL COleControl::ExchangeVersion(CPropExchange* px, DWORD versionDefault, BOOL convert) {
    if (px == nullptr) {
        return FALSE;
    }
    // Starts at the default, so the exchange has a defined value to work on in both directions.
    DWORD version = versionDefault;
    const BOOL result = px->ExchangeVersion(version, versionDefault, convert);
    // Recorded even when the exchange reports failure; saving leaves the last loaded version
    // alone.
    if (px->IsLoading()) {
        m_dwVersionLoaded = version;
    }
    return result;
}

void* COleControl::FindInterface(REFIID riid) {
    // The IID_NULL test keeps a control without a primary interface from answering a query for
    // IID_NULL. The cast matters because the result travels as a void pointer and must already be
    // the address of the IDispatch part.
    if (IsEqualIID(riid, IID_IDispatch) ||
        (!IsEqualIID(m_primaryIID, IID_NULL) && IsEqualIID(riid, m_primaryIID))) {
        return static_cast<IDispatch*>(&m_xDispatch);
    }
    return CComUnknown::FindInterface(riid);
}

// The dispatch part has no identity or count of its own, so references taken through it keep the
// whole control alive.
HRESULT COleControl::MemberlessDispatch::QueryInterface(REFIID riid, void** ppvObject) {
    AFX_MANAGE_STATE(owner->GetObjectModuleState());
    return owner->ExternalQueryInterface(riid, ppvObject);
}

ULONG COleControl::MemberlessDispatch::AddRef() {
    AFX_MANAGE_STATE(owner->GetObjectModuleState());
    return owner->ExternalAddRef();
}

// This may end the control's life. The scope still restores the state afterwards, because it holds
// only the previous state's pointer and not the control.
ULONG COleControl::MemberlessDispatch::Release() {
    AFX_MANAGE_STATE(owner->GetObjectModuleState());
    return owner->ExternalRelease();
}

// A count of 0 agrees with GetTypeInfo, which refuses every index.
HRESULT COleControl::MemberlessDispatch::GetTypeInfoCount(UINT* pctinfo) {
    if (pctinfo == nullptr) {
        return E_POINTER;
    }
    *pctinfo = 0;
    return S_OK;
}

HRESULT COleControl::MemberlessDispatch::GetTypeInfo(UINT /*iTInfo*/, LCID /*lcid*/,
                                                     ITypeInfo** ppTInfo) {
    if (ppTInfo == nullptr) {
        return E_POINTER;
    }
    *ppTInfo = nullptr;
    return DISP_E_BADINDEX; // there is no type description to hand out
}

HRESULT COleControl::MemberlessDispatch::GetIDsOfNames(REFIID riid, LPOLESTR* /*rgszNames*/,
                                                       UINT cNames, LCID /*lcid*/,
                                                       DISPID* rgDispId) {
    if (!IsEqualIID(riid, IID_NULL)) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    // Every requested name gets DISPID_UNKNOWN, so a caller that reads the array after the error
    // finds no stale identifiers.
    if (rgDispId != nullptr) {
        for (UINT i = 0; i < cNames; ++i) {
            rgDispId[i] = DISPID_UNKNOWN;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT COleControl::MemberlessDispatch::Invoke(DISPID /*dispIdMember*/, REFIID riid, LCID /*lcid*/,
                                                WORD /*wFlags*/, DISPPARAMS* /*pDispParams*/,
                                                VARIANT* /*pVarResult*/, EXCEPINFO* /*pExcepInfo*/,
                                                UINT* /*puArgErr*/) {
    // The reserved riid must be IID_NULL and is checked first; after that any member fails, with
    // the result and exception arguments untouched.
    if (!IsEqualIID(riid, IID_NULL)) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    return DISP_E_MEMBERNOTFOUND;
}
