/*
 * Answers the web control's questions about its user interface. ShowContextMenu and ShowUI return
 * S_OK, which tells the control that the host has dealt with the matter; the other
 * interface-specific callbacks return E_NOTIMPL. CBrowserWindow passes its m_uiHandler to the
 * page's document after a completed navigation, and from then on the control calls in here.
 */
#include "browser/CBrowserUIHandler.h"

HRESULT CBrowserUIHandler::QueryInterface(REFIID riid, void** ppvObject) {
    if (ppvObject == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDocHostUIHandler)) {
        *ppvObject = static_cast<IDocHostUIHandler*>(this);
        // The pointer handed out counts as a reference, which the caller gives back through
        // Release.
        ++m_nRefs;
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG CBrowserUIHandler::AddRef() {
    return static_cast<ULONG>(++m_nRefs);
}

// The count starts at 0 and reaching 0 again has no effect: the handler is a member of the pane,
// so deleting it here would free memory that it does not own.
ULONG CBrowserUIHandler::Release() {
    return static_cast<ULONG>(--m_nRefs);
}

HRESULT CBrowserUIHandler::ShowContextMenu(DWORD, POINT*, IUnknown*, IUnknown*) {
    return S_OK; // the pane's own menu is none, so pages show no context menu
}

HRESULT CBrowserUIHandler::GetHostInfo(DOCHOSTUIINFO*) {
    return E_NOTIMPL;
}

HRESULT CBrowserUIHandler::ShowUI(DWORD, IUnknown*, IUnknown*, IUnknown*, IUnknown*) {
    return S_OK; // the control shows no menus or toolbars of its own
}

HRESULT CBrowserUIHandler::HideUI() {
    return E_NOTIMPL;
}

HRESULT CBrowserUIHandler::UpdateUI() {
    return E_NOTIMPL;
}

HRESULT CBrowserUIHandler::EnableModeless(BOOL) {
    return E_NOTIMPL;
}

HRESULT CBrowserUIHandler::OnDocWindowActivate(BOOL) {
    return E_NOTIMPL;
}

HRESULT CBrowserUIHandler::OnFrameWindowActivate(BOOL) {
    return E_NOTIMPL;
}

HRESULT CBrowserUIHandler::ResizeBorder(LPCRECT, IUnknown*, BOOL) {
    return E_NOTIMPL;
}

HRESULT CBrowserUIHandler::TranslateAccelerator(LPMSG, const GUID*, DWORD) {
    return E_NOTIMPL; // keys are left to the control
}

HRESULT CBrowserUIHandler::GetOptionKeyPath(WCHAR**, DWORD) {
    return E_NOTIMPL;
}

// Here and in the methods below, the out pointer is cleared even though the call is declined, so
// that a caller that ignores the result does not use an unset pointer.
HRESULT CBrowserUIHandler::GetDropTarget(IUnknown*, IUnknown** ppDropTarget) {
    if (ppDropTarget != nullptr) {
        *ppDropTarget = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT CBrowserUIHandler::GetExternal(IUnknown** ppDispatch) {
    if (ppDispatch != nullptr) {
        *ppDispatch = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT CBrowserUIHandler::TranslateUrl(DWORD, WCHAR*, WCHAR** ppchURLOut) {
    if (ppchURLOut != nullptr) {
        *ppchURLOut = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT CBrowserUIHandler::FilterDataObject(IUnknown*, IUnknown** ppDORet) {
    if (ppDORet != nullptr) {
        *ppDORet = nullptr;
    }
    return E_NOTIMPL;
}
