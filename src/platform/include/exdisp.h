// The web browser control: its class, the members its container calls and the events it
// raises. The control is created with CreateControlWindow (olectl.h).
#pragma once

#include "olectl.h"
#include "unknwn.h"

#include <string>

// {EAB22AC3-30C1-11CF-A7EB-0000C05BAE0B}: the web browser control with the first-generation
// automation interface.
inline constexpr CLSID CLSID_WebBrowser_V1 = {
    0xEAB22AC3, 0x30C1, 0x11CF, {0xA7, 0xEB, 0x00, 0x00, 0xC0, 0x5B, 0xAE, 0x0B}};

// Dispatch identifiers of the members.
constexpr DISPID DISPID_GOHOME = 102;
constexpr DISPID DISPID_GOSEARCH = 103;
constexpr DISPID DISPID_NAVIGATE = 104;
constexpr DISPID DISPID_REFRESH = -550;
constexpr DISPID DISPID_STOP = 106;
constexpr DISPID DISPID_DOCUMENT = 203;
constexpr DISPID DISPID_LEFT = 206;
constexpr DISPID DISPID_TOP = 207;
constexpr DISPID DISPID_WIDTH = 208;
constexpr DISPID DISPID_HEIGHT = 209;
constexpr DISPID DISPID_LOCATIONURL = 211;

// Events, raised through IControlEventSink with these arguments:
// BeforeNavigate: URL (Text), Flags (Long), TargetFrameName (Text), PostData (VariantRef),
// Headers (Text), Cancel (BoolRef). While it is raised, LocationURL is the address of the page
// that the navigation comes from.
constexpr DISPID DISPID_BEFORENAVIGATE = 100;
// NavigateComplete: URL (Text).
constexpr DISPID DISPID_NAVIGATECOMPLETE = 101;
// StatusTextChange: Text (Text).
constexpr DISPID DISPID_STATUSTEXTCHANGE = 102;
// ProgressChange: Progress (Long), ProgressMax (Long).
constexpr DISPID DISPID_PROGRESSCHANGE = 108;

// Navigate flags.
constexpr LONG navOpenInNewWindow = 1;
constexpr LONG navNoHistory = 2; // the visit is never gone back or forward to

// The control's automation members, each reporting failure by its result. Addresses of local
// files are given and reported in DOS form (file:///C:/Dir/Page.htm, or C:\Dir\Page.htm).
struct IWebBrowserControl : IUnknown {
    virtual HRESULT GoHome() = 0;
    virtual HRESULT GoSearch() = 0;
    // flags, targetFrameName, postData and headers may be null (no value).
    virtual HRESULT Navigate(LPCSTR url, const LONG* flags, LPCSTR targetFrameName,
                             const void* postData, LPCSTR headers) = 0;
    virtual HRESULT Refresh() = 0;
    virtual HRESULT Stop() = 0;
    // An added reference to the current document, or null when there is none.
    virtual HRESULT get_Document(IUnknown** document) = 0;
    virtual HRESULT put_Left(LONG left) = 0;
    virtual HRESULT put_Top(LONG top) = 0;
    virtual HRESULT put_Width(LONG width) = 0;
    virtual HRESULT put_Height(LONG height) = 0;
    virtual HRESULT get_LocationURL(std::string* url) = 0;
};

// {4B1E7C38-95D2-4F0A-8E63-2A7D90C5B1F4}
inline constexpr IID IID_IWebBrowserControl = {
    0x4B1E7C38, 0x95D2, 0x4F0A, {0x8E, 0x63, 0x2A, 0x7D, 0x90, 0xC5, 0xB1, 0xF4}};
