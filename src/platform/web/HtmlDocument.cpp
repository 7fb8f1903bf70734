/*
 * Counts its own references and deletes itself when the last one goes, which also gives up the
 * installed handler.
 */
#include "platform/web/HtmlDocument.h"

namespace kov::detail {

HtmlDocument::~HtmlDocument() {
    if (m_uiHandler != nullptr) {
        m_uiHandler->Release();
    }
}

HRESULT HtmlDocument::QueryInterface(REFIID riid, void** ppvObject) {
    if (ppvObject == nullptr) {
        return E_POINTER;
    }
    *ppvObject = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IHTMLDocument2)) {
        *ppvObject = static_cast<IHTMLDocument2*>(this);
    } else if (IsEqualIID(riid, IID_ICustomDoc)) {
        *ppvObject = static_cast<ICustomDoc*>(this);
    } else {
        return E_NOINTERFACE;
    }
    // Both interfaces share one count, so each successful query needs its own Release.
    AddRef();
    return S_OK;
}

ULONG HtmlDocument::AddRef() {
    return ++m_refs;
}

ULONG HtmlDocument::Release() {
    const ULONG refs = --m_refs;
    if (refs == 0) {
        delete this;
    }
    return refs;
}

// Takes the new reference before dropping the old one, so installing the same handler again cannot
// destroy it in between. Null just removes the handler.
HRESULT HtmlDocument::SetUIHandler(IDocHostUIHandler* pUIHandler) {
    if (pUIHandler != nullptr) {
        pUIHandler->AddRef();
    }
    if (m_uiHandler != nullptr) {
        m_uiHandler->Release();
    }
    m_uiHandler = pUIHandler;
    return S_OK;
}

} // namespace kov::detail
