// The document-host handler that the pane installs into every page: it shows no context menu
// and leaves everything else to the web control. It lives exactly as long as the pane that
// holds it; releasing it never deletes it.
#pragma once

#include "mshtmhst.h"

class CBrowserUIHandler : public IDocHostUIHandler {
public:
    CBrowserUIHandler() = default;
    CBrowserUIHandler(const CBrowserUIHandler&) = delete;
    CBrowserUIHandler& operator=(const CBrowserUIHandler&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT ShowContextMenu(DWORD dwID, POINT* ppt, IUnknown* pcmdtReserved,
                            IUnknown* pdispReserved) override;
    HRESULT GetHostInfo(DOCHOSTUIINFO* pInfo) override;
    HRESULT ShowUI(DWORD dwID, IUnknown* pActiveObject, IUnknown* pCommandTarget, IUnknown* pFrame,
                   IUnknown* pDoc) override;
    HRESULT HideUI() override;
    HRESULT UpdateUI() override;
    HRESULT EnableModeless(BOOL fEnable) override;
    HRESULT OnDocWindowActivate(BOOL fActivate) override;
    HRESULT OnFrameWindowActivate(BOOL fActivate) override;
    HRESULT ResizeBorder(LPCRECT prcBorder, IUnknown* pUIWindow, BOOL fRameWindow) override;
    HRESULT TranslateAccelerator(LPMSG lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID) override;
    HRESULT GetOptionKeyPath(WCHAR** pchKey, DWORD dw) override;
    HRESULT GetDropTarget(IUnknown* pDropTarget, IUnknown** ppDropTarget) override;
    HRESULT GetExternal(IUnknown** ppDispatch) override;
    HRESULT TranslateUrl(DWORD dwTranslate, WCHAR* pchURLIn, WCHAR** ppchURLOut) override;
    HRESULT FilterDataObject(IUnknown* pDO, IUnknown** ppDORet) override;

    LONG m_nRefs = 0;
};
