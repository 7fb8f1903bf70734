// The HTML document interfaces through which a container installs its user-interface handler
// into the documents of a web control.
#pragma once

#include "unknwn.h"
#include "winuser.h"

struct DOCHOSTUIINFO {
    ULONG cbSize;
    DWORD dwFlags;
    DWORD dwDoubleClick;
    WCHAR* pchHostCss;
    WCHAR* pchHostNS;
};

// Context menu kinds passed to ShowContextMenu.
constexpr DWORD CONTEXT_MENU_DEFAULT = 0;
constexpr DWORD CONTEXT_MENU_IMAGE = 1;
constexpr DWORD CONTEXT_MENU_CONTROL = 2;
constexpr DWORD CONTEXT_MENU_TEXTSELECT = 4;
constexpr DWORD CONTEXT_MENU_ANCHOR = 5;

// The document host's answers to the web control. Slots in this order.
struct IDocHostUIHandler : IUnknown {
    // S_OK: the host has shown its own menu, the control shows none.
    virtual HRESULT ShowContextMenu(DWORD dwID, POINT* ppt, IUnknown* pcmdtReserved,
                                    IUnknown* pdispReserved) = 0;
    virtual HRESULT GetHostInfo(DOCHOSTUIINFO* pInfo) = 0;
    // S_OK: the host shows the menus and toolbars, the control shows none of its own.
    virtual HRESULT ShowUI(DWORD dwID, IUnknown* pActiveObject, IUnknown* pCommandTarget,
                           IUnknown* pFrame, IUnknown* pDoc) = 0;
    virtual HRESULT HideUI() = 0;
    virtual HRESULT UpdateUI() = 0;
    virtual HRESULT EnableModeless(BOOL fEnable) = 0;
    virtual HRESULT OnDocWindowActivate(BOOL fActivate) = 0;
    virtual HRESULT OnFrameWindowActivate(BOOL fActivate) = 0;
    virtual HRESULT ResizeBorder(LPCRECT prcBorder, IUnknown* pUIWindow, BOOL fRameWindow) = 0;
    virtual HRESULT TranslateAccelerator(LPMSG lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID) = 0;
    virtual HRESULT GetOptionKeyPath(WCHAR** pchKey, DWORD dw) = 0;
    virtual HRESULT GetDropTarget(IUnknown* pDropTarget, IUnknown** ppDropTarget) = 0;
    virtual HRESULT GetExternal(IUnknown** ppDispatch) = 0;
    virtual HRESULT TranslateUrl(DWORD dwTranslate, WCHAR* pchURLIn, WCHAR** ppchURLOut) = 0;
    virtual HRESULT FilterDataObject(IUnknown* pDO, IUnknown** ppDORet) = 0;
};

// {BD3F23C0-D43E-11CF-893B-00AA00BDCE1A}
inline constexpr IID IID_IDocHostUIHandler = {
    0xBD3F23C0, 0xD43E, 0x11CF, {0x89, 0x3B, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x1A}};

// A loaded HTML document. The pane needs nothing of it but its identity and ICustomDoc.
struct IHTMLDocument2 : IUnknown {};

// Lets the container install its user-interface handler into a document.
struct ICustomDoc : IUnknown {
    virtual HRESULT SetUIHandler(IDocHostUIHandler* pUIHandler) = 0;
};

// The platform's own identifiers for the two document interfaces.
// {6F1D3A52-8C07-4B59-9E2A-5D4C1B7E0A31}
inline constexpr IID IID_IHTMLDocument2 = {
    0x6F1D3A52, 0x8C07, 0x4B59, {0x9E, 0x2A, 0x5D, 0x4C, 0x1B, 0x7E, 0x0A, 0x31}};
// {A3C95E10-2F6B-4D87-B1E4-7C08D2F65B94}
inline constexpr IID IID_ICustomDoc = {
    0xA3C95E10, 0x2F6B, 0x4D87, {0xB1, 0xE4, 0x7C, 0x08, 0xD2, 0xF6, 0x5B, 0x94}};
